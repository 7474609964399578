#include "search/core_alone.h"

#include "search/expanding_core.h"
#include "search/integer_item.h"
#include "wide_whole.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace search {

std::optional<SearchResult> coreAlone(const ExactNumbers& numbers,
                                      const std::atomic<bool>& stopRequested) {
    const long long decimals = smallestDecimals(numbers);
    const Int128 limit = Int128{1} << 62;
    const std::size_t n = numbers.weights.size();
    std::vector<IntegerItem> items(n);
    Int128 totalWeight = 0;
    Int128 totalPrice = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto weight = scaledWide(numbers.weights[i], decimals);
        const auto price = scaledWide(numbers.prices[i], decimals);
        if (!weight || !price || *weight <= 0 || *price <= 0)
            return std::nullopt;
        totalWeight += *weight;
        totalPrice += *price;
        if (totalWeight >= limit || totalPrice >= limit)
            return std::nullopt;
        items[i] = {static_cast<std::int64_t>(*weight), static_cast<std::int64_t>(*price)};
    }
    // A capacity beyond every total acts as the total weight; one below 0 admits nothing.
    const auto capacity = scaledWide(numbers.capacity, decimals);
    if (numbers.capacity.negative && (!capacity || *capacity < 0))
        return SearchResult{};
    const auto room =
        static_cast<std::int64_t>(capacity && *capacity < totalWeight ? *capacity : totalWeight);

    // As the branch and bound's proof does: counting ties, and listing them where they are few.
    ExpandingCoreLimits limits;
    limits.countTies = true;
    limits.listTies = 1024;
    ExpandingCoreResult core = expandingCore(items, room, stopRequested, limits);
    using Outcome = ExpandingCoreResult::Outcome;
    if (core.outcome != Outcome::Proven && core.outcome != Outcome::Stopped)
        return std::nullopt;
    std::vector<char> chosen = core.chosen;
    if (core.outcome == Outcome::Proven && !core.unique) {
        if (!core.selections.empty()) {
            chosen.clear();
            for (const std::vector<char>& selection : core.selections)
                chosen = std::max(chosen, selection);
        } else {
            const ExpandingCoreResult first =
                firstOfTheHighest(items, byDecreasingPricePerWeight(items), room, stopRequested,
                                  ExpandingCoreLimits{}, core.price, core.chosen);
            if (first.outcome != Outcome::Stopped &&
                (first.outcome != Outcome::Proven || first.price != core.price))
                return std::nullopt;
            chosen = first.chosen;
        }
    }
    // The selection must fit, and reach the proven price unless a stop came.
    SearchResult result;
    Int128 weight = 0;
    Int128 price = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (chosen[i]) {
            result.Selection.push_back(static_cast<std::uint16_t>(i));
            weight += items[i].Weight;
            price += items[i].Price;
        }
    }
    if (weight > room || (!stopRequested.load(std::memory_order_relaxed) && price != core.price))
        return std::nullopt;
    result.BestPrice = roundedDecimal(wideText(price), decimals);
    return result;
}

} // namespace search
