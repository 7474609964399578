#include "gray.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

GrayConversion grayToBinary(std::u32string_view gray) {
    GrayConversion result;
    result.binary.reserve(gray.size());
    bool previous = false;
    for (const char32_t c : gray) {
        previous = (!previous && c == U'1') || (previous && c == U'0');
        result.binary.push_back(previous ? '1' : '0');
    }
    result.order = binaryToDecimal(result.binary);
    return result;
}

std::string binaryToDecimal(std::string_view binary) {
    // Little-endian limbs of nine decimal digits; the bits go in 32 at a time, so a word of
    // 32767 digits takes about a thousand passes over at most about a thousand limbs.
    constexpr std::uint64_t limbBase = 1'000'000'000;
    std::vector<std::uint32_t> limbs{0};
    std::size_t pos = 0;
    while (pos < binary.size()) {
        const std::size_t take = std::min<std::size_t>(32, binary.size() - pos);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < take; ++i)
            carry = carry << 1 | (binary[pos + i] == '1');
        pos += take;
        for (auto& limb : limbs) {
            const std::uint64_t value = (std::uint64_t{limb} << take) + carry;
            limb = static_cast<std::uint32_t>(value % limbBase);
            carry = value / limbBase;
        }
        while (carry > 0) {
            limbs.push_back(static_cast<std::uint32_t>(carry % limbBase));
            carry /= limbBase;
        }
    }
    // Nine digits for every limb below the top one, which has no leading zeros.
    std::string text(limbs.size() * 9, '0');
    char* end = std::to_chars(text.data(), text.data() + 9, limbs.back()).ptr;
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it) {
        char digits[9];
        char* last = std::to_chars(digits, digits + 9, *it).ptr;
        end = std::copy(digits, last, end + (9 - (last - digits)));
    }
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}
