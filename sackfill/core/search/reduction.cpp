#include "search/reduction.h"

#include <algorithm>

namespace search {

std::optional<Reduction> keepOnly(const ExactNumbers& numbers, const std::vector<char>& keep) {
    if (std::all_of(keep.begin(), keep.end(), [](char k) { return k != 0; }))
        return std::nullopt;
    Reduction reduction;
    reduction.numbers.capacity = numbers.capacity;
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (!keep[i])
            continue;
        reduction.numbers.weights.push_back(numbers.weights[i]);
        reduction.numbers.prices.push_back(numbers.prices[i]);
        reduction.original.push_back(static_cast<std::uint32_t>(i));
    }
    return reduction;
}

TBatoh originalIndices(const Reduction& reduction, const TBatoh& selection) {
    TBatoh indices;
    indices.reserve(selection.size());
    for (const auto k : selection)
        indices.push_back(static_cast<std::uint16_t>(reduction.original[k]));
    return indices;
}

} // namespace search
