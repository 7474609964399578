#include "search/identical_items.h"

#include <algorithm>
#include <numeric>

namespace search {

std::optional<IdenticalItems> identicalItems(const std::vector<IntegerItem>& items) {
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto key = [&](std::size_t i) { return std::pair{items[i].Weight, items[i].Price}; };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t i, std::size_t j) { return key(i) < key(j); });
    IdenticalItems identical;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || key(order[k]) != key(order[k - 1]))
            identical.groups.emplace_back();
        identical.groups.back().push_back(order[k]);
    }
    if (identical.groups.size() == items.size())
        return std::nullopt;
    for (std::size_t g = 0; g < identical.groups.size(); ++g) {
        const IntegerItem& item = items[identical.groups[g].front()];
        auto left = static_cast<std::int64_t>(identical.groups[g].size());
        for (std::int64_t count = 1; left > 0; count *= 2) {
            const std::int64_t taken = std::min(count, left);
            identical.pieces.push_back({item.Weight * taken, item.Price * taken});
            identical.ofPiece.push_back({g, taken});
            left -= taken;
        }
    }
    return identical;
}

std::vector<char> firstOfEachGroup(const IdenticalItems& identical, const std::vector<char>& chosen,
                                   std::size_t n) {
    std::vector<std::size_t> counts(identical.groups.size(), 0);
    for (std::size_t k = 0; k < chosen.size(); ++k)
        if (chosen[k])
            counts[identical.ofPiece[k].first] += std::size_t(identical.ofPiece[k].second);
    std::vector<char> flags(n, 0);
    for (std::size_t g = 0; g < identical.groups.size(); ++g)
        for (std::size_t k = 0; k < counts[g]; ++k)
            flags[identical.groups[g][k]] = 1;
    return flags;
}

} // namespace search
