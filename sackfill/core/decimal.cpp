#include "decimal.h"

#include "big_whole.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr long long exponentLimit = 1'000'000'000'000LL;

// The number of decimals a decimal needs: none for whole numbers.
long long decimalsOf(const Decimal& d) {
    return d.digits.empty() ? 0 : std::max(0LL, -d.exponent);
}

// d x 10^decimals rounded down, when its magnitude is below 2^53.
std::optional<double> scaledDown(const Decimal& d, long long decimals) {
    if (d.digits.empty())
        return 0.0;
    const long long shift = d.exponent + decimals;
    // Digits before the point after the shift; 17 or more make at least 10^16, past 2^53.
    const long long whole = static_cast<long long>(d.digits.size()) + shift;
    if (whole > 16)
        return std::nullopt;
    // The digits before the point, zeros past the last one.
    std::int64_t value = 0;
    for (long long k = 0; k < whole; ++k)
        value = value * 10 +
                (k < static_cast<long long>(d.digits.size()) ? d.digits[std::size_t(k)] - '0' : 0);
    const double magnitude = static_cast<double>(value);
    if (magnitude >= exactWholeLimit)
        return std::nullopt;
    const bool dropped = static_cast<long long>(d.digits.size()) > std::max(whole, 0LL);
    if (!d.negative)
        return magnitude;
    return -magnitude - (dropped ? 1 : 0);
}

} // namespace

Decimal decimalFromText(std::string_view text) {
    Decimal d;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        d.negative = text[pos++] == '-';
    long long fractionDigits = 0;
    bool inFraction = false;
    for (; pos < text.size() && text[pos] != 'e' && text[pos] != 'E'; ++pos) {
        if (text[pos] == '.') {
            inFraction = true;
            continue;
        }
        if (!(d.digits.empty() && text[pos] == '0'))
            d.digits.push_back(text[pos]);
        fractionDigits += inFraction;
    }
    long long exponent = 0;
    if (pos < text.size()) {
        std::string_view e = text.substr(pos + 1);
        const bool negativeExponent = !e.empty() && e.front() == '-';
        if (!e.empty() && (e.front() == '+' || e.front() == '-'))
            e.remove_prefix(1);
        // Exponents too large to matter are clamped: such a number has overflowed or
        // underflowed a double long before.
        if (std::from_chars(e.data(), e.data() + e.size(), exponent).ec != std::errc{} ||
            exponent > exponentLimit)
            exponent = exponentLimit;
        if (negativeExponent)
            exponent = -exponent;
    }
    const auto last = d.digits.find_last_not_of('0');
    const auto trailing = last == std::string::npos ? d.digits.size() : d.digits.size() - last - 1;
    d.digits.resize(d.digits.size() - trailing);
    d.exponent = exponent - fractionDigits + static_cast<long long>(trailing);
    if (d.digits.empty())
        d = Decimal{};
    return d;
}

Decimal decimalOf(double value) {
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
    return decimalFromText(std::string_view(text, static_cast<std::size_t>(end - text)));
}

ExactNumbers exactNumbersOf(const std::vector<TItem>& items, double capacity) {
    ExactNumbers numbers;
    numbers.weights.reserve(items.size());
    numbers.prices.reserve(items.size());
    for (const TItem& item : items) {
        numbers.weights.push_back(decimalOf(item.Weight));
        numbers.prices.push_back(decimalOf(item.Price));
    }
    numbers.capacity = decimalOf(capacity);
    return numbers;
}

long long decimalsNeeded(const ExactNumbers& numbers) {
    long long decimals = 0;
    for (const auto* list : {&numbers.weights, &numbers.prices})
        for (const Decimal& d : *list)
            decimals = std::max(decimals, decimalsOf(d));
    return decimals;
}

