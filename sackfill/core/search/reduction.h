#pragma once

// A problem with items taken out before the search: the items that no selection of the highest
// price can hold. The search runs on the items kept; the result names the original items, and
// those taken out are never chosen. Scaling, the weights' common divisor and every total are
// taken over the items kept only.

#include "decimal.h"
#include "search_result.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace search {

struct Reduction {
    ExactNumbers numbers;                // the items kept, in their original order
    std::vector<std::uint32_t> original; // each kept item's index in the original problem
};

// The problem of the items i where keep[i] is set, with the same capacity; nothing when every
// item is kept (the search then runs on the numbers as they are).
std::optional<Reduction> keepOnly(const ExactNumbers& numbers, const std::vector<char>& keep);

// A selection of the reduction's items as indices of the original problem.
TBatoh originalIndices(const Reduction& reduction, const TBatoh& selection);

} // namespace search
