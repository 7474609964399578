#include "search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace {

// The enumeration written straight from its definition: recursive, depth first, every
// extension in increasing index order, pruned on weight, post-order check, strict improvement.
struct Enumerator {
    const std::vector<TItem>& items;
    double capacity;
    TBatoh current = TBatoh(items.size());
    TBatoh best;
    double bestPrice = 0;

    void visit(std::size_t index, std::size_t depth, double weight, double price) {
        weight += items[index].Weight;
        if (weight > capacity)
            return;
        price += items[index].Price;
        current[depth] = static_cast<std::uint16_t>(index);
        for (std::size_t j = index + 1; j < items.size(); ++j)
            visit(j, depth + 1, weight, price);
        if (price > bestPrice) {
            bestPrice = price;
            best.assign(current.begin(), current.begin() + static_cast<long>(depth) + 1);
        }
    }

    SearchResult run() {
        for (std::size_t i = 0; i < items.size(); ++i)
            visit(i, 0, 0, 0);
        return {best, bestPrice, 0};
    }
};

SearchResult solve(const std::vector<TItem>& items, double capacity) {
    const std::atomic<bool> never{false};
    return Solve(items, capacity, never);
}

struct Case {
    const char* name;
    std::vector<TItem> items;
    double capacity;
    TBatoh selection;
    double price;
};

TEST(Search, KnownResults) {
    const std::vector<Case> cases = {
        {"worked example", {{5, 10}, {4, 40}, {6, 30}}, 10.5, {1, 2}, 70},
        {"tie keeps the extension with a price of 0", {{1, 5}, {1, 0}}, 2, {0, 1}, 5},
        {"one item that fits", {{3, 4}}, 5, {0}, 4},
        {"item exactly at capacity", {{5, 4}, {6, 1}}, 5, {0}, 4},
        {"all fit, zero prices included", {{1, 1}, {1, 0}, {1, 2}}, 3, {0, 1, 2}, 3},
        {"no item fits", {{5, 4}, {6, 1}}, 4, {}, 0},
        {"only non-positive prices", {{1, 0}, {1, -2}}, 5, {}, 0},
        {"empty list", {}, 10, {}, 0},
        {"negative weight makes room", {{-3, 1}, {5, 7}}, 2, {0, 1}, 8},
        {"overweight prefix is never extended", {{5, 1}, {-4, 9}}, 2, {1}, 9},
        {"first of equal prices in post-order", {{1, 3}, {1, 3}, {1, 3}}, 1, {0}, 3},
        {"rounded sums decide", {{1, 0.1}, {1, 0.2}, {2, 0.3}}, 2, {0, 1}, 0.1 + 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SearchResult r = solve(c.items, c.capacity);
        EXPECT_EQ(r.Selection, c.selection);
        EXPECT_EQ(r.BestPrice, c.price);
        EXPECT_EQ(r.LastIndex(), static_cast<int>(c.selection.size()) - 1);
    }
}

TEST(Search, MatchesThePlainEnumerationOnRandomProblems) {
    std::mt19937 random(20261214);
    for (int round = 0; round < 4000; ++round) {
        const int n = std::uniform_int_distribution(1, 12)(random);
        const bool negatives = round % 4 == 0;
        const bool reals = round % 3 == 0;
        std::vector<TItem> items;
        double total = 0;
        for (int i = 0; i < n; ++i) {
            const auto pick = [&](int low, int high) {
                const double v = std::uniform_int_distribution(low, high)(random);
                return reals ? v / 10 : v;
            };
            double weight = pick(negatives ? -3 : 1, 8);
            if (weight == 0)
                weight = 1;
            // Few distinct prices give many ties and equal ratios.
            const double price = pick(negatives ? -2 : 0, 5);
            items.push_back({weight, price});
            total += weight;
        }
        // Sometimes exactly the weight of an item or of all items.
        double capacity = std::uniform_real_distribution(0.0, std::max(total, 1.0))(random);
        if (round % 5 == 0)
            capacity = items[0].Weight;
        if (round % 7 == 0)
            capacity = total;

        const SearchResult expected = Enumerator{items, capacity, TBatoh(items.size()), {}, 0}.run();
        const SearchResult actual = solve(items, capacity);
        ASSERT_EQ(actual.Selection, expected.Selection) << "round " << round;
        ASSERT_EQ(actual.BestPrice, expected.BestPrice) << "round " << round;
    }
}

TEST(Search, DeepestCombinationNeedsNoThreadStack) {
    // 65535 light items that all fit: the first combination checked is all of them, 65535
    // levels deep; nothing after it is better, so stopping after a moment reports it.
    const std::vector<TItem> items(65535, TItem{1, 1});
    std::atomic<bool> stop{false};
    SearchResult result;
    std::thread worker([&] { result = Solve(items, 1e9, stop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
    worker.join();
    ASSERT_EQ(result.Selection.size(), 65535u);
    EXPECT_EQ(result.Selection.back(), 65534);
    EXPECT_EQ(result.BestPrice, 65535);
}

TEST(Search, StopFromAnotherThreadYieldsAValidBestSoFar) {
    std::mt19937 random(7);
    std::vector<TItem> items;
    for (int i = 0; i < 40; ++i)
        items.push_back({double(std::uniform_int_distribution(1, 100)(random)),
                         double(std::uniform_int_distribution(1, 100)(random))});
    std::atomic<bool> stop{false};
    SearchResult result;
    std::thread worker([&] { result = Solve(items, 1000, stop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    worker.join();

    ASSERT_FALSE(result.Selection.empty());
    double weight = 0;
    double price = 0;
    for (std::size_t k = 0; k < result.Selection.size(); ++k) {
        if (k > 0) {
            EXPECT_LT(result.Selection[k - 1], result.Selection[k]);
        }
        weight += items[result.Selection[k]].Weight;
        price += items[result.Selection[k]].Price;
    }
    EXPECT_LE(weight, 1000);
    EXPECT_EQ(price, result.BestPrice);
    EXPECT_GT(result.Elapsed, 0);
}

TEST(Search, StopBeforeTheFirstVisitRecordsNothing) {
    const std::atomic<bool> stop{true};
    const SearchResult r = Solve({{1, 5}, {2, 6}}, 10, stop);
    EXPECT_TRUE(r.Selection.empty());
    EXPECT_EQ(r.BestPrice, 0);
}

} // namespace
