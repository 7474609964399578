#include "search/state_search.h"

#include "problem_classes.h"
#include "search/solve.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using search::cardinalityBound;
using search::highestPrice;
using search::IntegerItem;
using search::SuffixSearch;

std::int64_t bruteForce(const std::vector<IntegerItem>& items, std::int64_t capacity) {
    std::int64_t best = 0;
    for (std::uint32_t mask = 0; mask < (1u << items.size()); ++mask) {
        std::int64_t weight = 0;
        std::int64_t price = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (mask >> i & 1) {
                weight += items[i].Weight;
                price += items[i].Price;
            }
        }
        if (weight <= capacity)
            best = std::max(best, price);
    }
    return best;
}

const std::atomic<bool> never{false};

// Small problems against every subset: ties, equal ratios, prices of 0 and below, capacities
// from below 0 to above the total, and coefficients so large that the bounds need 128 bits.
TEST(HighestPrice, MatchesEverySubsetOnSmallProblems) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 3000; ++round) {
        const int n = std::uniform_int_distribution(0, 12)(random);
        const std::int64_t scale = round % 10 == 0 ? std::int64_t{1} << 48 : 1;
        std::vector<IntegerItem> items;
        std::int64_t total = 0;
        for (int i = 0; i < n; ++i) {
            const std::int64_t weight = std::uniform_int_distribution<std::int64_t>(1, 9)(random);
            const std::int64_t price = std::uniform_int_distribution<std::int64_t>(-2, 6)(random);
            items.push_back({weight * scale, price * scale});
            total += weight * scale;
        }
        const std::int64_t capacity =
            std::uniform_int_distribution<std::int64_t>(-scale, total + scale)(random);
        const auto actual = highestPrice(items, capacity, never);
        ASSERT_TRUE(actual.has_value());
        ASSERT_EQ(*actual, bruteForce(items, capacity)) << "round " << round;
    }
}

// Whether a target is reachable, for the whole problem and for every suffix of its items,
// against every subset: targets just below, at and above the highest price, and 0 or below;
// and the selection named as reaching it.
TEST(Reaches, MatchesEverySubsetOnSmallProblems) {
    std::mt19937_64 random(8);
    int witnesses = 0;
    for (int round = 0; round < 1500; ++round) {
        const int n = std::uniform_int_distribution(0, 11)(random);
        std::vector<IntegerItem> items;
        std::int64_t total = 0;
        for (int i = 0; i < n; ++i) {
            const std::int64_t weight = std::uniform_int_distribution<std::int64_t>(1, 9)(random);
            const std::int64_t price =
                round % 3 == 0 ? weight + 3
                               : std::uniform_int_distribution<std::int64_t>(-2, 6)(random);
            items.push_back({weight, price});
            total += weight;
        }
        const std::int64_t capacity =
            std::uniform_int_distribution<std::int64_t>(-1, total + 1)(random);
        SuffixSearch suffixes(items);
        for (std::size_t from = 0; from <= items.size(); ++from) {
            const std::vector<IntegerItem> rest(items.begin() + long(from), items.end());
            const std::int64_t best = bruteForce(rest, capacity);
            for (const std::int64_t target : {best - 1, best, best + 1, std::int64_t{0}, -3L}) {
                const bool expected = best >= target;
                std::vector<std::size_t> witness{99};
                ASSERT_EQ(suffixes.reaches(from, capacity, target, never, 1 << 18, &witness),
                          expected)
                    << "round " << round << ", from " << from << ", target " << target;
                // A witness, where the search gives one, is a selection that reaches the target.
                if (!expected || witness.empty())
                    continue;
                std::int64_t weight = 0;
                std::int64_t price = 0;
                for (std::size_t k = 0; k < witness.size(); ++k) {
                    ASSERT_GE(witness[k], from);
                    ASSERT_LT(witness[k], items.size());
                    if (k > 0) {
                        ASSERT_LT(witness[k - 1], witness[k]);
                    }
                    weight += items[witness[k]].Weight;
                    price += items[witness[k]].Price;
                }
                ASSERT_LE(weight, capacity);
                ASSERT_GE(price, target);
                ++witnesses;
            }
        }
    }
    // Most positive answers name their selection.
    EXPECT_GT(witnesses, 1000);
}

// Larger problems of the standard classes against the dynamic program of the search.
TEST(HighestPrice, MatchesTheDynamicProgramOnGeneratedClasses) {
    std::mt19937 random(11);
    for (const Kind kind : {Kind::Uncorrelated, Kind::Weak, Kind::Strong, Kind::SubsetSum}) {
        for (const int n : {50, 200, 400}) {
            std::vector<IntegerItem> items;
            std::vector<TItem> asDoubles;
            std::int64_t total = 0;
            for (int i = 0; i < n; ++i) {
                const auto [w, p] = drawItem(kind, 1000, random);
                items.push_back({w, p});
                asDoubles.push_back({double(w), double(p)});
                total += w;
            }
            const SearchResult table =
                SolveWith(SearchMethod::DynamicProgramming, asDoubles, double(total / 2), never);
            EXPECT_EQ(highestPrice(items, total / 2, never), std::int64_t(table.BestPrice))
                << kindName(kind) << ", n " << n;
        }
    }
}

TEST(HighestPrice, GivesUpWhenStoppedOrTooLarge) {
    std::vector<IntegerItem> items;
    std::int64_t total = 0;
    for (std::int64_t w = 1000; w < 1200; w += 3) {
        items.push_back({w, w + 100});
        total += w;
    }
    const std::atomic<bool> stopped{true};
    EXPECT_FALSE(highestPrice(items, total / 2, stopped).has_value());
    EXPECT_FALSE(highestPrice(items, total / 2, never, 4).has_value());
    // Past the states it may merge in all, with room for as many at once as it likes.
    constexpr std::size_t manyStates = std::size_t{1} << 18;
    EXPECT_FALSE(highestPrice(items, total / 2, never, manyStates, 10).has_value());
    EXPECT_EQ(highestPrice(items, total / 2, never, manyStates, std::uint64_t{1} << 30),
              highestPrice(items, total / 2, never));
    EXPECT_TRUE(highestPrice(items, total / 2, never).has_value());
}

// The bound that counts how many items fit holds for every subset, also when stopped at once,
// and where only one item fits it is that item's price, well below the linear relaxation.
TEST(CardinalityBound, BoundsEverySubsetAndCountsTheItemsThatFit) {
    std::mt19937_64 random(9);
    const std::atomic<bool> stopped{true};
    for (int round = 0; round < 1000; ++round) {
        const int n = std::uniform_int_distribution(0, 10)(random);
        std::vector<IntegerItem> items;
        std::int64_t total = 0;
        for (int i = 0; i < n; ++i) {
            const std::int64_t weight = std::uniform_int_distribution<std::int64_t>(1, 9)(random);
            const std::int64_t price = std::uniform_int_distribution<std::int64_t>(-2, 9)(random);
            items.push_back({weight, price});
            total += weight;
        }
        const std::int64_t capacity =
            std::uniform_int_distribution<std::int64_t>(0, total + 1)(random);
        const std::int64_t best = bruteForce(items, capacity);
        ASSERT_GE(cardinalityBound(items, capacity, never), best) << "round " << round;
        ASSERT_GE(cardinalityBound(items, capacity, stopped), best) << "round " << round;
    }
    const std::vector<IntegerItem> oneFits{{6, 10}, {6, 10}, {6, 10}};
    EXPECT_EQ(cardinalityBound(oneFits, 10, never), 10);
}

} // namespace
