#pragma once

// Bounds that count items: a multiplier lambda per item moves every price by lambda, and the
// linear relaxation of the moved prices plus lambda times a number of items bounds the price of
// every selection of at most that many items (lambda >= 0) or of at least that many (lambda <=
// 0). The best lambda is found by a ternary search over whole numbers.

#include "search/integer_item.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace search {

__extension__ typedef __int128 Wide;

// lambda * count plus the linear relaxation of the items within capacity with every price
// lowered by lambda (raised when lambda is negative), over the items then worth something;
// rounded down. Weights positive, capacity >= 0; scratch is working memory.
Wide lagrangianBound(std::span<const IntegerItem> items, std::int64_t capacity, std::int64_t count,
                     std::int64_t lambda, std::vector<IntegerItem>& scratch);

// Most items that fit together within capacity: the lightest ones.
std::int64_t mostItems(std::span<const IntegerItem> items, std::int64_t capacity);

// The lowest of bound(lambda) over the whole lambdas low .. high, for a bound convex in lambda
// but for rounding, by a ternary search; with the lambda that gives it, the highest of those
// that tie where the search looked. Once stopRequested is set it returns the lowest so far,
// which still holds.
template <typename Bound>
std::pair<Wide, std::int64_t> lowestOver(std::int64_t low, std::int64_t high, Bound bound,
                                         const std::atomic<bool>& stopRequested) {
    std::pair<Wide, std::int64_t> best{bound(low), low};
    const auto at = [&](std::int64_t lambda) {
        const Wide b = bound(lambda);
        if (b < best.first || (b == best.first && lambda > best.second))
            best = {b, lambda};
        return b;
    };
    while (high - low > 2 && !stopRequested.load(std::memory_order_relaxed)) {
        const std::int64_t third = (high - low) / 3;
        if (at(low + third) <= at(high - third))
            high = high - third;
        else
            low = low + third;
    }
    if (high - low <= 2)
        for (std::int64_t lambda = low + 1; lambda <= high; ++lambda)
            at(lambda);
    return best;
}

} // namespace search
