#pragma once

// Small helpers that the methods of the search share: the selection a mask marks, the tests that
// choose a method, a problem in whole numbers, the price as the enumeration sums it, the order
// by price per weight and the greedy selection the searches start from.

#include "search/integer_item.h"
#include "search/solve.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace search {

// The largest relative error of one rounding to a double.
inline constexpr double unitRoundoff = std::numeric_limits<double>::epsilon() / 2;

// The indices of the marked items, in increasing order.
TBatoh indicesOf(const std::vector<char>& taken);

// Whether the capacity is finite, every weight positive and finite, and every price finite.
bool allWeightsPositiveAndFinite(const std::vector<TItem>& items, double capacity);

// Whether v is a finite whole number.
bool isInteger(double v);

// Whether every weight and price is a whole number and the weights, and the magnitudes of the
// prices, add up to less than 2^53: then every sum of them is exact in a double.
bool exactInWholeNumbers(const std::vector<TItem>& items);

// The items of a problem whose weights and prices are whole numbers, as such.
std::vector<IntegerItem> wholeNumbers(const std::vector<TItem>& items);

// The room of a whole-number problem: the capacity rounded down, at least -1 and at most the
// total weight.
std::int64_t wholeRoom(const std::vector<TItem>& items, double capacity);

// The price of a selection as the enumeration sums it: in item order, rounded at every step.
double priceOf(const std::vector<TItem>& items, const TBatoh& selection);

// Item indices by decreasing price per weight.
std::vector<std::uint32_t> byDecreasingRatio(const std::vector<TItem>& items);

// A feasible selection to start from: items by decreasing price per weight while they fit.
SearchResult greedyStart(const std::vector<TItem>& items, double capacity,
                         const std::vector<std::uint32_t>& byRatio);

} // namespace search
