#include "search/common.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace search {

TBatoh indicesOf(const std::vector<char>& taken) {
    TBatoh selection;
    for (std::size_t i = 0; i < taken.size(); ++i)
        if (taken[i])
            selection.push_back(static_cast<std::uint16_t>(i));
    return selection;
}

bool allWeightsPositiveAndFinite(const std::vector<TItem>& items, double capacity) {
    return std::isfinite(capacity) && std::all_of(items.begin(), items.end(), [](const TItem& t) {
               return t.Weight > 0 && std::isfinite(t.Weight) && std::isfinite(t.Price);
           });
}

bool isInteger(double v) {
    return std::isfinite(v) && v == std::trunc(v);
}

bool exactInWholeNumbers(const std::vector<TItem>& items) {
    double totalWeight = 0;
    double absolutePrices = 0;
    for (const TItem& item : items) {
        if (!isInteger(item.Weight) || !isInteger(item.Price))
            return false;
        totalWeight += std::fabs(item.Weight);
        absolutePrices += std::fabs(item.Price);
    }
    return totalWeight < exactWholeLimit && absolutePrices < exactWholeLimit;
}

std::vector<IntegerItem> wholeNumbers(const std::vector<TItem>& items) {
    std::vector<IntegerItem> whole;
    whole.reserve(items.size());
    for (const TItem& item : items)
        whole.push_back(
            {static_cast<std::int64_t>(item.Weight), static_cast<std::int64_t>(item.Price)});
    return whole;
}

std::int64_t wholeRoom(const std::vector<TItem>& items, double capacity) {
    double totalWeight = 0;
    for (const TItem& item : items)
        totalWeight += item.Weight;
    return static_cast<std::int64_t>(std::floor(std::clamp(capacity, -1.0, totalWeight)));
}

double priceOf(const std::vector<TItem>& items, const TBatoh& selection) {
    double price = 0;
    for (const auto i : selection)
        price += items[i].Price;
    return price;
}

std::vector<std::uint32_t> byDecreasingRatio(const std::vector<TItem>& items) {
    std::vector<double> ratios(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        ratios[i] = items[i].Price / items[i].Weight;
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return ratios[a] > ratios[b]; });
    return order;
}

SearchResult greedyStart(const std::vector<TItem>& items, double capacity,
                         const std::vector<std::uint32_t>& byRatio) {
    std::vector<char> taken(items.size(), 0);
    double weight = 0;
    for (const auto i : byRatio) {
        if (items[i].Price <= 0)
            break;
        if (weight + items[i].Weight <= capacity) {
            weight += items[i].Weight;
            taken[i] = 1;
        }
    }
    // The weight summed in item order can differ from the sum in ratio order by rounding:
    // drop items from the end until it fits in item order too.
    TBatoh selection = indicesOf(taken);
    for (;;) {
        double w = 0;
        for (const auto i : selection)
            w += items[i].Weight;
        if (w <= capacity || selection.empty())
            break;
        selection.pop_back();
    }
    const double price = priceOf(items, selection);
    if (price <= 0)
        return {};
    return {selection, price, 0};
}

} // namespace search
