#include "search.h"

#include <chrono>

namespace {

// One combination on the path of the enumeration: its last item, the totals including it,
// and the next item to try as an extension.
struct Frame {
    std::size_t index;
    double weight;
    double price;
    std::size_t next;
};

} // namespace

SearchResult Solve(const std::vector<TItem>& items, double capacity,
                   const std::atomic<bool>& stopRequested) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t n = items.size();
    SearchResult result;

    // path[0] is the empty combination; path[d] for d >= 1 holds the d-th item of the current
    // combination. An explicit stack keeps 65535 levels off the thread's stack.
    std::vector<Frame> path;
    path.reserve(n + 1);
    path.push_back({0, 0.0, 0.0, 0});
    bool stopped = false;

    while (!path.empty()) {
        Frame& top = path.back();
        if (!stopped && top.next < n) {
            const std::size_t j = top.next++;
            const double weight = top.weight + items[j].Weight;
            if (weight > capacity)
                continue;
            const double price = top.price + items[j].Price;
            // A stop request ends every visit that starts after it, so the remaining
            // extensions of the whole path can be skipped: only the post-order checks of the
            // combinations on the path are left.
            if (stopRequested.load(std::memory_order_relaxed)) {
                stopped = true;
                continue;
            }
            path.push_back({j, weight, price, j + 1});
            continue;
        }
        if (path.size() > 1 && top.price > result.BestPrice) {
            result.BestPrice = top.price;
            result.Selection.resize(path.size() - 1);
            for (std::size_t d = 1; d < path.size(); ++d)
                result.Selection[d - 1] = static_cast<std::uint16_t>(path[d].index);
        }
        path.pop_back();
    }

    const std::chrono::duration<double, std::ratio<86400>> elapsed =
        std::chrono::steady_clock::now() - start;
    result.Elapsed = elapsed.count();
    return result;
}
