#include "search/exact_fill.h"

#include "problem_classes.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace {

using search::IntegerItem;

// Which totals some of the items weigh together, from 0 to their total, by trying every
// selection.
std::vector<char> everyFill(const std::vector<IntegerItem>& items) {
    std::int64_t total = 0;
    for (const IntegerItem& item : items)
        total += item.Weight;
    std::vector<char> fills(static_cast<std::size_t>(total) + 1, 0);
    for (std::uint32_t mask = 0; mask < (1u << items.size()); ++mask) {
        std::int64_t weight = 0;
        for (std::size_t k = 0; k < items.size(); ++k)
            if (mask >> k & 1)
                weight += items[k].Weight;
        fills[static_cast<std::size_t>(weight)] = 1;
    }
    return fills;
}

std::vector<std::size_t> everyIndex(std::size_t n) {
    std::vector<std::size_t> pool(n);
    std::iota(pool.begin(), pool.end(), 0);
    return pool;
}

// Small pools with every target up to their total: the table of sums answers as trying every
// selection does, and a selection the exchanges give weighs the target, from the pool, in
// increasing order.
TEST(ExactFill, MatchesEverySelection) {
    std::mt19937 random(5);
    const std::atomic<bool> never{false};
    int filled = 0;
    for (int round = 0; round < 200; ++round) {
        const int n = std::uniform_int_distribution(1, 12)(random);
        const std::int64_t range = round % 2 ? 10 : 300;
        std::vector<IntegerItem> items;
        std::int64_t total = 0;
        for (int i = 0; i < n; ++i) {
            const auto [w, p] = drawItem(Kind::SubsetSum, range, random);
            items.push_back({w, p});
            total += w;
        }
        // The pool leaves out the first item, to show that only its items are used.
        std::vector<std::size_t> pool = everyIndex(items.size());
        pool.erase(pool.begin());
        const std::vector<char> fills =
            everyFill(std::vector<IntegerItem>(items.begin() + 1, items.end()));
        for (std::int64_t target = -1; target <= total + 1; ++target) {
            const bool expected = target >= 0 && target < std::int64_t(fills.size()) &&
                                  fills[static_cast<std::size_t>(target)];
            EXPECT_EQ(search::fillsExactly(items, pool, target, 1'000'000, never), expected)
                << "round " << round << ", target " << target;
            const auto found = search::exactFill(items, pool, target, never);
            if (!found)
                continue;
            ++filled;
            ASSERT_TRUE(expected) << "round " << round << ", target " << target;
            std::int64_t weight = 0;
            for (std::size_t k = 0; k < found->size(); ++k) {
                ASSERT_GE((*found)[k], 1u);
                ASSERT_TRUE(k == 0 || (*found)[k - 1] < (*found)[k]);
                weight += items[(*found)[k]].Weight;
            }
            ASSERT_EQ(weight, target);
        }
    }
    EXPECT_GT(filled, 5000);
}

// Many items of wide weights and a target of half their total: the exchanges close the gap
// that the first fit leaves. The table of sums gives up past its budget.
TEST(ExactFill, ExchangesFillLargeProblems) {
    std::mt19937 random(11);
    const std::atomic<bool> never{false};
    for (const std::int64_t range : {100000, 10000000}) {
        std::vector<IntegerItem> items;
        std::int64_t total = 0;
        for (int i = 0; i < 1000; ++i) {
            const auto [w, p] = drawItem(Kind::SubsetSum, range, random);
            items.push_back({w, p});
            total += w;
        }
        const auto pool = everyIndex(items.size());
        const auto found = search::exactFill(items, pool, total / 2, never);
        ASSERT_TRUE(found) << "range " << range;
        std::int64_t weight = 0;
        for (const std::size_t k : *found)
            weight += items[k].Weight;
        EXPECT_EQ(weight, total / 2);
        EXPECT_EQ(search::fillsExactly(items, pool, total / 2, 1'000'000, never), std::nullopt);
    }
}

} // namespace
