#include "search/count_split.h"

#include "problem_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

using search::IntegerItem;

// Whether some selection of the items from `from` on fits room and reaches needed, by trying
// every one.
bool anySelection(const std::vector<IntegerItem>& items, std::size_t from, std::int64_t room,
                  std::int64_t needed) {
    const std::size_t n = items.size() - from;
    for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
        std::int64_t weight = 0;
        std::int64_t price = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (mask >> k & 1) {
                weight += items[from + k].Weight;
                price += items[from + k].Price;
            }
        }
        if (weight <= room && price >= needed)
            return true;
    }
    return needed <= 0;
}

// A problem of up to 12 items with capacity half their weight, by round: price = weight + c,
// price = weight - c, price = weight, price and weight apart, and price = weight + c plus or
// minus a little; coefficients up to 20 or 1000.
std::pair<std::vector<IntegerItem>, std::int64_t> smallProblem(int round, std::mt19937& random) {
    constexpr Kind kinds[] = {Kind::Strong, Kind::StrongBelow, Kind::SubsetSum, Kind::Uncorrelated,
                              Kind::Almost};
    const Kind kind = kinds[round % 5];
    const int n = std::uniform_int_distribution(1, 12)(random);
    const std::int64_t range = round % 10 < 5 ? 20 : 1000;
    std::vector<IntegerItem> items;
    std::int64_t total = 0;
    for (int i = 0; i < n; ++i) {
        const auto [w, p] = drawItem(kind, range, random);
        items.push_back({w, p});
        total += w;
    }
    return {items, total / 2};
}

// Problems where price and weight are tied, nearly tied and apart (smallProblem), with every
// question about their suffixes: an answer,
// when there is one, is the one of trying every selection, and a selection given for it fits
// and reaches the price. The bound holds for the whole problem.
TEST(CountSplitBound, AnswersMatchEverySelection) {
    std::mt19937 random(13);
    const std::atomic<bool> never{false};
    int answered = 0;
    for (int round = 0; round < 300; ++round) {
        const auto [items, capacity] = smallProblem(round, random);
        const search::CountSplitBound bound(items, capacity, never);
        std::int64_t best = 0;
        while (anySelection(items, 0, capacity, best + 1))
            ++best;
        ASSERT_GE(bound.bound(), best) << "round " << round;
        for (std::size_t from = 0; from <= items.size(); ++from) {
            for (const std::int64_t room : {capacity, capacity / 2, capacity / 3 + 1}) {
                for (std::int64_t chosen = 0; chosen < 4; ++chosen) {
                    for (const std::int64_t needed : {best, best / 2, best / 3 + 1}) {
                        std::vector<std::size_t> witness;
                        const auto answer =
                            bound.decide(from, room, chosen, needed, witness, 1000, never);
                        if (!answer)
                            continue;
                        ++answered;
                        ASSERT_EQ(*answer, anySelection(items, from, room, needed))
                            << "round " << round << ", from " << from << ", room " << room
                            << ", chosen " << chosen << ", needed " << needed;
                        // A yes that the table of sums gives names no selection.
                        if (!*answer || witness.empty())
                            continue;
                        std::int64_t weight = 0;
                        std::int64_t price = 0;
                        for (std::size_t k = 0; k < witness.size(); ++k) {
                            ASSERT_GE(witness[k], from);
                            ASSERT_TRUE(k == 0 || witness[k - 1] < witness[k]);
                            weight += items[witness[k]].Weight;
                            price += items[witness[k]].Price;
                        }
                        ASSERT_LE(weight, room);
                        ASSERT_GE(price, needed);
                    }
                }
            }
        }
    }
    // Most questions get an answer: the test checks answers, not only refusals to answer.
    EXPECT_GT(answered, 10000);
}

// Every selection that fits and reaches the needed price takes the items the bound fixes as
// taken and leaves those it fixes as left, on the small problems. At the highest price, where the
// search asks, it fixes items: the test checks fixing, not only the absence of wrong fixes.
TEST(CountSplitBound, FixedItemsAgreeWithEverySelectionReachingThePrice) {
    std::mt19937 random(29);
    const std::atomic<bool> never{false};
    int fixedAtBest = 0;
    for (int round = 0; round < 400; ++round) {
        const auto [items, capacity] = smallProblem(round, random);
        const auto n = static_cast<int>(items.size());
        const search::CountSplitBound bound(items, capacity, never);
        std::int64_t best = 0;
        while (anySelection(items, 0, capacity, best + 1))
            ++best;
        for (const std::int64_t needed : {best, best - 1, best - best / 10, bound.bound()}) {
            const std::vector<std::int8_t> fixed = bound.fixedItems(needed);
            ASSERT_EQ(fixed.size(), items.size());
            if (needed == best)
                fixedAtBest += static_cast<int>(std::count(fixed.begin(), fixed.end(), 1) +
                                                std::count(fixed.begin(), fixed.end(), -1));
            for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
                std::int64_t weight = 0;
                std::int64_t price = 0;
                for (int k = 0; k < n; ++k) {
                    if (mask >> k & 1) {
                        weight += items[k].Weight;
                        price += items[k].Price;
                    }
                }
                if (weight > capacity || price < needed)
                    continue;
                for (int k = 0; k < n; ++k) {
                    if (fixed[k] == 0)
                        continue;
                    ASSERT_EQ(fixed[k] > 0, bool(mask >> k & 1))
                        << "round " << round << ", needed " << needed << ", item " << k;
                }
            }
        }
    }
    EXPECT_GT(fixedAtBest, 400);
}

// Strongly correlated problems of many items and wide coefficients: the bound on the number of
// items is met by a selection that weighs exactly the capacity.
TEST(CountSplitBound, TiedProblemsMeetTheirBound) {
    std::mt19937 random(7);
    const std::atomic<bool> never{false};
    for (const std::int64_t range : {100000, 10000000}) {
        std::vector<IntegerItem> items;
        std::int64_t total = 0;
        for (int i = 0; i < 1000; ++i) {
            const auto [w, p] = drawItem(Kind::Strong, range, random);
            items.push_back({w, p});
            total += w;
        }
        const search::CountSplitBound bound(items, total / 2, never);
        std::vector<std::size_t> met;
        ASSERT_EQ(bound.decide(0, total / 2, 0, bound.bound(), met, 100000, never), true);
        std::int64_t weight = 0;
        for (const std::size_t k : met)
            weight += items[k].Weight;
        EXPECT_EQ(weight, total / 2);
    }
}

} // namespace
