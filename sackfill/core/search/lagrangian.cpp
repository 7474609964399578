#include "search/lagrangian.h"

#include <algorithm>

namespace search {

Wide lagrangianBound(std::span<const IntegerItem> items, std::int64_t capacity, std::int64_t count,
                     std::int64_t lambda, std::vector<IntegerItem>& scratch) {
    scratch.clear();
    for (const IntegerItem& item : items)
        if (item.Price > lambda)
            scratch.push_back({item.Weight, item.Price - lambda});
    // The greedy fill by falling ratio, found by splitting at medians rather than by sorting.
    const auto higherRatio = [](const IntegerItem& a, const IntegerItem& b) {
        return Wide{a.Price} * b.Weight > Wide{b.Price} * a.Weight;
    };
    Wide price = Wide{lambda} * count;
    auto begin = scratch.begin();
    auto end = scratch.end();
    while (begin != end) {
        const auto middle = begin + (end - begin) / 2;
        std::nth_element(begin, middle, end, higherRatio);
        std::int64_t weight = 0;
        Wide higherPrice = 0;
        for (auto it = begin; it != middle && weight <= capacity; ++it) {
            weight += it->Weight;
            higherPrice += it->Price;
        }
        if (weight > capacity) {
            end = middle;
            continue;
        }
        capacity -= weight;
        price += higherPrice;
        if (middle->Weight > capacity)
            return price + Wide{capacity} * middle->Price / middle->Weight;
        capacity -= middle->Weight;
        price += middle->Price;
        begin = middle + 1;
    }
    return price;
}

std::int64_t mostItems(std::span<const IntegerItem> items, std::int64_t capacity) {
    std::vector<std::int64_t> weights;
    weights.reserve(items.size());
    for (const IntegerItem& item : items)
        weights.push_back(item.Weight);
    std::sort(weights.begin(), weights.end());
    std::int64_t count = 0;
    for (const std::int64_t weight : weights) {
        if (weight > capacity)
            break;
        capacity -= weight;
        ++count;
    }
    return count;
}

} // namespace search
