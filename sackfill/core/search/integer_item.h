#pragma once

#include <cstdint>

namespace search {

// One item of a knapsack problem in whole numbers.
struct IntegerItem {
    std::int64_t Weight = 0;
    std::int64_t Price = 0;
};

} // namespace search
