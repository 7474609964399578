#include "search/meet_in_the_middle.h"

#include "search/common.h"

#include <algorithm>

namespace search {

namespace {

// A subset of one half: its totals, and a bit for each of its items, the half's first item
// highest, so that of two subsets the one with the greater mask comes first in item order.
struct Subset {
    std::int64_t weight;
    std::int64_t price;
    std::uint32_t mask;
};

// The subsets of the count items from first on, by increasing weight. Each item doubles the
// list: the subsets with it are those without it moved by its weight, still sorted, and the two
// merge from the back in place (a write lands past every entry either list still reads).
// Returns nothing after a stop.
std::optional<std::vector<Subset>> subsetsByWeight(const std::vector<TItem>& items,
                                                   std::size_t first, std::size_t count,
                                                   const std::atomic<bool>& stopRequested) {
    std::vector<Subset> subsets;
    subsets.reserve(std::size_t{1} << count);
    subsets.push_back({0, 0, 0});
    for (std::size_t t = 0; t < count; ++t) {
        if (stopRequested.load(std::memory_order_relaxed))
            return std::nullopt;
        const auto weight = static_cast<std::int64_t>(items[first + t].Weight);
        const auto price = static_cast<std::int64_t>(items[first + t].Price);
        const std::uint32_t bit = std::uint32_t{1} << (count - 1 - t);
        std::size_t without = subsets.size();
        std::size_t with = without;
        subsets.resize(2 * without);
        while (with > 0) {
            const Subset& moved = subsets[with - 1];
            const Subset added{moved.weight + weight, moved.price + price, moved.mask | bit};
            if (without > 0 && subsets[without - 1].weight > added.weight) {
                subsets[without + with - 1] = subsets[without - 1];
                --without;
            } else {
                subsets[without + with - 1] = added;
                --with;
            }
        }
    }
    return subsets;
}

} // namespace

bool halvesApply(const std::vector<TItem>& items, double capacity, const SearchLimits& limits) {
    // A half's subsets are masks of 32 bits.
    return items.size() <= std::min<std::size_t>(limits.halvesItems, 2 * 32) &&
           allWeightsPositiveAndFinite(items, capacity) && exactInWholeNumbers(items);
}

std::uint64_t halvesWork(std::size_t items) {
    // Measured: the halves of 40 items take some 35 ms, of 30 items about 1 ms, about as long
    // as the core takes to merge four states for each subset of the larger half.
    return std::uint64_t{4} << ((items + 1) / 2);
}

std::optional<SearchResult> meetInTheMiddle(const std::vector<TItem>& items, double capacity,
                                            const std::atomic<bool>& stopRequested) {
    const std::int64_t room = wholeRoom(items, capacity);
    if (room < 0)
        return SearchResult{};
    const std::size_t firstHalf = items.size() / 2;
    const std::size_t secondHalf = items.size() - firstHalf;
    const auto firsts = subsetsByWeight(items, 0, firstHalf, stopRequested);
    if (!firsts)
        return std::nullopt;
    const auto seconds = subsetsByWeight(items, firstHalf, secondHalf, stopRequested);
    if (!seconds)
        return std::nullopt;
    // The highest price of the second half's subsets up to each weight.
    std::vector<std::int64_t> highestUpTo(seconds->size());
    std::int64_t highest = seconds->front().price;
    for (std::size_t k = 0; k < seconds->size(); ++k)
        highestUpTo[k] = highest = std::max(highest, (*seconds)[k].price);
    // The first half's subsets by decreasing weight leave ever more room to the second's: one
    // pass finds each its best completion. Of those that reach the highest price, the one with
    // the greatest mask comes first in item order.
    std::int64_t best = 0;
    const Subset* chosen = nullptr;
    std::size_t fitting = 0; // the second half's subsets that fit the room the first leaves
    for (std::size_t k = firsts->size(); k-- > 0;) {
        if (k % 65536 == 0 && stopRequested.load(std::memory_order_relaxed))
            return std::nullopt;
        const Subset& first = (*firsts)[k];
        if (first.weight > room)
            continue;
        while (fitting < seconds->size() && (*seconds)[fitting].weight <= room - first.weight)
            ++fitting;
        // The empty subset, of weight 0, always fits.
        const std::int64_t price = first.price + highestUpTo[fitting - 1];
        if (!chosen || price > best || (price == best && first.mask > chosen->mask)) {
            best = price;
            chosen = &first;
        }
    }
    SearchResult result;
    if (best <= 0)
        return result;
    // Of the second half's subsets that complete it to the highest price, the greatest mask.
    const Subset* completion = nullptr;
    for (const Subset& second : *seconds) {
        if (second.weight > room - chosen->weight)
            break;
        if (second.price == best - chosen->price && (!completion || second.mask > completion->mask))
            completion = &second;
    }
    for (std::size_t t = 0; t < firstHalf; ++t)
        if (chosen->mask >> (firstHalf - 1 - t) & 1)
            result.Selection.push_back(static_cast<std::uint16_t>(t));
    for (std::size_t t = 0; t < secondHalf; ++t)
        if (completion->mask >> (secondHalf - 1 - t) & 1)
            result.Selection.push_back(static_cast<std::uint16_t>(firstHalf + t));
    result.BestPrice = priceOf(items, result.Selection);
    return result;
}

} // namespace search
