#include "search/expanding_core.h"

#include "enumerator.h"
#include "exact_choice.h"
#include "hard_classes.h"
#include "problem_classes.h"
#include "search/solve.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace {

using search::byDecreasingPricePerWeight;
using search::expandingCore;
using search::ExpandingCoreLimits;
using search::ExpandingCoreResult;
using search::firstOfTheHighest;
using search::greaterSelection;
using search::IntegerItem;
using search::TargetUse;
using Outcome = ExpandingCoreResult::Outcome;

struct Problem {
    std::vector<IntegerItem> items;
    std::int64_t capacity = 0;
};

// The highest price by a table over every room from 0 to the capacity.
std::int64_t tablePrice(const Problem& problem) {
    std::vector<std::int64_t> best(static_cast<std::size_t>(problem.capacity) + 1, 0);
    for (const auto& item : problem.items)
        for (std::int64_t room = problem.capacity; room >= item.Weight && item.Price > 0; --room)
            best[std::size_t(room)] = std::max(best[std::size_t(room)],
                                               best[std::size_t(room - item.Weight)] + item.Price);
    return best.back();
}

// The selection fits and reaches the price the search reports.
void expectWitness(const Problem& problem, const ExpandingCoreResult& result) {
    ASSERT_EQ(result.chosen.size(), problem.items.size());
    std::int64_t weight = 0;
    std::int64_t price = 0;
    for (std::size_t i = 0; i < problem.items.size(); ++i) {
        if (result.chosen[i]) {
            weight += problem.items[i].Weight;
            price += problem.items[i].Price;
        }
    }
    EXPECT_LE(weight, problem.capacity);
    EXPECT_EQ(price, result.price);
}

Problem fromPairs(const HardProblem& hard) {
    Problem problem{{}, hard.capacity};
    for (const auto& [w, p] : hard.items)
        problem.items.push_back({w, p});
    return problem;
}

// Groups of items whose weights lie near capacity / groups and whose prices follow the weights
// closely, as in the published hard instances of 2022: nearly every price per weight is the same.
Problem groupsProblem(int n, std::mt19937& random) {
    const auto uniform = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    const std::int64_t capacity = uniform(2000, 20000);
    const int groups = int(uniform(2, 6));
    Problem problem{{}, capacity};
    for (int i = 0; i < n; ++i) {
        const std::int64_t base = capacity / groups + uniform(-capacity / 50, capacity / 50);
        const std::int64_t weight = std::max<std::int64_t>(1, base + uniform(-3, 3));
        problem.items.push_back({weight, std::max<std::int64_t>(1, weight + uniform(-2, 2))});
    }
    return problem;
}

// A small problem of a family: n items, coefficients up to range, the capacity at a random
// share of the total weight.
using Draw = std::function<Problem(int n, std::int64_t range, std::mt19937&)>;

struct Family {
    std::string name;
    Draw draw;
};

std::vector<Family> families() {
    std::vector<Family> list;
    for (const Kind kind : {Kind::Uncorrelated, Kind::Weak, Kind::Strong, Kind::Inverse,
                            Kind::Almost, Kind::SubsetSum, Kind::EvenSubsetSum}) {
        list.push_back({kindName(kind), [kind](int n, std::int64_t range, std::mt19937& random) {
                            Problem problem;
                            std::int64_t total = 0;
                            for (int i = 0; i < n; ++i) {
                                const auto [w, p] = drawItem(kind, range, random);
                                problem.items.push_back({w, p});
                                total += w;
                            }
                            problem.capacity =
                                std::uniform_int_distribution<std::int64_t>(0, total)(random);
                            return problem;
                        }});
    }
    for (const HardKind kind : hardKinds) {
        list.push_back(
            {hardKindName(kind), [kind](int n, std::int64_t range, std::mt19937& random) {
                 const int percent = std::uniform_int_distribution(5, 95)(random);
                 // The similar weights' coefficients are fixed and large: few items.
                 const int count = kind == HardKind::SimilarWeights ? n / 2 : n;
                 return fromPairs(drawHardProblem(kind, count, range, percent, unsigned(random())));
             }});
    }
    list.push_back({"groups", [](int n, std::int64_t, std::mt19937& random) {
                        return groupsProblem(n, random);
                    }});
    return list;
}

class ExpandingCoreFamily : public ::testing::TestWithParam<Family> {};

const std::atomic<bool> never{false};

// The highest price against the table on small problems of the family, with the default limits
// and with the change records cleaned up after every step of the core, the bound that counts
// items and the pairing with items outside the core from the start; and whether a target is
// reached.
TEST_P(ExpandingCoreFamily, FindsTheHighestPriceAndASelectionReachingIt) {
    std::mt19937 random(11);
    ExpandingCoreLimits tight;
    tight.firstCleanUp = 1;
    tight.cardinalityStates = 0;
    tight.pairingStates = 0;
    for (int round = 0; round < 120; ++round) {
        const int n = std::uniform_int_distribution(1, 40)(random);
        const std::int64_t range = round % 3 == 0 ? 30 : round % 3 == 1 ? 300 : 1000;
        const Problem problem = GetParam().draw(n, range, random);
        const std::int64_t expected = tablePrice(problem);
        for (const auto& limits : {ExpandingCoreLimits{}, tight}) {
            const auto result = expandingCore(problem.items, problem.capacity, never, limits);
            ASSERT_EQ(result.outcome, Outcome::Proven) << "round " << round;
            ASSERT_EQ(result.price, expected) << "round " << round;
            expectWitness(problem, result);
        }
        // Asked for a target: the highest price is reached, one above it is not.
        for (const std::int64_t target : {expected, expected + 1}) {
            const auto result =
                expandingCore(problem.items, problem.capacity, never, tight, target);
            ASSERT_EQ(result.outcome, Outcome::Proven) << "round " << round;
            ASSERT_EQ(result.price >= target, target == expected) << "round " << round;
            EXPECT_LE(result.price, expected);
            expectWitness(problem, result);
        }
    }
}

