#pragma once

// The plain enumeration: every fitting combination in increasing index order, each checked after
// its extensions, the first of the highest price kept. It defines the result and applies to
// every problem (with negative weights, every prefix of a combination must fit); Solve uses it
// only where the search over running totals would hold too many states, and for numbers that
// are not finite. Its cost doubles with every item that fits along with the others.

#include "search/solve.h"

#include <atomic>
#include <vector>

namespace search {

// The enumeration in doubles, every sum rounded as it goes in item order.
// Reports the best price so far in progress, where given.
SearchResult enumerate(const std::vector<TItem>& items, double capacity,
                       const std::atomic<bool>& stopRequested, SearchProgress* progress = nullptr);

// The plain enumeration in exact whole numbers of any size, for problems whose numbers have
// too many digits, or too far apart, for the whole numbers of a double. The price is the exact
// total, rounded once.
SearchResult enumerateExactly(const ExactNumbers& numbers, const std::atomic<bool>& stopRequested,
                              SearchProgress* progress = nullptr);

} // namespace search