namespace {

// The scaled problem of n items whose weights and prices weightOf(i) and priceOf(i) give as
// decimals. They are asked for twice, once for the decimals needed and once for the values, so
// that nothing per number is kept.
template <typename WeightOf, typename PriceOf>
long long smallestDecimalsOf(std::size_t n, WeightOf weightOf, PriceOf priceOf) {
    long long decimals = std::numeric_limits<long long>::min();
    for (std::size_t i = 0; i < n; ++i)
        for (const Decimal& d : {weightOf(i), priceOf(i)})
            if (!d.digits.empty())
                decimals = std::max(decimals, -d.exponent);
    return decimals == std::numeric_limits<long long>::min() ? 0 : decimals;
}

template <typename WeightOf, typename PriceOf>
std::optional<ScaledProblem> scaleWith(std::size_t n, WeightOf weightOf, PriceOf priceOf,
                                       const Decimal& capacity) {
    // The capacity is rounded down to the smallest power of ten that makes the items whole.
    const long long decimals = smallestDecimalsOf(n, weightOf, priceOf);
    // 10^decimals must leave room for at least one digit below 2^53. Below -400 every number
    // is far past 2^53 anyway.
    if (decimals > 15 || decimals < -400)
        return std::nullopt;
    ScaledProblem scaled;
    scaled.decimals = static_cast<int>(decimals);
    scaled.items.resize(n);
    double totalWeight = 0;
    double totalPrice = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto weight = scaledDown(weightOf(i), decimals);
        const auto price = scaledDown(priceOf(i), decimals);
        if (!weight || !price)
            return std::nullopt;
        // Each magnitude is below 2^53, so these sums are exact until they pass it.
        totalWeight += std::fabs(*weight);
        totalPrice += std::fabs(*price);
        if (totalWeight >= exactWholeLimit || totalPrice >= exactWholeLimit)
            return std::nullopt;
        scaled.items[i] = {*weight, *price};
    }
    // Every prefix of every selection weighs between -totalWeight and totalWeight, so a
    // capacity beyond either end acts as that end.
    const auto room = scaledDown(capacity, decimals);
    if (room)
        scaled.capacity = std::clamp(*room, -totalWeight - 1, totalWeight);
    else
        scaled.capacity = capacity.negative ? -totalWeight - 1 : totalWeight;
    return scaled;
}

} // namespace

long long smallestDecimals(const ExactNumbers& numbers) {
    return smallestDecimalsOf(
        numbers.weights.size(), [&](std::size_t i) -> const Decimal& { return numbers.weights[i]; },
        [&](std::size_t i) -> const Decimal& { return numbers.prices[i]; });
}

std::optional<ScaledProblem> scaleToWholeNumbers(const ExactNumbers& numbers) {
    return scaleWith(
        numbers.weights.size(), [&](std::size_t i) -> const Decimal& { return numbers.weights[i]; },
        [&](std::size_t i) -> const Decimal& { return numbers.prices[i]; }, numbers.capacity);
}

std::optional<ScaledProblem> scaleToWholeNumbers(const std::vector<TItem>& items, double capacity) {
    return scaleWith(
        items.size(), [&](std::size_t i) { return decimalOf(items[i].Weight); },
        [&](std::size_t i) { return decimalOf(items[i].Price); }, decimalOf(capacity));
}

double roundedDecimal(std::string_view digits, long long decimals) {
    std::string text(digits);
    text += 'e';
    text += std::to_string(-decimals);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the digits before the point tell which.
        const bool negative = digits.front() == '-';
        const auto count = static_cast<long long>(digits.size()) - (negative ? 1 : 0);
        value = count > decimals ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    return value;
}

double exactSum(const std::vector<Decimal>& terms) {
    long long decimals = 0;
    for (const Decimal& d : terms)
        decimals = std::max(decimals, decimalsOf(d));
    mpz_class total = 0;
    for (const Decimal& d : terms)
        total += scaledExactly(d, decimals);
    return roundedDecimal(total.get_str(), decimals);
}
