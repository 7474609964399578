#pragma once

// The expanding core alone, for problems whose whole numbers pass those of a double (2^53),
// where the branch and bound, which sums in doubles, does not apply. The weights over their
// greatest common divisor (and the capacity over it, rounded down) admit the same selections:
// where the prices need more decimals than the weights, that takes the weights back to their own
// decimals. With those below 2^62 in all, the core counts in 64-bit whole numbers where the
// prices stay below 2^62 in all too (its products in 128 bits), else in 128-bit prices where the
// totals of both take at most 120 bits together (prices with 17 decimals, as a double's rounding
// writes 0.1 + 0.2, on thousands of items). It proves the highest price and finds the first of its
// selections in item order: the only one, where it counts one; the first of those it lists, where
// they are few; else a second run of the core that compares the selections of the highest price by
// their first difference from the one in hand (expanding_core.h). Without it, such a problem goes
// to the dynamic program over running totals, whose states are every distinct total: where prices
// follow the weights closely, too many for it.

#include "decimal.h"
#include "search_result.h"

#include <atomic>
#include <optional>

namespace search {

// The lexicographically greatest optimal selection, where every weight and price is positive
// (the core never takes an item of price 0, which the enumeration adds where it fits) and the
// totals times the smallest power of ten that makes them whole are within the bounds above.
// After a stop, the best selection so far. Nothing where it does not apply or the core gives up.
std::optional<SearchResult> coreAlone(const ExactNumbers& numbers,
                                      const std::atomic<bool>& stopRequested);

} // namespace search
