#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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
