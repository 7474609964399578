#pragma once

// The ratio-order branch and bound, which proves the highest price of a problem that the state
// search does not solve (prices that are not whole numbers, or a search it gives up on).
// Positive finite weights, finite prices. The item-order branch and bound starts from what it
// finds. Its nodes can grow exponentially with the items; it ends after a budget of nodes.

#include "search/solve.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace search {

// The highest price, by a depth-first branch and bound over the items in decreasing order of
// price per weight, where the relaxation's bound is a binary search over prefix sums. Its own
// sums run in ratio order, so a complete selection is judged afresh in item order: it counts
// only if it fits there, and its price is the item-order sum. The bounds are widened by what
// the two summation orders can differ by, so when the search finishes, no selection has a
// higher price than the one it reports. Items of price 0 are left out: adding 0 leaves every
// sum as it is, so they never raise a price. Stops after nodeBudget nodes (the result is then
// only a good selection, not a proven optimum).
struct RatioOrderOutcome {
    SearchResult best;
    bool proven = false;
};

// byRatio holds the item indices by decreasing price per weight; integral says that every sum
// of prices is a whole number, so that a bound may be rounded down.
RatioOrderOutcome ratioOrderSearch(const std::vector<TItem>& items, double capacity,
                                   const std::vector<std::uint32_t>& byRatio, bool integral,
                                   std::uint64_t nodeBudget,
                                   const std::atomic<bool>& stopRequested);

} // namespace search
