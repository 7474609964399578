#pragma once

#include <memory>
#include <vector>

// One knapsack item.
struct TItem {
    double Weight = 0;
    double Price = 0;
};

// The items of a problem, shared read-only between the window and the search; an item is
// known by its position, counted from 0 in file order.
using TSeznam = std::shared_ptr<const std::vector<TItem>>;

// 2^53: every whole number below it is exact in a double, and so is every sum of whole
// numbers whose magnitudes add up to less than it.
inline constexpr double exactWholeLimit = 0x1p53;
