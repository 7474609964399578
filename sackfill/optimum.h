#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One item of a knapsack problem in whole numbers.
struct IntegerItem {
    std::int64_t Weight = 0;
    std::int64_t Price = 0;
};

// The highest total price of a selection whose total weight is at most capacity; 0 when no
// selection has a positive price. Weights must be positive, and the totals of the weights and
// of the positive prices below 2^62. Returns nothing once stopRequested is set, or when the
// search would hold more than stateLimit partial selections at a time.
std::optional<std::int64_t> highestPrice(std::span<const IntegerItem> items, std::int64_t capacity,
                                         const std::atomic<bool>& stopRequested,
                                         std::size_t stateLimit = std::size_t{1} << 18);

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