// Questions about the items after one, as the decision in item order asks them: the items from
// an index on, sorted once for all the questions, against the table over those items alone.
TEST_P(ExpandingCoreFamily, AnswersForTheItemsAfterOne) {
    std::mt19937 random(17);
    ExpandingCoreLimits tight;
    tight.cardinalityStates = 0;
    tight.pairingStates = 0;
    for (int round = 0; round < 40; ++round) {
        const Problem problem = GetParam().draw(30, round % 2 ? 30 : 1000, random);
        const auto byRatio = byDecreasingPricePerWeight(problem.items);
        for (std::size_t from = 0; from <= problem.items.size(); from += 7) {
            Problem rest{{problem.items.begin() + std::ptrdiff_t(from), problem.items.end()},
                         problem.capacity};
            const std::int64_t expected = tablePrice(rest);
            for (const std::int64_t target : {expected, expected + 1}) {
                const auto result = expandingCore(problem.items, byRatio, from, problem.capacity,
                                                  never, tight, target, TargetUse::FirstReaching);
                ASSERT_EQ(result.outcome, Outcome::Proven) << "round " << round;
                ASSERT_EQ(result.price >= target, target == expected) << "round " << round;
                expectWitness(problem, result);
                for (std::size_t i = 0; i < from; ++i)
                    ASSERT_EQ(result.chosen[i], 0) << "round " << round;
            }
        }
    }
}

// Every selection of a small problem that fits, as a bit set (item i is bit i), with its price.
std::vector<std::pair<unsigned, std::int64_t>> fittingSelections(const Problem& problem) {
    std::vector<std::pair<unsigned, std::int64_t>> selections;
    const std::size_t n = problem.items.size();
    for (unsigned set = 0; set < (1u << n); ++set) {
        std::int64_t weight = 0;
        std::int64_t price = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (set >> i & 1) {
                weight += problem.items[i].Weight;
                price += problem.items[i].Price;
            }
        }
        if (weight <= problem.capacity)
            selections.push_back({set, price});
    }
    return selections;
}

// Whether selection x comes before y in item order: at the first item where they differ, x
// takes it.
bool before(unsigned x, unsigned y) {
    const unsigned differ = x ^ y;
    return differ != 0 && (x & differ & -differ) != 0;
}

// A problem of a family of up to 12 items, its coefficients up to 20 or 1000 as round is odd
// or even; where round is a multiple of zeroEvery, some prices are 0.
Problem smallProblem(const Draw& draw, int round, int zeroEvery, std::mt19937& random) {
    const int n = std::uniform_int_distribution(1, 12)(random);
    Problem problem = draw(n, round % 2 ? 20 : 1000, random);
    if (round % zeroEvery == 0)
        for (auto& item : problem.items)
            if (random() % 4 == 0)
                item.Price = 0;
    return problem;
}

// The highest price of the selections, and those that reach it.
std::pair<std::int64_t, std::vector<unsigned>>
highestOf(const std::vector<std::pair<unsigned, std::int64_t>>& selections) {
    std::int64_t highest = 0;
    for (const auto& selection : selections)
        highest = std::max(highest, selection.second);
    std::vector<unsigned> optimal;
    for (const auto& [set, price] : selections)
        if (price == highest)
            optimal.push_back(set);
    return {highest, optimal};
}

// The resumable search run with one more merged state each time, until it does not give up.
ExpandingCoreResult resumedToTheEnd(const Problem& problem, const ExpandingCoreLimits& limits) {
    search::ResumableCore resumed(problem.items, problem.capacity, never, limits);
    for (std::uint64_t work = 1;; ++work) {
        ExpandingCoreResult result = resumed.run(work);
        if (result.outcome != Outcome::OverBudget)
            return result;
    }
}

std::vector<char> flagsOf(unsigned set, std::size_t n) {
    std::vector<char> flags(n);
    for (std::size_t i = 0; i < n; ++i)
        flags[i] = set >> i & 1;
    return flags;
}

