#include "wide_whole.h"

#include <utility>

#include <algorithm>

std::optional<Int128> scaledWide(const Decimal& d, long long decimals) {
    if (d.digits.empty())
        return Int128{0};
    const auto size = static_cast<long long>(d.digits.size());
    // Digits before the point after the shift; 37 or more make at least 10^36.
    const long long whole = size + d.exponent + decimals;
    if (whole > wideDigits)
        return std::nullopt;
    Int128 value = 0;
    for (long long k = 0; k < whole; ++k)
        value = value * 10 + (k < size ? d.digits[std::size_t(k)] - '0' : 0);
    const bool dropped = size > std::max(whole, 0LL);
    if (!d.negative)
        return value;
    return -value - (dropped ? 1 : 0);
}

std::string wideText(Int128 v) {
    const bool negative = v < 0;
    std::string text;
    do {
        const int digit = static_cast<int>(v % 10);
        text.push_back(static_cast<char>('0' + (negative ? -digit : digit)));
        v /= 10;
    } while (v != 0);
    if (negative)
        text.push_back('-');
    std::reverse(text.begin(), text.end());
    return text;
}

Int128 wideGcd(Int128 a, Int128 b) {
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    while (b != 0)
        a = std::exchange(b, a % b);
    return a;
}
