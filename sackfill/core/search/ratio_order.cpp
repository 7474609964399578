#include "search/ratio_order.h"

#include "search/common.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace search {

RatioOrderOutcome ratioOrderSearch(const std::vector<TItem>& items, double capacity,
                                   const std::vector<std::uint32_t>& byRatio, bool integral,
                                   std::uint64_t nodeBudget,
                                   const std::atomic<bool>& stopRequested) {
    if (stopRequested.load(std::memory_order_relaxed))
        return {};
    std::vector<std::uint32_t> order;
    double absolutePrices = 0;
    double totalWeight = 0;
    for (const auto i : byRatio) {
        if (items[i].Price != 0 && items[i].Weight <= capacity) {
            order.push_back(i);
            absolutePrices += std::fabs(items[i].Price);
            totalWeight += items[i].Weight;
        }
    }
    const std::size_t m = order.size();
    // The relaxation takes items of positive price only; they come first in ratio order.
    std::size_t positive = 0;
    while (positive < m && items[order[positive]].Price > 0)
        ++positive;
    // The lightest item from each place in the order on: a path that cannot add it cannot add
    // anything, and is judged as it stands instead of being walked to the end.
    std::vector<double> lightestFrom(m + 1, std::numeric_limits<double>::infinity());
    for (std::size_t k = m; k-- > 0;)
        lightestFrom[k] = std::min(lightestFrom[k + 1], items[order[k]].Weight);
    std::vector<long double> prefixWeight(positive + 1, 0);
    std::vector<long double> prefixPrice(positive + 1, 0);
    for (std::size_t k = 0; k < positive; ++k) {
        prefixWeight[k + 1] = prefixWeight[k] + items[order[k]].Weight;
        prefixPrice[k + 1] = prefixPrice[k] + items[order[k]].Price;
    }
    // Any two rounded sums of the same at most n terms differ by at most 2 n u times the sum of
    // their magnitudes.
    const double terms = 2.0 * static_cast<double>(m) + 8;
    const double priceSlack = terms * unitRoundoff * absolutePrices;
    const double weightSlack = terms * unitRoundoff * (totalWeight + std::fabs(capacity));
    // Whether a path with this weight can add none of the items from place k on.
    const auto full = [&](std::size_t k, double weight) {
        return !(weight + lightestFrom[k] <= capacity + weightSlack);
    };
    const auto bound = [&](std::size_t k, double weight, double price) {
        double value = price + priceSlack;
        if (k < positive && !full(k, weight)) {
            const long double room = static_cast<long double>(capacity) - weight + weightSlack;
            const auto end = std::upper_bound(prefixWeight.begin() + static_cast<long>(k),
                                              prefixWeight.end(), prefixWeight[k] + room);
            const auto b = static_cast<std::size_t>(end - prefixWeight.begin()) - 1;
            long double relaxed = prefixPrice[b] - prefixPrice[k];
            if (b < positive) {
                const TItem& cut = items[order[b]];
                relaxed += (room - (prefixWeight[b] - prefixWeight[k])) *
                           (static_cast<long double>(cut.Price) / cut.Weight);
            }
            value = static_cast<double>(value + relaxed * (1 + 1e-15L));
        }
        return integral ? std::floor(value) : value;
    };

    struct Level {
        double weight;
        double price;
        std::uint8_t state;
    };
    std::vector<Level> levels(m + 1);
    std::vector<std::uint32_t> path; // the items taken on the way to the current node
    // Takes the item at place k off the path, if the path holds it.
    const auto leave = [&](std::size_t k) {
        if (!path.empty() && path.back() == order[k])
            path.pop_back();
    };
    RatioOrderOutcome outcome;
    SearchResult& best = outcome.best;
    levels[0] = {0, 0, 0};
    std::size_t k = 0;
    for (std::uint64_t nodes = 0;;) {
        Level& level = levels[k];
        if (level.state == 0) {
            if (++nodes > nodeBudget ||
                ((nodes & 1023) == 0 && stopRequested.load(std::memory_order_relaxed)))
                return outcome;
            if (bound(k, level.weight, level.price) <= best.BestPrice) {
                level.state = 3;
            } else if (k == m || full(k, level.weight)) {
                level.state = 3;
                // Judge the selection as the enumeration would: in item order.
                TBatoh selection(path.begin(), path.end());
                std::ranges::sort(selection);
                double weight = 0;
                for (const auto i : selection)
                    weight += items[i].Weight;
                const double price = priceOf(items, selection);
                if (weight <= capacity && price > best.BestPrice)
                    best = {std::move(selection), price, 0};
            } else {
                level.state = 1;
            }
        }
        if (level.state == 1) {
            level.state = 2;
            const TItem& item = items[order[k]];
            if (level.weight + item.Weight <= capacity + weightSlack) {
                path.push_back(order[k]);
                levels[k + 1] = {level.weight + item.Weight, level.price + item.Price, 0};
                ++k;
                continue;
            }
        }
        if (level.state == 2) {
            level.state = 3;
            leave(k);
            levels[k + 1] = {level.weight, level.price, 0};
            ++k;
            continue;
        }
        if (k == 0) {
            outcome.proven = true;
            return outcome;
        }
        --k;
        leave(k);
    }
}

} // namespace search