// Comparisons with a selection of the highest price, against every selection of small problems
// (some prices 0): each finds the selection of the highest price that first differs from the
// reference by taking an item, at the earliest such item, or none; repeated from the next item
// with the selection found, as the decision in order repeats them, they reach the first
// selection of the highest price in item order. With the default limits, and with the records
// cleaned up after every step and the bound that counts items from the start. A highest price
// given one too low ends the search with a selection above it. Not given the highest price,
// from any fitting selection, one search proves it and finds the first of its selections.
TEST_P(ExpandingCoreFamily, ComparisonsFindTheFirstSelectionOfTheHighestPrice) {
    std::mt19937 random(41);
    ExpandingCoreLimits tight;
    tight.firstCleanUp = 1;
    tight.cardinalityStates = 0;
    for (int round = 0; round < 60; ++round) {
        const Problem problem = smallProblem(GetParam().draw, round, 3, random);
        const std::size_t size = problem.items.size();
        const auto selections = fittingSelections(problem);
        const auto [highest, optimal] = highestOf(selections);
        unsigned first = optimal.front();
        for (const unsigned set : optimal)
            if (before(set, first))
                first = set;
        const auto byRatio = byDecreasingPricePerWeight(problem.items);
        const unsigned start = optimal[random() % optimal.size()];
        const ExpandingCoreLimits& limits = round % 2 ? tight : ExpandingCoreLimits{};
        // The first comparison: the earliest item where a selection of the highest price takes
        // what the reference leaves, and the first selection agrees with it up to there.
        const auto once = greaterSelection(problem.items, byRatio, 0, problem.capacity, never,
                                           limits, highest, flagsOf(start, size));
        ASSERT_EQ(once.outcome, Outcome::Proven) << "round " << round;
        ASSERT_EQ(once.price, highest) << "round " << round;
        expectWitness(problem, once);
        unsigned found = 0;
        for (std::size_t i = 0; i < size; ++i)
            found |= unsigned(once.chosen[i] != 0) << i;
        if (start == first) {
            ASSERT_EQ(found, start) << "round " << round;
        } else {
            const unsigned differ = first ^ start;
            const unsigned upTo = (differ & -differ) * 2 - 1;
            ASSERT_EQ(found & upTo, first & upTo) << "round " << round;
        }
        // Repeated from the item after the first difference, with the room and price left.
        std::vector<char> reference = flagsOf(start, size);
        std::int64_t room = problem.capacity;
        std::int64_t needed = highest;
        for (std::size_t from = 0; from < size;) {
            const auto next = greaterSelection(problem.items, byRatio, from, room, never, limits,
                                               needed, reference);
            ASSERT_EQ(next.outcome, Outcome::Proven) << "round " << round;
            ASSERT_EQ(next.price, needed) << "round " << round;
            std::size_t differs = from;
            while (differs < size && next.chosen[differs] == reference[differs])
                ++differs;
            if (differs == size)
                break;
            ASSERT_TRUE(next.chosen[differs]) << "round " << round;
            for (std::size_t k = from; k < size; ++k) {
                reference[k] = next.chosen[k];
                if (k <= differs && reference[k]) {
                    room -= problem.items[k].Weight;
                    needed -= problem.items[k].Price;
                }
            }
            from = differs + 1;
        }
        ASSERT_EQ(reference, flagsOf(first, size)) << "round " << round;
        if (highest > 0) {
            const auto above = greaterSelection(problem.items, byRatio, 0, problem.capacity, never,
                                                limits, highest - 1, flagsOf(0, size));
            EXPECT_EQ(above.price, highest) << "round " << round;
            expectWitness(problem, above);
        }
        const auto& [lower, lowerPrice] = selections[random() % selections.size()];
        const auto proven = firstOfTheHighest(problem.items, byRatio, problem.capacity, never,
                                              limits, lowerPrice, flagsOf(lower, size));
        ASSERT_EQ(proven.outcome, Outcome::Proven) << "round " << round;
        ASSERT_EQ(proven.price, highest) << "round " << round;
        ASSERT_EQ(proven.chosen, flagsOf(first, size)) << "round " << round;
    }
}

// Counting ties, against every selection of small problems (some prices 0, which make ties):
// where the search says one selection alone reaches the highest price, it is so, and it is
// that selection; with the default limits, it says so where it is so in some of them (also where
// it saw two selections of a lower best price first and counted again for a better one). With
// the records cleaned up after every step, the bound that counts items and the pairing from the
// start, and the sample that stops counting from the start; and resumed after every step.
TEST_P(ExpandingCoreFamily, TellsWhereOneSelectionAloneReachesTheHighestPrice) {
    std::mt19937 random(43);
    ExpandingCoreLimits counting;
    counting.countTies = true;
    ExpandingCoreLimits tight = counting;
    tight.firstCleanUp = 1;
    tight.cardinalityStates = 0;
    tight.pairingStates = 0;
    tight.tieSampleStates = 0;
    int alone = 0;
    int claimed = 0;
    for (int round = 0; round < 90; ++round) {
        const Problem problem = smallProblem(GetParam().draw, round, 5, random);
        const auto optima = highestOf(fittingSelections(problem));
        const std::int64_t highest = optima.first;
        const std::vector<unsigned>& optimal = optima.second;
        const std::size_t size = problem.items.size();
        const auto check = [&](const ExpandingCoreResult& result, bool counted) {
            ASSERT_EQ(result.outcome, Outcome::Proven) << "round " << round;
            ASSERT_EQ(result.price, highest) << "round " << round;
            expectWitness(problem, result);
            if (result.unique) {
                ASSERT_EQ(optimal.size(), 1u) << "round " << round;
                ASSERT_EQ(result.chosen, flagsOf(optimal.front(), size)) << "round " << round;
            }
            if (counted && optimal.size() == 1) {
                ++alone;
                claimed += result.unique;
            }
        };
        const auto limits = round % 3 == 0 ? tight : counting;
        check(expandingCore(problem.items, problem.capacity, never, limits), round % 3 != 0);
        check(resumedToTheEnd(problem, limits), false);
    }
    // States of the same price that dominance drops count as ties where their completions
    // might not fit: a few selections alone are missed, none is claimed wrongly.
    EXPECT_GT(claimed, 0) << alone;
}

// Listing the selections of the highest price, against every selection of small problems (many
// ties where the numbers are small): where the search lists them, they are exactly those that
// reach it, and it lists them where they are at most as many as it may list, unless a price of
// 0 makes more. With two or sixty-four at most; with the records cleaned up after every step, the
// bound that counts items and the pairing from the start; and resumed after every step.
TEST_P(ExpandingCoreFamily, ListsTheSelectionsOfTheHighestPriceWhereFew) {
    std::mt19937 random(47);
    int few = 0;
    int listed = 0;
    for (int round = 0; round < 120; ++round) {
        ExpandingCoreLimits limits;
        limits.countTies = true;
        limits.listTies = round % 4 < 2 ? 2 : 64;
        if (round % 2) {
            limits.firstCleanUp = 1;
            limits.cardinalityStates = 0;
            limits.pairingStates = 0;
        }
        // Resumed, it lists only after a few states, from the start again (the search in one run
        // lists from the start).
        limits.listAfter = round % 3 == 2 ? 5 : 0;
        // Where the list would take a share of the memory, it stops, and the search goes on.
        const bool tight = round % 8 == 5;
        if (tight)
            limits.memoryBudget = 2048;
        const Problem problem = smallProblem(GetParam().draw, round, 7, random);
        // Bound by name, not as a structured binding: the check below captures them.
        const auto optima = highestOf(fittingSelections(problem));
        const std::int64_t highest = optima.first;
        const std::vector<unsigned>& optimal = optima.second;
        const std::size_t size = problem.items.size();
        std::vector<std::vector<char>> all;
        for (const unsigned set : optimal)
            all.push_back(flagsOf(set, size));
        std::sort(all.begin(), all.end());
        const bool zeroFits = std::any_of(
            problem.items.begin(), problem.items.end(), [&](const search::IntegerItem& item) {
                return item.Price == 0 && item.Weight <= problem.capacity;
            });
        const auto check = [&](ExpandingCoreResult result, bool counted) {
            if (tight && result.outcome == Outcome::OverBudget)
                return;
            ASSERT_EQ(result.outcome, Outcome::Proven) << "round " << round;
            ASSERT_EQ(result.price, highest) << "round " << round;
            std::sort(result.selections.begin(), result.selections.end());
            if (!result.selections.empty()) {
                ASSERT_EQ(result.selections, all) << "round " << round;
            }
            if (counted && all.size() <= limits.listTies && !zeroFits && !tight) {
                ++few;
                listed += !result.selections.empty();
            }
        };
        check(expandingCore(problem.items, problem.capacity, never, limits), true);
        if (tight)
            continue; // out of memory, a run gives up again at every work
        check(resumedToTheEnd(problem, limits), false);
    }
    // Not listed: where every item fits (no search), or where states of the same price that
    // dominance dropped count as ties past the limit although their completions do not fit.
    EXPECT_GT(2 * listed, few);
}

