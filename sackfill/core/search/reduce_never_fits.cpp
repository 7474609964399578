#include "search/reduce_never_fits.h"

#include "big_whole.h"
#include "wide_whole.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace search {

namespace {

// Clears the marks of the items that never fit, with weights and capacity in the whole numbers
// of type Int that scaled(decimal) gives; false, with the marks as they were, where a weight
// does not fit Int. Items already marked out are never chosen, so their weights do not count
// before others.
template <typename Int, typename Scaled>
bool markWith(const ExactNumbers& numbers, Scaled scaled, const Int& capacity,
              std::vector<char>& keep) {
    std::vector<char> fits(keep.size());
    Int negativeBefore = 0;
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (!keep[i])
            continue;
        const std::optional<Int> weight = scaled(numbers.weights[i]);
        if (!weight)
            return false;
        fits[i] = !(*weight + negativeBefore > capacity);
        if (fits[i] && *weight < 0)
            negativeBefore += *weight;
    }
    keep = std::move(fits);
    return true;
}

} // namespace

void markItemsThatNeverFit(const ExactNumbers& numbers, std::vector<char>& keep) {
    // The power of ten that makes every weight whole; the capacity is rounded down to it, which
    // admits the same totals.
    long long decimals = LLONG_MIN;
    for (const Decimal& w : numbers.weights)
        if (!w.digits.empty())
            decimals = std::max(decimals, -w.exponent);
    if (decimals == LLONG_MIN)
        return; // every weight is 0: every item fits wherever the empty selection does
    // In 128 bits while every weight is below 10^32 (65535 of them add up to less than 10^37);
    // a capacity of 10^36 or more is beyond every total, so it acts as plus or minus 10^37.
    Int128 weightLimit = 1;
    for (int k = 0; k < 32; ++k)
        weightLimit *= 10;
    const Int128 beyond = weightLimit * 100'000;
    const auto wide = [&](const Decimal& d) -> std::optional<Int128> {
        const auto value = scaledWide(d, decimals);
        if (!value || *value >= weightLimit || *value <= -weightLimit)
            return std::nullopt;
        return value;
    };
    const Int128 capacity = scaledWide(numbers.capacity, decimals)
                                .value_or(numbers.capacity.negative ? -beyond : beyond);
    if (!markWith<Int128>(numbers, wide, capacity, keep)) {
        const auto exact = [&](const Decimal& d) -> std::optional<mpz_class> {
            return scaledExactly(d, decimals);
        };
        markWith<mpz_class>(numbers, exact, scaledExactly(numbers.capacity, decimals), keep);
    }
}

} // namespace search
