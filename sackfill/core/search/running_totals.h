#pragma once

// The search over running totals: a dynamic program in item order whose states are the partial
// selections of the items decided so far, each known by its total weight and price. It follows
// the enumeration's rule directly (every prefix of a selection, in item order, fits), so it
// applies to negative weights and capacities, and it runs on whole numbers of any width: those
// of a double, 128 bits, or any size. A state is dropped when another weighs no more and is
// better (a higher price, or the same price and ahead in the enumeration's order), or when the
// linear relaxation of the items left cannot lift it to the best price reached. Its cost is
// the number of states it holds, which is at most the number of different total weights at
// or below the capacity (pseudo-polynomial), and in practice far fewer.

#include "decimal.h"
#include "search/progress.h"
#include "search/solve.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

namespace search {

// A problem in whole numbers held exactly in doubles (every total below 2^53): the winning
// selection and its price; after a stop, the best selection held so far. Nothing when the
// states of all steps together would pass stateLimit, or those of one step an eighth of it
// (each step holds two lists of states while it runs).
std::optional<SearchResult> runningTotals(const std::vector<TItem>& items, double capacity,
                                          const std::atomic<bool>& stopRequested,
                                          std::size_t stateLimit,
                                          SearchProgress* progress = nullptr);

// A problem of exact decimals, scaled to whole numbers by the smallest power of ten that makes
// them whole: in 128 bits when every total and product the search forms fits them (unless
// anySize is set), else in whole numbers of any size. The price is the exact total, rounded
// once. After a stop or past stateLimit as above. Both record their best price in progress
// (may be null) as it improves.
std::optional<SearchResult> runningTotalsExactly(const ExactNumbers& numbers, bool anySize,
                                                 const std::atomic<bool>& stopRequested,
                                                 std::size_t stateLimit,
                                                 SearchProgress* progress = nullptr);

} // namespace search