// A memory budget or a count of states too small for the states, and a stop before the start:
// the search gives up with a selection that fits, reaches the price it reports and does not beat
// the highest.
TEST_P(ExpandingCoreFamily, GivesUpWithTheBestSelectionSoFar) {
    std::mt19937 random(5);
    ExpandingCoreLimits small;
    small.memoryBudget = 300;
    small.firstCleanUp = 4;
    ExpandingCoreLimits few; // too few states held at once
    few.states = 6;
    const std::atomic<bool> stopped{true};
    int overBudgets[2] = {0, 0}; // each limit makes some runs give up
    for (int round = 0; round < 40; ++round) {
        const Problem problem = GetParam().draw(40, 1000, random);
        const std::int64_t expected = tablePrice(problem);
        for (const int which : {0, 1}) {
            const auto overBudget =
                expandingCore(problem.items, problem.capacity, never, which == 0 ? small : few);
            EXPECT_TRUE(overBudget.outcome == Outcome::Proven ||
                        overBudget.outcome == Outcome::OverBudget);
            EXPECT_LE(overBudget.price, expected);
            overBudgets[which] += overBudget.outcome == Outcome::OverBudget;
            if (overBudget.outcome == Outcome::Proven) {
                EXPECT_EQ(overBudget.price, expected);
            }
            expectWitness(problem, overBudget);
        }
        // A stop seen while the change records are cleaned up, which leaves them of no use, at
        // the first clean-up: once a few records, or a few dozen, are there.
        for (const std::size_t records : {0, 8, 32}) {
            ExpandingCoreLimits limits;
            if (records != 0)
                limits.firstCleanUp = records;
            const auto stop = expandingCore(problem.items, problem.capacity, stopped, limits);
            EXPECT_LE(stop.price, expected);
            expectWitness(problem, stop);
        }
    }
    EXPECT_GT(overBudgets[0], 0);
    EXPECT_GT(overBudgets[1], 0);
}

// Prices that are the weights times mu plus multiples of g: strongly correlated ones (mu 1, g
// the constant), several constants (mu 1, g their divisor), multiples of g (mu 0), and whole
// multiples of the weights plus g (mu 2). No selection's price lies strictly between two
// multiples of g above mu c, so the bound rounded down to one proves the price with little work
// where the weights fill the capacity closely.
TEST(ExpandingCore, RoundsTheBoundToTheCommonDivisor) {
    std::mt19937 random(31);
    const auto uniform = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    const std::function<std::int64_t(std::int64_t)> prices[] = {
        [](std::int64_t w) { return w + 1000; },
        [](std::int64_t w) { return w % 6 == 0 ? w + 3000 : w + 2000; },
        [](std::int64_t w) { return 700 * ((w + 699) / 700); },
        [](std::int64_t w) { return 2 * w + 500; },
    };
    // n items of a pattern and `apart` items of other prices, the capacity a share of the total.
    const auto patterned = [&](const auto& price, int n, std::int64_t range, int apart) {
        Problem problem{{}, 0};
        std::int64_t total = 0;
        for (int i = 0; i < n; ++i) {
            const std::int64_t weight = uniform(1, range);
            problem.items.push_back({weight, price(weight)});
            total += weight;
        }
        for (int odd = 0; odd < apart; ++odd) {
            const std::int64_t weight = uniform(1, range);
            const auto at = problem.items.begin() + uniform(0, n);
            problem.items.insert(at, {weight, uniform(1, 2 * range)});
            total += weight;
        }
        problem.capacity = total * uniform(3, 7) / 10;
        return problem;
    };
    ExpandingCoreLimits small;
    small.work = 8000; // twice the most these take, and below what they take unrounded
    for (const auto& price : prices) {
        for (int round = 0; round < 4; ++round) {
            const Problem problem = patterned(price, 300, 10000, 0);
            const auto result = expandingCore(problem.items, problem.capacity, never, small);
            ASSERT_EQ(result.outcome, Outcome::Proven) << "round " << round;
            EXPECT_EQ(result.price, tablePrice(problem)) << "round " << round;
            expectWitness(problem, result);
        }
    }
    // Up to three items apart from the pattern: the divisor leaves them out, and a price may
    // have the residues of their subsets beyond it. Against the table.
    for (const auto& price : prices) {
        for (int round = 0; round < 12; ++round) {
            const Problem problem = patterned(price, 100, 3000, 1 + round % 3);
            const auto result = expandingCore(problem.items, problem.capacity, never);
            ASSERT_EQ(result.outcome, Outcome::Proven) << "round " << round;
            EXPECT_EQ(result.price, tablePrice(problem)) << "round " << round;
            expectWitness(problem, result);
        }
    }
}

