#include "search/enumerate.h"

#include "big_whole.h"
#include "decimal.h"

#include <gmpxx.h>

#include <cmath>
#include <utility>

namespace search {

namespace {

double asDouble(double value) {
    return value;
}
double asDouble(const mpz_class& value) {
    return value.get_d();
}

// The plain enumeration of every fitting combination, for any problem, in any kind of number:
// doubles, or exact whole numbers. Returns the winning selection; bestPrice, which starts at 0,
// becomes its price. An explicit stack keeps 65535 levels off the thread's stack. Each better
// price is reported to progress, where given.
template <typename Number>
TBatoh enumerateIn(const std::vector<Number>& weights, const std::vector<Number>& prices,
                   const Number& capacity, const std::atomic<bool>& stopRequested,
                   Number& bestPrice, SearchProgress* progress) {
    struct Frame {
        std::size_t index;
        Number weight;
        Number price;
        std::size_t next;
    };
    const std::size_t n = weights.size();
    TBatoh best;
    // path[0] is the empty combination; path[d] holds the d-th item of the current one.
    std::vector<Frame> path;
    path.reserve(n + 1);
    path.push_back({0, Number(0), Number(0), 0});
    bool stopped = false;

    while (!path.empty()) {
        Frame& top = path.back();
        if (!stopped && top.next < n) {
            const std::size_t j = top.next++;
            Number weight = top.weight + weights[j];
            if (weight > capacity)
                continue;
            // A stop request ends every visit that starts after it, so the remaining
            // extensions of the whole path can be skipped: only the post-order checks of the
            // combinations on the path are left.
            if (stopRequested.load(std::memory_order_relaxed)) {
                stopped = true;
                continue;
            }
            Number price = top.price + prices[j];
            path.push_back({j, std::move(weight), std::move(price), j + 1});
            continue;
        }
        if (path.size() > 1 && top.price > bestPrice) {
            bestPrice = top.price;
            reportBest(progress, asDouble(bestPrice));
            best.resize(path.size() - 1);
            for (std::size_t d = 1; d < path.size(); ++d)
                best[d - 1] = static_cast<std::uint16_t>(path[d].index);
        }
        path.pop_back();
    }
    return best;
}

} // namespace

SearchResult enumerate(const std::vector<TItem>& items, double capacity,
                       const std::atomic<bool>& stopRequested, SearchProgress* progress) {
    std::vector<double> weights;
    std::vector<double> prices;
    for (const TItem& item : items) {
        weights.push_back(item.Weight);
        prices.push_back(item.Price);
    }
    SearchResult result;
    result.Selection =
        enumerateIn(weights, prices, capacity, stopRequested, result.BestPrice, progress);
    return result;
}

SearchResult enumerateExactly(const ExactNumbers& numbers, const std::atomic<bool>& stopRequested,
                              SearchProgress* progress) {
    const long long decimals = decimalsNeeded(numbers);
    if (progress)
        progress->scale.store(std::pow(10.0, double(decimals)), std::memory_order_relaxed);
    std::vector<mpz_class> weights;
    std::vector<mpz_class> prices;
    for (std::size_t i = 0; i < numbers.weights.size(); ++i) {
        weights.push_back(scaledExactly(numbers.weights[i], decimals));
        prices.push_back(scaledExactly(numbers.prices[i], decimals));
    }
    mpz_class bestPrice = 0;
    SearchResult result;
    result.Selection = enumerateIn(weights, prices, scaledExactly(numbers.capacity, decimals),
                                   stopRequested, bestPrice, progress);
    result.BestPrice = roundedDecimal(bestPrice.get_str(), decimals);
    return result;
}

} // namespace search
