#pragma once

#include "wide_whole.h"

#include <cstdint>

namespace search {

// One item of a knapsack problem in whole numbers, its price of type P.
template <typename P> struct WholeItem {
    std::int64_t Weight = 0;
    P Price = 0;
};

using IntegerItem = WholeItem<std::int64_t>;
// Prices past 64 bits: whole numbers scaled from long decimals.
using WideItem = WholeItem<Int128>;

} // namespace search