// 10 000 items whose prices follow the weights by a constant, and one item apart from them:
// a few thousand states prove the highest price. Prices above the weights: the divisor leaves
// that item out (without it, this one takes 520 million states; most draws take some 15 000
// either way). Prices below, the item light: the bound that counts items leaves it out, so that
// lambda can take the weights down to the prices (counted, a million states do not prove it).
TEST(ExpandingCore, OneItemApartFromThePatternLeavesTheBoundsSharp) {
    struct Case {
        unsigned seed;
        std::int64_t lightest, heaviest, above; // weights, and price minus weight
        IntegerItem apart;
    };
    const Case cases[] = {{35, 1, 100000, 10000, {3, 2}}, {37, 10001, 110000, -10000, {10, 3}}};
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        Problem problem{{}, 0};
        std::int64_t total = 0;
        for (int i = 0; i < 10000; ++i) {
            const std::int64_t weight =
                std::uniform_int_distribution<std::int64_t>(c.lightest, c.heaviest)(random);
            problem.items.push_back({weight, weight + c.above});
            total += weight;
        }
        problem.items.insert(problem.items.begin() + 5000, c.apart);
        problem.capacity = total / 2;
        ExpandingCoreLimits some;
        some.work = 1'000'000;
        const auto result = expandingCore(problem.items, problem.capacity, never, some);
        EXPECT_EQ(result.outcome, Outcome::Proven) << "prices " << c.above << " above";
        expectWitness(problem, result);
    }
}

// The plain search taken up again each time its work runs out (after 1, 2, 4, ... states
// merged in all) reaches the highest price, on small problems of every family (the work runs out
// between steps) and on one with many states (within a step, which is then taken again).
TEST_P(ExpandingCoreFamily, GoesOnWhereItsWorkRanOut) {
    std::mt19937 random(13);
    for (int round = 0; round < 20; ++round) {
        const Problem problem = GetParam().draw(40, 1000, random);
        search::ResumableCore core(problem.items, problem.capacity, never, {});
        ExpandingCoreResult result;
        for (std::uint64_t work = 1;; work *= 2) {
            result = core.run(work);
            expectWitness(problem, result);
            if (result.outcome != Outcome::OverBudget)
                break;
        }
        EXPECT_EQ(result.outcome, Outcome::Proven) << "round " << round;
        EXPECT_EQ(result.price, tablePrice(problem)) << "round " << round;
    }
}

