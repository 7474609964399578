#pragma once

// Meeting in the middle (Horowitz and Sahni, 1974) for problems of a few dozen whole-number
// items: every selection is one of the subsets of the first half of the items joined with one
// of the second half's. Both lists of subsets, 2^(n/2) each, are built sorted by weight; with
// the highest price up to each weight of the second, one pass gives every subset of the first
// its best completion. That costs the same whatever the numbers and the bounds: it decides
// where the weights rule out a table over the capacity and no bound cuts the search short
// (sums of distinct powers of two, where every subset has a weight of its own).

#include "search/solve.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace search {

// Whether the halves apply: positive whole-number weights and whole-number prices with exact
// sums, and at most limits.halvesItems items.
bool halvesApply(const std::vector<TItem>& items, double capacity, const SearchLimits& limits);

// What building and joining the halves costs, counted as the states the expanding core merges
// in about the same time.
std::uint64_t halvesWork(std::size_t items);

// The lexicographically greatest optimal selection (where no selection beats a price of 0,
// none): of the first half's subsets that some completion takes to the highest price, the
// greatest, and of its completions that reach it, the greatest. Returns nothing after a stop.
std::optional<SearchResult> meetInTheMiddle(const std::vector<TItem>& items, double capacity,
                                            const std::atomic<bool>& stopRequested);

} // namespace search
