#pragma once

// The state search for whole-number problems: the highest price, and whether the items from an
// index on can make up a price, found by growing a window of changed items around the greedy
// selection's break item and keeping only the partial selections that no other dominates and
// whose bound still beats the best price. It applies to positive weights whose totals, and those
// of the positive prices, stay below 2^62; its cost grows with the number of states it holds,
// which a limit caps (it then gives up).

#include "search/integer_item.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace search {

// The highest total price of a selection whose total weight is at most capacity; 0 when no
// selection has a positive price. Weights must be positive, and the totals of the weights and
// of the positive prices below 2^62. Returns nothing once stopRequested is set, when the search
// would hold more than stateLimit partial selections at a time, or once it has merged more
// than workLimit in all (0: no limit).
std::optional<std::int64_t> highestPrice(std::span<const IntegerItem> items, std::int64_t capacity,
                                         const std::atomic<bool>& stopRequested,
                                         std::size_t stateLimit = std::size_t{1} << 18,
                                         std::uint64_t workLimit = 0);

// Whether the items from an index on can make up a target price within a capacity, for many
// queries on the same items (the items are sorted by price per weight once, not for every
// query). Weights must be positive, and the totals below 2^62, as for highestPrice. A query
// drops from the start every partial selection that cannot reach the target, and ends at the
// first selection that does; it returns nothing after a stop or past stateLimit states.
class SuffixSearch {
  public:
    explicit SuffixSearch(std::span<const IntegerItem> items);
    // Whether the items from `from` on reach target within capacity. When they do, witness
    // (if given) receives the indices of such a selection in increasing order, or is left
    // empty when the search cannot tell which.
    std::optional<bool> reaches(std::size_t from, std::int64_t capacity, std::int64_t target,
                                const std::atomic<bool>& stopRequested,
                                std::size_t stateLimit = std::size_t{1} << 18,
                                std::vector<std::size_t>* witness = nullptr);

  private:
    std::span<const IntegerItem> m_items;
    std::vector<std::uint32_t> m_byRatio;
    std::vector<IntegerItem> m_order;
    std::vector<std::size_t> m_orderIndex;
};

// A bound on the highest price of the items within capacity that also counts how many items
// fit together (at most as many as the lightest ones): the lowest over whole lambdas >= 0 of
// lambda per fitting item plus the linear relaxation with every price lowered by lambda, each
// rounded down. Any items with positive weights, in any order, and capacity >= 0; items worth
// nothing never raise it. The state search passes its candidates: the items with a price above
// 0 that fit on their own, by decreasing price per weight. The totals of the weights and of the
// positive prices below 2^62. Once stopRequested is set it returns the lowest bound found so far,
// which still holds. Clamped to the range of std::int64_t.
std::int64_t cardinalityBound(std::span<const IntegerItem> items, std::int64_t capacity,
                              const std::atomic<bool>& stopRequested);

} // namespace search