// Counting ties too: the steps taken again count them as once.
TEST(ExpandingCore, GoesOnWithinAStep) {
    const Problem problem = fromPairs(drawHardProblem(HardKind::Circle, 1000, 100'000, 50, 7));
    ExpandingCoreLimits counting;
    counting.countTies = true;
    const auto once = expandingCore(problem.items, problem.capacity, never, counting);
    ASSERT_EQ(once.outcome, Outcome::Proven);
    EXPECT_TRUE(once.unique);
    search::ResumableCore core(problem.items, problem.capacity, never, counting);
    ExpandingCoreResult result;
    int runs = 0;
    for (std::uint64_t work = 10'000;; work += work / 2 + 5'000, ++runs) {
        result = core.run(work);
        if (result.outcome != Outcome::OverBudget)
            break;
    }
    EXPECT_GT(runs, 10);
    EXPECT_EQ(result.outcome, Outcome::Proven);
    EXPECT_EQ(result.price, once.price);
    EXPECT_EQ(result.unique, once.unique);
    expectWitness(problem, result);
}

// A stop on a problem with many states: the search ends stopped, with a fitting selection.
TEST(ExpandingCore, StopsWithTheBestSelectionSoFar) {
    const Problem problem = fromPairs(drawHardProblem(HardKind::Circle, 2000, 1'000'000, 50, 3));
    const std::atomic<bool> stopped{true};
    const auto result = expandingCore(problem.items, problem.capacity, stopped);
    EXPECT_EQ(result.outcome, Outcome::Stopped);
    EXPECT_GT(result.price, 0);
    expectWitness(problem, result);
}

// A stop at every place where the search looks for one, from the first look to the last, on
// problems with thousands of states: while states are paired with the items outside the core,
// while the change records are cleaned up, within a step; listing ties, asked for a target,
// resumed in small runs that start over listing, and looking for the first selection of the
// highest price. The search ends stopped, with a selection that fits and reaches the price it
// reports.
TEST_P(ExpandingCoreFamily, StopsAtEveryLookWithTheSelectionOfItsPrice) {
    std::mt19937 random(17);
    ExpandingCoreLimits pairing;
    pairing.pairingStates = 0;
    ExpandingCoreLimits listing = pairing;
    listing.countTies = true;
    listing.listTies = 16;
    listing.firstCleanUp = 64;
    ExpandingCoreLimits startingOver = listing;
    startingOver.listAfter = 20'000;
    ExpandingCoreLimits comparing = pairing; // the comparisons are dear where ties are many
    comparing.work = 200'000;
    for (int round = 0; round < 2; ++round) {
        // Each stop runs the search again up to it: where ties make the proof merge more than a
        // million states, fewer items.
        Problem problem;
        ExpandingCoreResult proven;
        for (int n = 150;; n /= 2) {
            problem = GetParam().draw(n, 1'000'000, random);
            proven = expandingCore(problem.items, problem.capacity, never);
            if (proven.work <= 1'000'000 || n < 20)
                break;
        }
        ASSERT_EQ(proven.outcome, Outcome::Proven) << "round " << round;
        const auto byRatio = byDecreasingPricePerWeight(problem.items);
        using Run = std::function<ExpandingCoreResult(const ExpandingCoreLimits&)>;
        const Run highest = [&](const auto& limits) {
            return expandingCore(problem.items, problem.capacity, never, limits);
        };
        const std::pair<ExpandingCoreLimits, Run> runs[] = {
            {pairing, highest},
            {listing, highest},
            {pairing,
             [&](const auto& limits) {
                 return expandingCore(problem.items, problem.capacity, never, limits, proven.price);
             }},
            {startingOver,
             [&](const auto& limits) {
                 search::ResumableCore resumed(problem.items, problem.capacity, never, limits);
                 for (std::uint64_t work = 10'000;; work += work / 2 + 10'000) {
                     ExpandingCoreResult result = resumed.run(work);
                     if (result.outcome != Outcome::OverBudget)
                         return result;
                 }
             }},
            {comparing,
             [&](const auto& limits) {
                 return firstOfTheHighest(problem.items, byRatio, problem.capacity, never, limits,
                                          proven.price, proven.chosen);
             }},
        };
        for (const auto& [base, run] : runs) {
            ExpandingCoreLimits limits = base;
            for (limits.stopAtLook = 1;; ++limits.stopAtLook) {
                const auto result = run(limits);
                if (result.outcome != Outcome::Stopped) {
                    // Past its last look the search has proven the price, or run out of its work.
                    if (result.outcome == Outcome::Proven) {
                        EXPECT_EQ(result.price, proven.price);
                    } else {
                        EXPECT_EQ(result.outcome, Outcome::OverBudget);
                        EXPECT_NE(limits.work, 0u);
                    }
                    break;
                }
                EXPECT_LE(result.price, proven.price);
                expectWitness(problem, result);
                ASSERT_FALSE(HasFailure())
                    << "round " << round << ", stopped at look " << limits.stopAtLook;
            }
        }
    }
}

// Solve with the expanding core proving the highest price first, with the core giving up at
// once (the other proofs take over), and with the item-order search out of nodes and the state
// search giving up at once (the decision in order rests on the core, which compares selections
// of the highest price with the one in hand, or answers every question with all its work, or
// after a quick question that gives up, over the items that the question's own bound that
// counts items leaves open or over all of them, or gives up on every question for the state
// search to answer, or answers questions after comparisons that ran out of work and compares
// again with more, or runs out of work at once or later and leaves the decision to the table),
// and with the core's proof giving up at once for the search that finds the first selection of
// the highest price as it proves it (or gives up, and the proof goes on): the enumeration's
// selection every time.
TEST_P(ExpandingCoreFamily, SolveGivesTheEnumerationsSelection) {
    // The decision in order rests on the core: the item-order search out of nodes, the state
    // search giving up at once.
    const auto onTheCore = [](SearchLimits& limits) {
        limits.decidingStates = 1;
        limits.itemOrderNodes = 1;
    };
    // Every question of the decision in order to the core, with questionWork for a quick one
    // first (0: none).
    const auto questions = [&](SearchLimits& limits, std::uint64_t questionWork) {
        onTheCore(limits);
        limits.comparisonWork = 0;
        limits.tiedNodes = 0;
        limits.questionWork = questionWork;
    };
    // The core proves the highest price, and the comparisons' first turn comes at once.
    const auto comparing = [&](SearchLimits& limits) {
        onTheCore(limits);
        limits.quickStates = 1;
        limits.provingStates = 1;
        limits.tiedNodes = 0;
        limits.comparisonsAfter = 0;
    };
    const std::function<void(SearchLimits&, int round)> variants[] = {
        [](SearchLimits&, int) {},
        // The core giving up at once: the other proofs take over.
        [](SearchLimits& limits, int) { limits.coreWork = 1; },
        [&](SearchLimits& limits, int) { onTheCore(limits); },
        [&](SearchLimits& limits, int) { questions(limits, 0); },
        // Quick questions that give up at once: the questions with all the work decide.
        [&](SearchLimits& limits, int) { questions(limits, 1); },
        // ... with the bound that counts items set up for each at once, or never (the core over
        // all the open items).
        [&](SearchLimits& limits, int) {
            questions(limits, 1);
            limits.statesPerItemBeforeTheBound = 0;
        },
        [&](SearchLimits& limits, int) {
            questions(limits, 1);
            limits.statesPerItemBeforeTheBound.reset();
        },
        // The core giving up at every question too, past that bound or without it: the state
        // search answers.
        [&](SearchLimits& limits, int round) {
            limits.coreWork = 1;
            limits.itemOrderNodes = 1;
            limits.tiedNodes = 0;
            if (round % 2)
                limits.statesPerItemBeforeTheBound = 0;
        },
        // The decision in order out of work at its first question, or within a later one (the
        // core stops just past the work left, and no state search follows), also without quick
        // questions: the table decides.
        [&](SearchLimits& limits, int round) {
            onTheCore(limits);
            limits.tiedNodes = 0;
            limits.decisionWork = std::uint64_t(round) * 13 % 200;
            if (round % 2)
                limits.questionWork = 0;
        },
        // Comparisons with the core's selection decide the items once a question gives up (at
        // once).
        [&](SearchLimits& limits, int) {
            comparing(limits);
            limits.questionWork = 1;
        },
        // Or they run out of work, at the first one or later, and questions decide the items
        // after those they decided until the comparisons' next turn.
        [&](SearchLimits& limits, int round) {
            comparing(limits);
            limits.questionWork = 0;
            limits.comparisonWork = 1 + std::uint64_t(round) * 7 % 100;
        },
        // The proof giving up at once: the first selection found as the price is proven, or
        // where that gives up too (past two states), the proof going on from its best price.
        [&](SearchLimits& limits, int) {
            comparing(limits);
            limits.firstAfter = 1;
        },
        [&](SearchLimits& limits, int) {
            comparing(limits);
            limits.firstAfter = 1;
            limits.firstStates = 2;
        },
    };
    std::mt19937 random(23);
    for (int round = 0; round < 60; ++round) {
        const int n = std::uniform_int_distribution(1, 14)(random);
        const Problem problem = GetParam().draw(n, round % 2 ? 20 : 1000, random);
        std::vector<TItem> items;
        for (const auto& item : problem.items)
            items.push_back({double(item.Weight), double(item.Price)});
        const double capacity = double(problem.capacity);
        const SearchResult expected = Enumerator(items, capacity).run();
        for (std::size_t variant = 0; variant < std::size(variants); ++variant) {
            SearchLimits limits = SearchLimits::defaults(items.size());
            limits.abortOnMismatch = true;
            variants[variant](limits, round);
            const SearchResult actual =
                SolveWith(SearchMethod::Auto, items, capacity, never, limits);
            ASSERT_EQ(actual.Selection, expected.Selection)
                << "round " << round << ", variant " << variant;
            ASSERT_EQ(actual.BestPrice, expected.BestPrice);
        }
    }
}

// Problems of the family too large to enumerate, decided in order by the core's questions (the
// item-order search out of nodes, no comparisons, the state search and the table ruled out):
// with the bound that counts items set up at once for each question that the quick one leaves,
// after the core over all the items, or never; the table's selection every time.
TEST_P(ExpandingCoreFamily, DecidesLargerProblemsAsTheTableDoes) {
    std::mt19937 random(31);
    for (int round = 0; round < 8; ++round) {
        const int n = std::uniform_int_distribution(30, 90)(random);
        const Problem problem = GetParam().draw(n, round % 2 ? 50 : 200, random);
        // The similar weights' tables are too large (their small problems are enumerated above).
        if (std::int64_t(n + 1) * (problem.capacity + 1) > std::int64_t{1} << 22)
            continue;
        std::vector<TItem> items;
        for (const auto& item : problem.items)
            items.push_back({double(item.Weight), double(item.Price)});
        const TBatoh expected = exactChoice(items, long(problem.capacity));
        for (const std::optional<std::uint64_t> perItem :
             {std::optional<std::uint64_t>{0}, SearchLimits{}.statesPerItemBeforeTheBound,
              std::optional<std::uint64_t>{}}) {
            SearchLimits limits = SearchLimits::defaults(items.size());
            limits.abortOnMismatch = true;
            limits.itemOrderNodes = 1;
            limits.decidingStates = 1;
            limits.tableCells = 0;
            limits.tiedNodes = 0;
            limits.comparisonWork = 0;
            limits.questionWork = 1;
            limits.statesPerItemBeforeTheBound = perItem;
            const SearchResult actual =
                SolveWith(SearchMethod::Auto, items, double(problem.capacity), never, limits);
            ASSERT_EQ(actual.Selection, expected)
                << "round " << round << ", n " << n << ", states an item "
                << (perItem ? std::to_string(*perItem) : "none");
        }
    }
}

// Prices past 64 bits: each price of a problem of the family times 2^60 plus up to 2^50 more.
// On small problems, against every selection: the highest price, the selections that reach it
// where the search lists them or says one alone does, and the first of them in item order; on
// larger ones, the price of a table over the capacity in 128 bits. With the default limits, and
// with the records cleaned up after every step, the bound that counts items and the pairing
// with items outside the core from the start.
TEST_P(ExpandingCoreFamily, SearchesPricesPast64Bits) {
    std::mt19937 random(53);
    const auto widened = [&](const Problem& problem) {
        std::vector<search::WideItem> items;
        for (const IntegerItem& item : problem.items)
            items.push_back({item.Weight, item.Price == 0
                                              ? Int128{0}
                                              : (Int128{item.Price} << 60) +
                                                    Int128(random() % (1u << 30)) * (1 << 20)});
        return items;
    };
    for (int round = 0; round < 80; ++round) {
        ExpandingCoreLimits limits;
        if (round % 2) {
            limits.firstCleanUp = 1;
            limits.cardinalityStates = 0;
            limits.pairingStates = 0;
        }
        limits.countTies = true;
        limits.listTies = 64;
        if (round % 4 >= 2) {
            // Larger: the price against a table over every room.
            const int n = std::uniform_int_distribution(40, 120)(random);
            const Problem problem = GetParam().draw(n, 1000, random);
            if (problem.capacity > 300000)
                continue; // the similar weights: too many rooms for a quick table
            const auto items = widened(problem);
            std::vector<Int128> best(std::size_t(problem.capacity) + 1, 0);
            for (const auto& item : items)
                for (std::int64_t room = problem.capacity; room >= item.Weight; --room)
                    best[std::size_t(room)] =
                        std::max(best[std::size_t(room)],
                                 best[std::size_t(room - item.Weight)] + item.Price);
            const auto result = expandingCore(items, problem.capacity, never, limits);
            ASSERT_EQ(result.outcome, Outcome::Proven) << "round " << round;
            ASSERT_TRUE(result.price == best.back()) << "round " << round;
            Int128 weight = 0;
            Int128 price = 0;
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (result.chosen[i]) {
                    weight += items[i].Weight;
                    price += items[i].Price;
                }
            }
            EXPECT_LE(weight, problem.capacity) << "round " << round;
            EXPECT_TRUE(price == result.price) << "round " << round;
            continue;
        }
        const Problem problem = smallProblem(GetParam().draw, round, 3, random);
        const auto items = widened(problem);
        const std::size_t n = items.size();
        // Every fitting selection: the highest price, those that reach it, the first of them.
        Int128 highest = 0;
        std::vector<unsigned> optimal;
        std::vector<unsigned> fitting;
        for (unsigned set = 0; set < (1u << n); ++set) {
            std::int64_t weight = 0;
            Int128 price = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (set >> i & 1) {
                    weight += items[i].Weight;
                    price += items[i].Price;
                }
            }
            if (weight > problem.capacity)
                continue;
            fitting.push_back(set);
            if (price > highest)
                optimal.clear();
            if (price >= highest) {
                highest = price;
                optimal.push_back(set);
            }
        }
        unsigned first = optimal.front();
        for (const unsigned set : optimal)
            if (before(set, first))
                first = set;
        const bool zeroFits =
            std::any_of(items.begin(), items.end(), [&](const search::WideItem& item) {
                return item.Price == 0 && item.Weight <= problem.capacity;
            });
        auto result = expandingCore(items, problem.capacity, never, limits);
        ASSERT_EQ(result.outcome, Outcome::Proven) << "round " << round;
        ASSERT_TRUE(result.price == highest) << "round " << round;
        unsigned chosen = 0;
        for (std::size_t i = 0; i < n; ++i)
            chosen |= unsigned(result.chosen[i] != 0) << i;
        EXPECT_NE(std::find(optimal.begin(), optimal.end(), chosen), optimal.end())
            << "round " << round;
        if (result.unique) {
            EXPECT_EQ(optimal.size(), 1u) << "round " << round;
        }
        if (!result.selections.empty()) {
            std::vector<std::vector<char>> all;
            for (const unsigned set : optimal)
                all.push_back(flagsOf(set, n));
            std::sort(all.begin(), all.end());
            std::sort(result.selections.begin(), result.selections.end());
            EXPECT_EQ(result.selections, all) << "round " << round;
        }
        EXPECT_TRUE(!zeroFits || (!result.unique && result.selections.empty()));
        // From any fitting selection, one search finds the first of the highest price.
        const unsigned start = fitting[random() % fitting.size()];
        Int128 lowest = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (start >> i & 1)
                lowest += items[i].Price;
        const auto found = firstOfTheHighest(
            items, byDecreasingPricePerWeight(items), problem.capacity, never,
            round % 2 ? limits : ExpandingCoreLimits{}, lowest, flagsOf(start, n));
        ASSERT_EQ(found.outcome, Outcome::Proven) << "round " << round;
        ASSERT_TRUE(found.price == highest) << "round " << round;
        EXPECT_EQ(found.chosen, flagsOf(first, n)) << "round " << round;
    }
}

