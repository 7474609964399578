#include "search/core_alone.h"

#include "search/expanding_core.h"
#include "search/integer_item.h"
#include "wide_whole.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace search {

namespace {

// The highest price of items (prices of type Price) in room, and the first of its selections in
// item order; the price as a decimal with the given decimals.
template <typename Price>
std::optional<SearchResult> firstOfTheHighestPrice(const std::vector<WholeItem<Price>>& items,
                                                   std::int64_t room, long long decimals,
                                                   const std::atomic<bool>& stopRequested) {
    // As the branch and bound's proof does: counting ties, and listing them where they are few.
    ExpandingCoreLimits limits;
    limits.countTies = true;
    limits.listTies = 1024;
    const CoreResult<Price> core = expandingCore(items, room, stopRequested, limits);
    using Outcome = CoreOutcome;
    if (core.outcome != Outcome::Proven && core.outcome != Outcome::Stopped)
        return std::nullopt;
    std::vector<char> chosen = core.chosen;
    if (core.outcome == Outcome::Proven && !core.unique) {
        if (!core.selections.empty()) {
            chosen.clear();
            for (const std::vector<char>& selection : core.selections)
                chosen = std::max(chosen, selection);
        } else {
            const CoreResult<Price> first =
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
    for (std::size_t i = 0; i < items.size(); ++i) {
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

} // namespace

std::optional<SearchResult> coreAlone(const ExactNumbers& numbers,
                                      const std::atomic<bool>& stopRequested) {
    const long long decimals = smallestDecimals(numbers);
    const std::size_t n = numbers.weights.size();
    std::vector<Int128> weights(n);
    std::vector<Int128> prices(n);
    Int128 divisor = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto weight = scaledWide(numbers.weights[i], decimals);
        const auto price = scaledWide(numbers.prices[i], decimals);
        if (!weight || !price || *weight <= 0 || *price <= 0)
            return std::nullopt;
        weights[i] = *weight;
        prices[i] = *price;
        divisor = wideGcd(divisor, *weight);
    }
    // A capacity below 0 admits nothing.
    const auto capacity = scaledWide(numbers.capacity, decimals);
    if (numbers.capacity.negative && (!capacity || *capacity < 0))
        return SearchResult{};
    if (n == 0)
        return SearchResult{};
    // The weights over their greatest common divisor, and the capacity over it rounded down,
    // admit the same selections: where the prices need more decimals than the weights, the
    // weights are as small as their own decimals make them. A capacity beyond every total acts
    // as the total weight.
    const Int128 limit = Int128{1} << 62;
    Int128 totalWeight = 0;
    Int128 totalPrice = 0;
    for (std::size_t i = 0; i < n; ++i) {
        weights[i] /= divisor;
        totalWeight += weights[i];
        totalPrice += prices[i];
        if (totalWeight >= limit || totalPrice >= (Int128{1} << 120))
            return std::nullopt;
    }
    const auto room = static_cast<std::int64_t>(
        capacity && *capacity / divisor < totalWeight ? *capacity / divisor : totalWeight);

    // Prices within 62 bits in all: the core in 64-bit whole numbers, else in 128-bit ones.
    if (totalPrice < limit) {
        std::vector<IntegerItem> items(n);
        for (std::size_t i = 0; i < n; ++i)
            items[i] = {static_cast<std::int64_t>(weights[i]),
                        static_cast<std::int64_t>(prices[i])};
        return firstOfTheHighestPrice(items, room, decimals, stopRequested);
    }
    std::vector<WideItem> items(n);
    for (std::size_t i = 0; i < n; ++i)
        items[i] = {static_cast<std::int64_t>(weights[i]), prices[i]};
    return firstOfTheHighestPrice(items, room, decimals, stopRequested);
}

} // namespace search
