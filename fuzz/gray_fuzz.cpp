// Fuzzes the Gray code conversion: one binary digit per character, each the exclusive or of
// the Gray digit and the binary digit before it, and the order equal to an independent sum.

#include "gray.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Decimal value of a binary word by doubling a decimal string: slow and plain.
std::string decimalByDoubling(const std::string& binary) {
    std::string decimal = "0"; // least significant digit first
    for (const char bit : binary) {
        int carry = bit == '1';
        for (char& d : decimal) {
            const int v = (d - '0') * 2 + carry;
            d = static_cast<char>('0' + v % 10);
            carry = v / 10;
        }
        if (carry)
            decimal.push_back(static_cast<char>('0' + carry));
    }
    return {decimal.rbegin(), decimal.rend()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u32string gray;
    for (std::size_t i = 0; i < size; ++i)
        gray.push_back(data[i] & 0x80 ? U'0' + (data[i] & 1) : data[i]);
    const GrayConversion result = grayToBinary(gray);
    if (result.binary.size() != gray.size())
        std::abort();
    bool previous = false;
    for (std::size_t i = 0; i < gray.size(); ++i) {
        const bool digit = result.binary[i] == '1';
        if (digit != ((gray[i] == U'1' && !previous) || (gray[i] == U'0' && previous)))
            std::abort();
        previous = digit;
    }
    if (result.order != decimalByDoubling(result.binary))
        std::abort();
    return 0;
}