// Past 64 bits the search needs a price times a weight within 128 bits: where the totals take
// more than 120 bits together, it does not apply.
TEST(ExpandingCore, TellsWherePricesPast64BitsAreTooLarge) {
    const std::vector<search::WideItem> items{{1 << 20, Int128{1} << 99}, {1, 1}};
    EXPECT_EQ(expandingCore(items, 1, never, {}).outcome, Outcome::Unsupported);
    const std::vector<search::WideItem> fewer{{1 << 20, Int128{1} << 98}, {1, 1}};
    EXPECT_EQ(expandingCore(fewer, 1, never, {}).outcome, Outcome::Proven);
    // Ordered by price per weight, these would overflow 128 bits (a fuzzer's find).
    const std::int64_t heavy = std::int64_t{1} << 60;
    const std::vector<search::WideItem> huge{{heavy, Int128{1} << 110}, {heavy, Int128{3} << 109}};
    EXPECT_EQ(expandingCore(huge, heavy, never, {}).outcome, Outcome::Unsupported);
    EXPECT_EQ(firstOfTheHighest(huge, {0, 1}, heavy, never, {}, 0, {1, 0}).outcome,
              Outcome::Unsupported);
}

INSTANTIATE_TEST_SUITE_P(Families, ExpandingCoreFamily, ::testing::ValuesIn(families()),
                         [](const auto& info) {
                             std::string name;
                             for (const char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Edge cases: nothing fits, everything fits, prices of 0 and below, weights that are not
// allowed, and totals that need the bound's 128-bit products.
TEST(ExpandingCore, HandlesTheEdges) {
    const auto solve = [](std::vector<IntegerItem> items, std::int64_t capacity) {
        return expandingCore(items, capacity, never);
    };
    EXPECT_EQ(solve({}, 5).price, 0);
    EXPECT_EQ(solve({{3, 4}}, 2).price, 0);
    EXPECT_EQ(solve({{3, 4}, {2, 1}}, 0).price, 0);
    const auto all = solve({{3, 4}, {2, 1}, {1, 1}}, 6);
    EXPECT_EQ(all.price, 6);
    EXPECT_EQ(all.chosen, (std::vector<char>{1, 1, 1}));
    const auto nonPositive = solve({{3, 0}, {2, -5}, {2, 3}}, 10);
    EXPECT_EQ(nonPositive.price, 3);
    EXPECT_EQ(nonPositive.chosen, (std::vector<char>{0, 0, 1}));
    EXPECT_EQ(solve({{0, 4}}, 2).outcome, Outcome::Unsupported);
    EXPECT_EQ(solve({{1, 4}}, -1).outcome, Outcome::Unsupported);
    const std::int64_t big = std::int64_t{1} << 61;
    EXPECT_EQ(solve({{big, big}, {big, big}, {big, big}, {big, big}}, 8).outcome,
              Outcome::Unsupported);
    // Weights near 2^60 with prices near 2^60: products in the bound near 2^120.
    const Problem large{{{big / 2 + 3, big / 2 + 1},
                         {big / 2 - 1, big / 2 - 2},
                         {big / 4 + 5, big / 4 + 7},
                         {big / 4 - 7, big / 4 - 1}},
                        big - 1};
    const auto result = solve(large.items, large.capacity);
    EXPECT_EQ(result.outcome, Outcome::Proven);
    EXPECT_EQ(result.price, (big / 2 - 2) + (big / 4 + 7) + (big / 4 - 1));
    expectWitness(large, result);
    // Prices near 2^60 on weights of a few units: mu times the capacity near 2^60 too.
    const Problem dear{{{1, big / 2}, {2, big / 2 + 2}, {3, big / 2 + 4}, {2, big / 2 + 6}}, 5};
    const auto dearResult = solve(dear.items, dear.capacity);
    EXPECT_EQ(dearResult.outcome, Outcome::Proven);
    EXPECT_EQ(dearResult.price, 3 * (big / 2) + 8);
    expectWitness(dear, dearResult);
}

} // namespace
