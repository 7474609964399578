#include "texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <concepts>
#include <string>
#include <string_view>

namespace {

// Every number is written with std::to_chars, which ignores the C library's locale: a decimal
// comma from it would otherwise land inside the digits taken apart below.
std::string decimal(std::integral auto value) {
    char text[24]; // any 64-bit integer
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A finite non-zero value rounded to a number of significant digits: the digits, first one
// non-zero, and the power of ten of the first digit.
struct Digits {
    bool negative;
    std::string digits;
    int exponent;
};

Digits roundToSignificant(double value, int significant) {
    // "d.dddde+XX", correctly rounded from the exact binary value; 64 characters hold any
    // double with up to 17 significant digits.
    char text[64];
    const char* const end = std::to_chars(text, text + sizeof text, std::fabs(value),
                                          std::chars_format::scientific, significant - 1)
                                .ptr;
    Digits d{std::signbit(value), {}, 0};
    const char* p = text;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.')
            d.digits.push_back(*p);
    // from_chars takes a "-" but not a "+".
    if (p != end && *++p == '+')
        ++p;
    std::from_chars(p, end, d.exponent);
    return d;
}

std::string trimTrailingZeros(std::string digits) {
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    return digits;
}

std::string scientific(const Digits& d, std::string_view decimalPoint) {
    const std::string digits = trimTrailingZeros(d.digits);
    std::string text = d.negative ? "-" : "";
    text += digits[0];
    if (digits.size() > 1)
        (text += decimalPoint) += digits.substr(1);
    return text + 'E' + decimal(d.exponent);
}

// Joins an integer part and a fraction with the decimal separator.
std::string fixed(bool negative, const std::string& integer, const std::string& fraction,
                  std::string_view decimalPoint) {
    std::string text = negative ? "-" : "";
    text += integer;
    if (!fraction.empty())
        (text += decimalPoint) += fraction;
    return text;
}

} // namespace

std::string priceText(double price, std::string_view decimalPoint) {
    constexpr int significant = 6;
    constexpr int decimals = 3;
    if (price == 0 || !std::isfinite(price))
        return fixed(false, "0", std::string(decimals, '0'), decimalPoint);
    const Digits d = roundToSignificant(price, significant);
    if (d.exponent + 1 > significant)
        return scientific(d, decimalPoint);

    // The value times 10^decimals, rounded half up on its decimal digits.
    std::string scaled = d.digits;
    const int shift = d.exponent - (significant - 1) + decimals;
    if (shift >= 0) {
        scaled.append(static_cast<std::size_t>(shift), '0');
    } else {
        const auto keep = static_cast<int>(scaled.size()) + shift;
        const bool roundUp = keep >= 0 && scaled[static_cast<std::size_t>(keep)] >= '5';
        scaled = keep > 0 ? scaled.substr(0, static_cast<std::size_t>(keep)) : "0";
        if (roundUp) {
            int i = static_cast<int>(scaled.size()) - 1;
            for (; i >= 0 && scaled[static_cast<std::size_t>(i)] == '9'; --i)
                scaled[static_cast<std::size_t>(i)] = '0';
            if (i < 0)
                scaled.insert(scaled.begin(), '1');
            else
                ++scaled[static_cast<std::size_t>(i)];
        }
    }
    if (scaled.size() <= decimals)
        scaled.insert(0, decimals + 1 - scaled.size(), '0');
    const std::string integer = scaled.substr(0, scaled.size() - decimals);
    const std::string fraction = scaled.substr(scaled.size() - decimals);
    const bool zero = scaled.find_first_not_of('0') == std::string::npos;
    return fixed(d.negative && !zero, integer, fraction, decimalPoint);
}

std::string generalText(double value, std::string_view decimalPoint) {
    constexpr int significant = 15;
    if (value == 0 || !std::isfinite(value))
        return "0";
    const Digits d = roundToSignificant(value, significant);
    if (d.exponent < -5 || d.exponent + 1 > significant)
        return scientific(d, decimalPoint);
    const std::string digits = trimTrailingZeros(d.digits);
    if (d.exponent < 0)
        return fixed(d.negative, "0",
                     std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + digits,
                     decimalPoint);
    const auto integerDigits = static_cast<std::size_t>(d.exponent) + 1;
    std::string integer = digits.substr(0, std::min(integerDigits, digits.size()));
    integer.append(integerDigits - integer.size(), '0');
    const std::string fraction = digits.size() > integerDigits ? digits.substr(integerDigits) : "";
    return fixed(d.negative, integer, fraction, decimalPoint);
}

std::string itemCountText(const SearchResult& result) {
    return decimal(result.Selection.size());
}

std::string summaryText(const SearchResult& result, std::string_view decimalPoint) {
    std::string text = "Hotovo\rPředměty: ";
    for (const auto index : result.Selection)
        (text += decimal(index)) += ',';
    return text + "\rCena: " + generalText(result.BestPrice, decimalPoint);
}

std::string progressText(double best, double bound, std::string_view decimalPoint) {
    std::string text = "Nejlepší cena zatím: " + generalText(best, decimalPoint);
    if (!std::isfinite(bound))
        return text;
    text += "\nHorní mez: " + generalText(bound, decimalPoint);
    // The bound may be rounded a little above the best price that proves it.
    double gap = bound > 0 ? (bound - best) / bound * 100 : 0;
    gap = std::clamp(gap, 0.0, 100.0);
    auto hundredths = static_cast<long long>(std::llround(gap * 100));
    // A gap left is never shown as none.
    const bool under = gap > 0 && hundredths == 0;
    if (under)
        hundredths = 1;
    std::string fraction = decimal(hundredths % 100);
    if (fraction.size() < 2)
        fraction.insert(0, 1, '0');
    return text + "\nOdstup: " + (under ? "< " : "") +
           fixed(false, decimal(hundredths / 100), fraction, decimalPoint) + " %";
}

std::string clockText(double seconds) {
    const auto whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    std::string text = decimal(whole / 3600) + ':';
    for (const long long part : {whole / 60 % 60, whole % 60}) {
        if (part < 10)
            text += '0';
        text += decimal(part);
        text += ':';
    }
    text.pop_back();
    return text;
}
