#include "enumerator.h"
#include "exact_choice.h"
#include "problem_classes.h"
#include "reader.h"
#include "search/branch_and_bound.h"
#include "search/core_alone.h"
#include "search/expanding_core.h"
#include "search/solve.h"
#include "search/state_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

namespace {

struct Case {
    const char* name;
    std::vector<TItem> items;
    double capacity;
    TBatoh selection;
    double price;
};

const SearchMethod allMethods[] = {SearchMethod::Auto, SearchMethod::Enumerate,
                                   SearchMethod::BranchAndBound, SearchMethod::DynamicProgramming,
                                   SearchMethod::MeetInTheMiddle};

SearchResult solveWith(SearchMethod method, const std::vector<TItem>& items, double capacity) {
    const std::atomic<bool> never{false};
    return SolveWith(method, items, capacity, never);
}

// A selection is valid when its indices increase, every prefix of it fits in exact totals
// (the rule for negative weights; the same as the whole fitting otherwise) and its price is
// its exact total, rounded once.
void expectValid(const std::vector<TItem>& items, double capacity, const SearchResult& r) {
    for (std::size_t k = 1; k < r.Selection.size(); ++k) {
        ASSERT_LT(r.Selection[k - 1], r.Selection[k]);
    }
    const WholeNumbers exact(items, capacity);
    ASSERT_TRUE(exact.fits(r.Selection));
    ASSERT_EQ(exact.price(r.Selection), r.BestPrice);
}

// Runs Solve on another thread and sets its stop flag after the given delay; latencyMs, when
// given, receives the time from the stop request to the search's return.
SearchResult solveStoppedAfter(const std::vector<TItem>& items, double capacity,
                               std::chrono::microseconds delay, double* latencyMs = nullptr) {
    std::atomic<bool> stop{false};
    SearchResult result;
    std::thread worker([&] { result = Solve(items, capacity, stop); });
    std::this_thread::sleep_for(delay);
    const auto stopped = std::chrono::steady_clock::now();
    stop = true;
    worker.join();
    if (latencyMs)
        *latencyMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped)
                .count();
    return result;
}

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
        {"0.1 + 0.2 ties 0.3, item order decides", {{1, 0.1}, {1, 0.2}, {2, 0.3}}, 2, {0, 1}, 0.3},
        {"0.3 ties 0.1 + 0.2, item order decides", {{2, 0.3}, {1, 0.1}, {1, 0.2}}, 2, {0}, 0.3},
        {"0.1 + 0.2 fits 0.3", {{0.1, 1}, {0.2, 1}, {0.3, 1}}, 0.3, {0, 1}, 2},
        {"a negative price counts however small", {{1, -1e-20}, {1, 1e20}}, 2, {1}, 1e20},
        {"twelve weights fill 64.475 exactly (their rounded sum is 64.47500000000001)",
         {{5.123, 1},
          {4.987, 1},
          {6.001, 1},
          {3.333, 1},
          {7.777, 1},
          {2.222, 1},
          {8.888, 1},
          {1.111, 1},
          {9.999, 1},
          {4.444, 1},
          {5.555, 1},
          {5.035, 1}},
         64.475,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         12},
        {"the price is the exact total, rounded once", {{1, 0.1}, {1, 0.7}}, 2, {0, 1}, 0.8},
        {"rounding hides a small price", {{1, 1e20}, {1, 1}}, 1, {0}, 1e20},
        {"equal prices by different selections", {{1, 2}, {1, 2}, {2, 4}}, 2, {0, 1}, 4},
        {"zero-price items fill the room", {{2, 5}, {1, 0}, {3, 0}, {1, 0}}, 4, {0, 1, 3}, 5},
    };
    for (const auto& c : cases) {
        for (const auto method : allMethods) {
            SCOPED_TRACE(testing::Message() << c.name << ", method " << static_cast<int>(method));
            const SearchResult r = solveWith(method, c.items, c.capacity);
            EXPECT_EQ(r.Selection, c.selection);
            EXPECT_EQ(r.BestPrice, c.price);
            EXPECT_EQ(r.LastIndex(), static_cast<int>(c.selection.size()) - 1);
        }
    }
}

TEST(Search, MatchesThePlainEnumerationOnRandomProblems) {
    std::mt19937 random(20261214);
    for (int round = 0; round < 4000; ++round) {
        const int n = std::uniform_int_distribution(1, 12)(random);
        const bool negatives = round % 4 == 0;
        // Whole numbers, or one to three decimals.
        const double scale = std::array{1.0, 10.0, 100.0, 1000.0}[round % 4 == 1 ? 0 : round % 4];
        // The decimal nearest to a sum of decimals, which is what a user writes for it.
        const auto decimal = [&](double v) { return std::round(v * scale) / scale; };
        std::vector<TItem> items;
        double total = 0;
        for (int i = 0; i < n; ++i) {
            const auto pick = [&](int low, int high) {
                return std::uniform_int_distribution(low * int(scale), high * int(scale))(random) /
                       scale;
            };
            double weight = pick(negatives ? -3 : 1, 8);
            if (weight == 0)
                weight = 1;
            // Few distinct prices give many ties and equal ratios.
            const double price =
                round % 3 ? decimal(std::uniform_int_distribution(negatives ? -2 : 0, 5)(random) /
                                    (round % 2 ? 1.0 : 10.0))
                          : pick(negatives ? -2 : 0, 5);
            items.push_back({weight, price});
            total += weight;
        }
        // Sometimes exactly the weight of an item, of two, or of all items.
        double capacity =
            decimal(std::uniform_real_distribution(0.0, std::max(total, 1.0))(random));
        if (round % 5 == 0)
            capacity = items[0].Weight;
        if (round % 6 == 0)
            capacity = decimal(items[0].Weight + items.back().Weight);
        if (round % 7 == 0)
            capacity = decimal(total);

        const SearchResult expected = Enumerator(items, capacity).run();
        for (const auto method : allMethods) {
            const SearchResult actual = solveWith(method, items, capacity);
            ASSERT_EQ(actual.Selection, expected.Selection)
                << "round " << round << ", method " << static_cast<int>(method);
            ASSERT_EQ(actual.BestPrice, expected.BestPrice) << "round " << round;
        }
    }
}

// Problem files whose totals only exact decimals get right; the numbers are taken as written,
// even where a double cannot tell them apart (the fourth file's capacity is just below 0.3).
TEST(Search, FilesAreSolvedInExactDecimals) {
    const struct {
        const char* file;
        TBatoh selection;
        double price;
    } cases[] = {
        {"3 0.3  0.1 1  0.2 1  0.3 1", {0, 1}, 2},
        {"3 2  2 0.3  1 0.1  1 0.2", {0}, 0.3},
        {"2 2  1 0.1  1 0.7", {0, 1}, 0.8},
        {"3 0.29999999999999999  0.1 1  0.2 1  0.3 1", {0}, 1},
        {"2 1  1 1e-400  1 0", {}, 0},
        {"2 3  1 0.000000000000000000001  2 1e20", {0, 1}, 1e20},
        // The first weight reads as the whole double 2^51; exactly, the two weigh over 2^52.
        {"2 4503599627370496  2251799813685248.1 1  2251799813685248 1", {0}, 1},
    };
    const std::atomic<bool> never{false};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::istringstream in(c.file);
        const SearchResult r = Solve(readProblem(in), never);
        EXPECT_EQ(r.Selection, c.selection);
        EXPECT_EQ(r.BestPrice, c.price);
    }
}

// Tiny limits force each fallback of Solve; bit k of a combination sets the k-th entry. Every
// combination must give the result of the plain enumeration, and a result that contradicts a
// proof aborts the test.
constexpr void (*fallbackForcers[])(SearchLimits&) = {
    // The state search gives up when it proves the highest price.
    [](SearchLimits& limits) { limits.provingStates = 1; },
    // The ratio-order search gives up.
    [](SearchLimits& limits) { limits.ratioOrderNodes = 1; },
    // The item-order search runs out of nodes at once.
    [](SearchLimits& limits) { limits.itemOrderNodes = 1; },
    // The dynamic program's table does not apply.
    [](SearchLimits& limits) { limits.tableCells = 0; },
    // The state search gives up when it decides items in order.
    [](SearchLimits& limits) { limits.decidingStates = 1; },
    // The search over the items tied at the bound that counts items gives up at once.
    [](SearchLimits& limits) { limits.tiedNodes = 1; },
    // The state search's first, quick attempt at the highest price gives up, which hands the
    // proof to the bound that counts items and the expanding core.
    [](SearchLimits& limits) { limits.quickStates = 1; },
    // The core's proof over all the items gives up at once for the core over the items that
    // bound leaves open,
    [](SearchLimits& limits) { limits.openItemsAfter = 1; },
    // and that core gives up at once, so the proof goes on.
    [](SearchLimits& limits) { limits.openItemsWork = 1; },
    // Where a quick proof did without that bound, the decision in order gives up at once, so
    // that the bound is set up.
    [](SearchLimits& limits) { limits.countBoundAfter = 0; },
    // Meeting in the middle does not apply: where the table does not either, the branch and
    // bound runs to the end.
    [](SearchLimits& limits) { limits.halvesItems = 0; },
};
constexpr unsigned fallbackCombinations = 1u << std::size(fallbackForcers);

SearchLimits forcedFallbacks(unsigned combination, std::size_t n) {
    SearchLimits limits = SearchLimits::defaults(n);
    limits.abortOnMismatch = true;
    for (std::size_t bit = 0; bit < std::size(fallbackForcers); ++bit)
        if (combination >> bit & 1)
            fallbackForcers[bit](limits);
    return limits;
}

TEST(Search, EveryCombinationOfFallbacksMatchesThePlainEnumeration) {
    std::mt19937 random(160);
    const std::atomic<bool> never{false};
    for (int round = 0; round < 2000; ++round) {
        const int n = std::uniform_int_distribution(1, 14)(random);
        const bool reals = round % 5 == 0;
        // Narrow ranges give ties, equal ratios and selections that fill the capacity exactly.
        const int range = round % 2 ? 4 : 30;
        std::vector<TItem> items;
        double total = 0;
        for (int i = 0; i < n; ++i) {
            const double w = std::uniform_int_distribution(1, range)(random);
            double p = std::uniform_int_distribution(0, range)(random);
            if (round % 3 == 0)
                p = w + range / 4; // strongly correlated
            items.push_back(reals ? TItem{w / 10, p / 10} : TItem{w, p});
            total += items.back().Weight;
        }
        double capacity = round % 4 ? std::floor(total / 2) : total * 0.7;
        // Room for one or two items at a time: most paths end long before the last item.
        if (round % 7 == 0)
            capacity = std::ranges::max(items, {}, &TItem::Weight).Weight * 1.2;
        const SearchResult expected = Enumerator(items, capacity).run();
        for (unsigned combination = 0; combination < fallbackCombinations; ++combination) {
            const SearchResult actual = SolveWith(SearchMethod::Auto, items, capacity, never,
                                                  forcedFallbacks(combination, items.size()));
            ASSERT_EQ(actual.Selection, expected.Selection)
                << "round " << round << ", fallbacks " << combination;
            ASSERT_EQ(actual.BestPrice, expected.BestPrice);
        }
    }
}

// A result that misses the proven highest price is never reported: the search starts again
// without the proof, or, where mismatches abort, ends the program.
SearchLimits tamperedLimits(bool abortOnMismatch) {
    SearchLimits limits = SearchLimits::defaults(4);
    limits.abortOnMismatch = abortOnMismatch;
    limits.tamper = [](SearchResult& r) {
        r.Selection.pop_back();
        r.BestPrice -= 30;
    };
    return limits;
}
const std::vector<TItem> tamperedItems{{5, 10}, {4, 40}, {6, 30}, {3, 9}};

TEST(Search, AResultThatContradictsTheProofIsReplaced) {
    const std::atomic<bool> never{false};
    const SearchResult r =
        SolveWith(SearchMethod::Auto, tamperedItems, 10.5, never, tamperedLimits(false));
    EXPECT_EQ(r.Selection, (TBatoh{1, 2}));
    EXPECT_EQ(r.BestPrice, 70);
}

TEST(SearchDeathTest, AResultThatContradictsTheProofAborts) {
    const std::atomic<bool> never{false};
    EXPECT_DEATH(SolveWith(SearchMethod::Auto, tamperedItems, 10.5, never, tamperedLimits(true)),
                 "proven");
}

// Whole-number problems with coefficients up to 10^7, where the table of the dynamic program
// is far too large and every other rung of the ladder runs: the price must be the one the
// state search proves, with a selection that fits. The file is one that once came out below.
TEST(Search, HardWholeNumberProblemsReachTheProvenPrice) {
    const std::atomic<bool> never{false};
    const auto check = [&](const std::vector<TItem>& items, double capacity) {
        std::vector<search::IntegerItem> whole;
        for (const TItem& item : items)
            whole.push_back({std::int64_t(item.Weight), std::int64_t(item.Price)});
        const auto optimum =
            search::highestPrice(whole, std::int64_t(capacity), never, std::size_t{1} << 24);
        ASSERT_TRUE(optimum.has_value());
        const SearchResult r = Solve(items, capacity, never);
        expectValid(items, capacity, r);
        EXPECT_EQ(r.BestPrice, double(*optimum));
    };
    const Problem regression =
        loadProblem(TESTDATA "/regressions/strongly-correlated-1000-wrong-optimum.txt");
    check(*regression.Items, regression.Capacity);
    EXPECT_EQ(Solve(*regression.Items, regression.Capacity, never).BestPrice, 3250164207.0);

    // Another problem made as that one was (its seed was 4; for most other seeds the state
    // search gives up), and weakly correlated ones.
    const std::pair<unsigned, bool> problems[] = {{22, true}, {5, false}, {6, false}, {7, false}};
    for (const auto& [seed, strongly] : problems) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", strongly " << strongly);
        std::mt19937 random(seed);
        std::uniform_int_distribution<long> coefficient(1, 10'000'000);
        std::uniform_int_distribution<long> noise(-1'000'000, 1'000'000);
        std::vector<TItem> items;
        double total = 0;
        for (int i = 0; i < 1000; ++i) {
            const double w = double(coefficient(random));
            const double p = strongly ? w + 1'000'000 : std::max(1.0, w + double(noise(random)));
            items.push_back({w, p});
            total += w;
        }
        check(items, std::floor(total / 2));
    }
}

// Problems of the standard generated classes (coefficients up to 100, capacity half the total
// weight), integer and with three decimals, where ties and near-ties abound.
TEST(Search, MatchesThePlainEnumerationOnGeneratedClasses) {
    std::mt19937 random(99);
    for (const int n : {20, 22, 24}) {
        for (const Kind kind : {Kind::Uncorrelated, Kind::Weak, Kind::Strong, Kind::SubsetSum}) {
            for (const bool decimals : {false, true}) {
                // Whole numbers, or thousandths: decimals as a user writes them.
                const int unit = decimals ? 1000 : 1;
                std::vector<TItem> items;
                std::int64_t total = 0;
                for (int i = 0; i < n; ++i) {
                    const auto [w, p] = drawItem(kind, 100, random, unit);
                    items.push_back({double(w) / unit, double(p) / unit});
                    total += w;
                }
                const double capacity = double(total / 2) / unit;
                const SearchResult expected = Enumerator(items, capacity).run();
                for (const auto method : allMethods) {
                    const SearchResult actual = solveWith(method, items, capacity);
                    ASSERT_EQ(actual.Selection, expected.Selection)
                        << "n " << n << ", class " << kindName(kind) << ", decimals " << decimals
                        << ", method " << static_cast<int>(method);
                    ASSERT_EQ(actual.BestPrice, expected.BestPrice);
                }
            }
        }
    }
}

// Whole-number problems too large to enumerate where the branch and bound alone gets stuck
// (nearly equal price per weight everywhere), against the dynamic program's choice.
TEST(Search, MatchesTheDynamicProgramOnHardWholeNumberProblems) {
    std::mt19937 random(5);
    for (const bool subsetSum : {false, true}) {
        for (const int n : {300, 1000}) {
            std::vector<TItem> items;
            double total = 0;
            for (int i = 0; i < n; ++i) {
                const double w = std::uniform_int_distribution(1, 1000)(random);
                items.push_back({w, subsetSum ? w : w + 100});
                total += w;
            }
            const double capacity = std::floor(total / 2);
            const SearchResult table = solveWith(SearchMethod::DynamicProgramming, items, capacity);
            for (const auto method : {SearchMethod::Auto, SearchMethod::BranchAndBound}) {
                const SearchResult actual = solveWith(method, items, capacity);
                EXPECT_EQ(actual.Selection, table.Selection)
                    << "n " << n << ", subset sum " << subsetSum << ", method "
                    << static_cast<int>(method);
                EXPECT_EQ(actual.BestPrice, table.BestPrice);
            }
        }
    }
}

// Whole-number problems full of ties whose weights are so large that the dynamic program's
// table does not apply, against the table on the same problem with the weights divided back.
// The file is one where the branch and bound alone backtracks for minutes.
TEST(Search, MatchesTheDynamicProgramWhereItsTableIsTooLarge) {
    const auto check = [](const std::vector<TItem>& items, double capacity) {
        const double scale = 1 << 23;
        std::vector<TItem> heavy;
        for (const TItem& item : items)
            heavy.push_back({item.Weight * scale, item.Price});
        const SearchResult expected = solveWith(SearchMethod::DynamicProgramming, items, capacity);
        const SearchResult actual =
            solveWith(SearchMethod::Auto, heavy, (std::floor(capacity) + 0.5) * scale);
        EXPECT_EQ(actual.Selection, expected.Selection);
        EXPECT_EQ(actual.BestPrice, expected.BestPrice);
    };
    const Problem p = loadProblem(TESTDATA "/many-ties.txt");
    check(*p.Items, p.Capacity);

    std::mt19937 random(17);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int n = std::uniform_int_distribution(150, 400)(random);
        std::vector<TItem> items;
        double total = 0;
        for (int i = 0; i < n; ++i) {
            const double w = std::uniform_int_distribution(1, 3)(random);
            const double p = round % 2
                                 ? std::uniform_int_distribution(0, 3)(random)
                                 : std::max(0.0, w + std::uniform_int_distribution(-1, 1)(random));
            items.push_back({w, p});
            total += w;
        }
        check(items, std::uniform_int_distribution(0, int(total))(random));
    }
}

// Problems of n items of a generated class with coefficients up to range.
std::vector<TItem> generatedItems(Kind kind, int n, long range, std::mt19937& random) {
    std::vector<TItem> items;
    for (int i = 0; i < n; ++i) {
        const auto [w, p] = drawItem(kind, range, random);
        items.push_back({double(w), double(p)});
    }
    return items;
}

// The hard classes too large to enumerate, against that dynamic program, with the search's own
// table ruled out so that the state search, the reduction and the decision in item order do
// the work, and with the item-order search, the ratio-order search and the decision pushed to
// their fallbacks.
TEST(Search, HardClassesGetTheExactChoice) {
    std::mt19937 random(2024);
    const std::atomic<bool> never{false};
    for (const Kind kind :
         {Kind::Strong, Kind::Inverse, Kind::Almost, Kind::SubsetSum, Kind::EvenSubsetSum}) {
        for (const int n : {30, 90}) {
            for (const long range : {100L, 1000L}) {
                const std::vector<TItem> items = generatedItems(kind, n, range, random);
                double total = 0;
                for (const TItem& item : items)
                    total += item.Weight;
                // Half the total weight; odd for the even weights, which then cannot fill it.
                const double capacity = kind == Kind::EvenSubsetSum ? std::floor(total / 4) * 2 + 1
                                                                    : std::floor(total / 2);
                const TBatoh expected = exactChoice(items, long(capacity));
                // Each also where meeting in the middle does not apply (the last forcer).
                for (const unsigned forced : {8u, 12u, 14u, 28u, 9u, 13u, 29u, 45u, 72u, 76u, 92u,
                                              200u, 204u, 456u, 524u}) {
                    for (const unsigned combination : {forced, forced | 1024u}) {
                        const SearchResult actual =
                            SolveWith(SearchMethod::Auto, items, capacity, never,
                                      forcedFallbacks(combination, n));
                        ASSERT_EQ(actual.Selection, expected)
                            << kindName(kind) << ", n " << n << ", range " << range
                            << ", fallbacks " << combination;
                        expectValid(items, capacity, actual);
                    }
                }
            }
        }
    }
}

// Problems of 30 and 40 items with coefficients up to 10^5, where both the table and the halves
// apply and the halves cost less (the table holds some million rooms). With no proof of the
// highest price and the branch and bound out of nodes at once, the halves decide, or without
// them the table; both get the table's choice.
TEST(Search, TheCheaperOfTheTableAndTheHalvesDecides) {
    std::mt19937 random(31);
    const std::atomic<bool> never{false};
    for (const Kind kind : {Kind::Uncorrelated, Kind::Strong, Kind::SubsetSum}) {
        for (const int n : {30, 40}) {
            const std::vector<TItem> items = generatedItems(kind, n, 100000, random);
            double total = 0;
            for (const TItem& item : items)
                total += item.Weight;
            const double capacity = std::floor(total / 2);
            const SearchResult expected =
                solveWith(SearchMethod::DynamicProgramming, items, capacity);
            for (const std::size_t halvesItems : {40, 0}) {
                SearchLimits limits = SearchLimits::defaults(items.size());
                limits.abortOnMismatch = true;
                limits.quickStates = limits.provingStates = 1;
                limits.tiedNodes = 0;
                limits.coreWork = 0;
                limits.ratioOrderNodes = limits.itemOrderNodes = 1;
                limits.halvesItems = halvesItems;
                const SearchResult actual =
                    SolveWith(SearchMethod::Auto, items, capacity, never, limits);
                EXPECT_EQ(actual.Selection, expected.Selection)
                    << kindName(kind) << ", n " << n << ", halves up to " << halvesItems;
                EXPECT_EQ(actual.BestPrice, expected.BestPrice);
            }
        }
    }
}

// Todd's subset sums (in Chvátal, "Hard knapsack problems", 1980): weights 2^(k+n+1) + 2^(k+j) + 1
// for j = 1 .. n with k = floor(log2 n), prices equal to them, half their total as capacity.
// Every subset weighs differently, so one selection alone reaches the highest price, and no bound
// cuts the search short: the branch and bound alone runs for tens of seconds on 30 items, and
// meeting in the middle decides. The highest price is checked against the subset sums of the two
// halves, sorted.
TEST(Search, ToddsSubsetSumsAreDecidedByTheHalves) {
    const std::atomic<bool> never{false};
    for (const int n : {30, 40}) {
        const int k = std::bit_width(unsigned(n)) - 1;
        std::vector<TItem> items;
        std::int64_t total = 0;
        for (int j = 1; j <= n; ++j) {
            const std::int64_t w =
                (std::int64_t{1} << (k + n + 1)) + (std::int64_t{1} << (k + j)) + 1;
            items.push_back({double(w), double(w)});
            total += w;
        }
        const std::int64_t capacity = total / 2;
        const auto sums = [&](int first, int count) {
            std::vector<std::int64_t> all{0};
            for (int j = first; j < first + count; ++j)
                for (std::size_t s = all.size(); s-- > 0;)
                    all.push_back(all[s] + std::int64_t(items[std::size_t(j)].Weight));
            return all;
        };
        const std::vector<std::int64_t> firsts = sums(0, n / 2);
        std::vector<std::int64_t> seconds = sums(n / 2, n - n / 2);
        std::ranges::sort(seconds);
        std::int64_t highest = 0;
        for (const std::int64_t first : firsts) {
            if (first > capacity)
                continue;
            const auto fits = std::ranges::upper_bound(seconds, capacity - first);
            highest = std::max(highest, first + *(fits - 1));
        }
        const SearchResult result = Solve(items, double(capacity), never);
        EXPECT_EQ(result.BestPrice, double(highest)) << n << " items";
        expectValid(items, double(capacity), result);
    }
}

// Hard whole-number problems, where the state search gives up, stopped at random moments: every
// result is a valid selection, and one is always there, since the search starts from a greedy
// one.
TEST(Search, StopsAtRandomMomentsOfAHardWholeNumberSearch) {
    std::mt19937 random(41);
    // Strongly correlated up to 10^5, inverse strongly correlated and subset sum up to 10^7,
    // which take some 30 to 200 ms: the bound that counts items, the searches over the tied
    // items, the exact fills and the decision in order are all under way at some of the moments.
    for (const auto& [kind, range] :
         {std::pair{Kind::Strong, 100000L}, std::pair{Kind::Inverse, 10000000L},
          std::pair{Kind::SubsetSum, 10000000L}}) {
        const std::vector<TItem> items = generatedItems(kind, 1000, range, random);
        double total = 0;
        for (const TItem& item : items)
            total += item.Weight;
        for (int round = 0; round < 12; ++round) {
            const SearchResult result = solveStoppedAfter(
                items, std::floor(total / 2),
                std::chrono::microseconds(std::uniform_int_distribution(0, 60000)(random)));
            expectValid(items, std::floor(total / 2), result);
            EXPECT_FALSE(result.Selection.empty());
        }
    }
}

// Problem files that the fuzzer found the search to get wrong, kept as regression cases.
TEST(Search, FuzzerFindingsMatchThePlainEnumeration) {
    for (const char* name : {"bound-drift.txt"}) {
        SCOPED_TRACE(name);
        const Problem p = loadProblem(std::string(TESTDATA "/fuzz/") + name);
        const SearchResult expected = Enumerator(*p.Items, p.Capacity).run();
        for (const auto method : allMethods) {
            const SearchResult actual = solveWith(method, *p.Items, p.Capacity);
            EXPECT_EQ(actual.Selection, expected.Selection);
            EXPECT_EQ(actual.BestPrice, expected.BestPrice);
        }
    }
}

TEST(Search, PublishedInstancesReachTheirOptima) {
    std::ifstream list(KNAPSACK_INSTANCES "/optima.tsv");
    std::string line;
    int checked = 0;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name;
        double optimum = 0;
        fields >> name >> optimum;
        SCOPED_TRACE(name);
        const Problem p = loadProblem(KNAPSACK_INSTANCES "/" + name + ".txt");
        const std::atomic<bool> never{false};
        const SearchResult r = Solve(*p.Items, p.Capacity, never);
        // The published optima are rounded to four decimals.
        EXPECT_NEAR(r.BestPrice, optimum, 1e-4);
        expectValid(*p.Items, p.Capacity, r);
        // The dynamic program (the enumeration for the real-valued one) picks the same items.
        EXPECT_EQ(r.Selection,
                  solveWith(SearchMethod::DynamicProgramming, *p.Items, p.Capacity).Selection);
        if (name.starts_with("f5_")) {
            EXPECT_EQ(r.Selection, (TBatoh{2, 4, 6, 7, 9, 10, 11, 13, 14}));
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(Search, DeepestCombinationNeedsNoThreadStack) {
    // 65535 light items that all fit: the first combination checked is all of them, 65535
    // levels deep; nothing after it is better, so stopping after a moment reports it.
    const std::vector<TItem> items(65535, TItem{1, 1});
    const SearchResult result = solveStoppedAfter(items, 1e9, std::chrono::milliseconds(100));
    ASSERT_EQ(result.Selection.size(), 65535u);
    EXPECT_EQ(result.Selection.back(), 65534);
    EXPECT_EQ(result.BestPrice, 65535);
}

TEST(Search, StopsAtRandomMomentsYieldValidResults) {
    std::mt19937 random(3);
    // Correlated items with three decimals keep the branch and bound busy for seconds; with
    // weights below 0 as well, the search over running totals; with twelve digits, the same
    // in 128-bit whole numbers.
    std::vector<TItem> negative{{-1, 1}};
    std::vector<TItem> bounded;
    std::vector<TItem> wide;
    int total = 0; // in thousandths
    for (int i = 0; i < 3000; ++i) {
        const int w = std::uniform_int_distribution(1000, 100000)(random);
        const int noise = std::uniform_int_distribution(-10000, 10000)(random);
        negative.push_back({(w - 30000) / 1000.0, (w + noise) / 1000.0});
        bounded.push_back({w / 1000.0, (w + noise) / 1000.0});
        wide.push_back({w / 1000.0 + 1e-13 * noise, (w + noise) / 1000.0});
        total += w;
    }
    const std::pair<const std::vector<TItem>*, double> problems[] = {
        {&negative, total / 4 / 1000.0},
        {&bounded, total / 2 / 1000.0},
        {&wide, total / 2 / 1000.0}};
    double slowestStop = 0;
    for (const auto& [items, capacity] : problems) {
        for (int round = 0; round < 20; ++round) {
            double latency = 0;
            const SearchResult result = solveStoppedAfter(
                *items, capacity,
                std::chrono::microseconds(std::uniform_int_distribution(0, 20000)(random)),
                &latency);
            slowestStop = std::max(slowestStop, latency);
            expectValid(*items, capacity, result);
            EXPECT_GT(result.Elapsed, 0);
            // The branch and bound starts from a greedy selection, so it always has one.
            if (items != &negative) {
                EXPECT_FALSE(result.Selection.empty());
            }
        }
    }
    std::printf("slowest stop: %.3f ms\n", slowestStop);
    // A generous bound, for loaded machines and sanitizer builds: a stop ends the search within
    // moments, never after the search has run its course.
    EXPECT_LT(slowestStop, 1000.0);
}

// Where the expanding core gives up, its best selection is where the searches after it start,
// and what the search reports before it has found better (as after a stop).
TEST(Search, KeepsTheBestSelectionOfAnExpandingCoreThatGivesUp) {
    std::mt19937 random(7);
    const std::vector<TItem> items = generatedItems(Kind::Almost, 1000, 1000000, random);
    std::vector<search::IntegerItem> whole;
    double total = 0;
    for (const TItem& item : items) {
        whole.push_back(
            {static_cast<std::int64_t>(item.Weight), static_cast<std::int64_t>(item.Price)});
        total += item.Weight;
    }
    const double capacity = std::floor(total / 2);
    constexpr std::uint64_t work = 20000;
    const std::atomic<bool> never{false};
    search::ExpandingCoreLimits coreLimits;
    coreLimits.work = work;
    const auto core =
        search::expandingCore(whole, static_cast<std::int64_t>(capacity), never, coreLimits);
    ASSERT_EQ(core.outcome, search::ExpandingCoreResult::Outcome::OverBudget);
    // No other proof, and no search after the core's.
    SearchLimits limits = SearchLimits::defaults(items.size());
    limits.coreWork = work;
    limits.tiedNodes = 0;
    limits.provingStates = limits.quickStates;
    limits.ratioOrderNodes = 1;
    const search::BranchAndBound search(items, capacity, never, limits,
                                        search::BranchAndBound::Proofs::Use, true);
    ASSERT_FALSE(search.provenPrice());
    EXPECT_EQ(search.result().BestPrice, static_cast<double>(core.price));
    expectValid(items, capacity, search.result());
}

TEST(Search, StopBeforeTheStart) {
    const std::atomic<bool> stop{true};
    const std::vector<TItem> items{{1, 5}, {2, 6}};
    // The enumeration has recorded nothing; the other methods report their feasible start.
    const SearchResult enumerated = SolveWith(SearchMethod::Enumerate, items, 10, stop);
    EXPECT_TRUE(enumerated.Selection.empty());
    EXPECT_EQ(enumerated.BestPrice, 0);
    for (const auto method : allMethods)
        expectValid(items, 10, SolveWith(method, items, 10, stop));
}

} // namespace

namespace {

// A decimal of the given significant digits near v, as a user writes it.
double significant(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, v);
    return std::strtod(text, nullptr);
}

struct Shape {
    const char* name;
    // Items and capacity of a small problem of this shape.
    std::function<void(std::mt19937&, std::vector<TItem>&, double&)> make;
};

int draw(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution(low, high)(random);
}

// Puts item at a random place among the items.
void insertAnywhere(std::mt19937& random, std::vector<TItem>& items, TItem item) {
    items.insert(items.begin() + draw(random, 0, static_cast<int>(items.size())), item);
}

// Ordinary whole-number items of weights and prices from 1 to range, capacity half their total.
void ordinary(std::mt19937& random, std::vector<TItem>& items, double& capacity, int range = 30) {
    const int n = draw(random, 5, 11);
    double total = 0;
    for (int i = 0; i < n; ++i) {
        items.push_back({double(draw(random, 1, range)), double(draw(random, 0, range))});
        total += items.back().Weight;
    }
    capacity = std::floor(total / 2);
}

// Five-digit prices beside one of 0.1 + 0.2, which is 0.30000000000000004: 17 decimals, so the
// prices as whole numbers take 22 digits, past 2^62 in all, while the weights of three decimals
// share a factor of 10^14 that takes them back to a few digits.
void longDecimals(std::mt19937& random, std::vector<TItem>& items, double& capacity) {
    const int n = draw(random, 5, 11);
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const double w = draw(random, 1, 10000) / 1000.0;
        items.push_back({w, draw(random, 1, 99999) + draw(random, 0, 999) / 1000.0});
        total += w;
    }
    insertAnywhere(random, items, {draw(random, 1, 100) / 1000.0, 0.1 + 0.2});
    capacity = std::round(total / 2 * 1000) / 1000;
}

// The same past 2^62 with ties: 6 or 14 items alike and room for half of them, so that 20
// selections reach the highest price, which are few enough to list, or thousands; two items of
// other prices per weight are worth one of them together.
void longDecimalTies(std::mt19937& random, std::vector<TItem>& items, double& capacity) {
    const int alike = draw(random, 0, 1) ? 14 : 6;
    for (int i = 0; i < alike; ++i)
        items.push_back({3, 90000.5});
    insertAnywhere(random, items, {2, 60000});
    insertAnywhere(random, items, {1, 30000.5});
    insertAnywhere(random, items, {1, 0.1 + 0.2});
    insertAnywhere(random, items, {double(draw(random, 1, 9)), draw(random, 1, 9) * 30000.0});
    capacity = alike / 2 * 3 + draw(random, 0, 2);
}

const Shape shapes[] = {
    {"twelve significant digits up to 1000",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         const int n = draw(random, 5, 11);
         double total = 0;
         std::uniform_real_distribution<double> value(0.001, 1000);
         for (int i = 0; i < n; ++i) {
             items.push_back({significant(value(random), 12), significant(value(random), 12)});
             total += items.back().Weight;
         }
         capacity = significant(total / 2, 12);
     }},
    {"numbers written as NNe13",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         ordinary(random, items, capacity, 99);
         for (TItem& item : items)
             item = {item.Weight * 1e13, item.Price * 1e13};
         capacity *= 1e13;
     }},
    {"a price of 0.0000001 beside nine-digit whole numbers",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         ordinary(random, items, capacity);
         for (TItem& item : items)
             item = {item.Weight * 12345679, item.Price * 98765431};
         capacity *= 12345679;
         insertAnywhere(random, items, {1, 0.0000001});
     }},
    {"an item of weight 10^16 that never fits",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         ordinary(random, items, capacity);
         insertAnywhere(random, items, {1e16, 5});
     }},
    {"even weights, an odd capacity and one odd item heavier than it",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         ordinary(random, items, capacity);
         for (TItem& item : items)
             item = {2 * item.Weight, 2 * item.Weight};
         capacity = 2 * capacity + 1;
         insertAnywhere(random, items, {capacity + 2, capacity + 2});
     }},
    {"an item that never pays",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         ordinary(random, items, capacity);
         insertAnywhere(random, items, {1, -1});
         insertAnywhere(random, items, {0.5, -1e-9});
     }},
    {"one negative weight of price 0",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         ordinary(random, items, capacity);
         insertAnywhere(random, items, {-1, 0});
     }},
    {"negative weights and prices",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         const int n = draw(random, 4, 12);
         for (int i = 0; i < n; ++i) {
             const int weight = draw(random, -10, 10);
             items.push_back({weight ? double(weight) : 1.0, double(draw(random, -5, 10))});
         }
         capacity = draw(random, -6, 15);
     }},
    {"a negative capacity",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         const int n = draw(random, 4, 12);
         for (int i = 0; i < n; ++i)
             items.push_back({double(draw(random, -4, 6) | 1), double(draw(random, 0, 9))});
         capacity = -draw(random, 1, 4);
     }},
    {"prices a little above the weights, with the digits of a double's rounding",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         // What a spreadsheet writes for w + r: 2767.394 + 0.428 is 2767.8219999999997, so the
         // numbers have 13 decimals and their totals pass 2^53, but not 2^62.
         const int n = draw(random, 5, 11);
         double total = 0;
         for (int i = 0; i < n; ++i) {
             const double w = draw(random, 1, 10000000) / 1000.0;
             items.push_back({w, w + draw(random, 1, 1000) / 1000.0});
             total += w;
         }
         capacity = std::round(total / 2 * 1000) / 1000;
     }},
    {"ties past 2^53: every item twice, numbers times 3 * 10^15",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         const int n = draw(random, 3, 6);
         double total = 0;
         for (int i = 0; i < n; ++i) {
             const TItem item{draw(random, 1, 9) * 3e15, draw(random, 1, 9) * 3e15 + 1};
             insertAnywhere(random, items, item);
             insertAnywhere(random, items, item);
             total += 2 * item.Weight;
         }
         capacity = std::floor(total / 2 / 3e15) * 3e15;
     }},
    {"thousands of ties past 2^53: 14 items alike, room for 7, among others",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         for (int i = 0; i < 14; ++i)
             items.push_back({3e15, 3e15 + 1});
         insertAnywhere(random, items, {draw(random, 1, 9) * 1e15, draw(random, 1, 9) * 1e15});
         capacity = 21e15 + draw(random, 0, 2) * 1e15;
     }},
    {"prices past 2^62 in all, with 17 decimals", longDecimals},
    {"ties past 2^62", longDecimalTies},
    {"many prices of 0",
     [](std::mt19937& random, std::vector<TItem>& items, double& capacity) {
         ordinary(random, items, capacity, 6);
         for (TItem& item : items)
             item.Price = draw(random, 0, 3) < 2 ? 0 : item.Price;
     }},
};

} // namespace

// Shapes of problem that used to fall to the plain enumeration, small enough to enumerate:
// each against it, with each reduction on and off, in the whole numbers of a double where
// they hold them, forced into 128 bits and into whole numbers of any size, and with the
// search over running totals forced to give up to the enumeration.
TEST(Search, ShapesBeyondTheWholeNumbersOfADoubleMatchThePlainEnumeration) {
    std::mt19937 random(23);
    const std::atomic<bool> never{false};
    using Width = SearchLimits::Width;
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 40; ++round) {
            std::vector<TItem> items;
            double capacity = 0;
            shape.make(random, items, capacity);
            const SearchResult expected = Enumerator(items, capacity).run();
            for (unsigned combination = 0; combination < 24; ++combination) {
                SearchLimits limits = SearchLimits::defaults(items.size());
                limits.abortOnMismatch = true;
                limits.dropItemsThatNeverFit = combination & 1;
                limits.dropItemsThatNeverPay = combination & 2;
                limits.runningTotalStates = combination & 4 ? 1 : limits.runningTotalStates;
                limits.width =
                    std::array{Width::Auto, Width::Wide, Width::AnySize}[combination / 8];
                const SearchResult actual =
                    SolveWith(SearchMethod::Auto, items, capacity, never, limits);
                ASSERT_EQ(actual.Selection, expected.Selection)
                    << shape.name << ", round " << round << ", combination " << combination;
                ASSERT_EQ(actual.BestPrice, expected.BestPrice)
                    << shape.name << ", round " << round;
            }
        }
    }
}

// Prices whose whole numbers pass 2^62 in all are decided by the expanding core in 128 bits:
// the enumeration's selection and price.
TEST(Search, PricesPast62BitsAreDecidedByTheCoreIn128Bits) {
    std::mt19937 random(29);
    const std::atomic<bool> never{false};
    for (const auto make : {longDecimals, longDecimalTies}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<TItem> items;
            double capacity = 0;
            make(random, items, capacity);
            const SearchResult expected = Enumerator(items, capacity).run();
            const auto actual = search::coreAlone(exactNumbersOf(items, capacity), never);
            ASSERT_TRUE(actual.has_value()) << "round " << round;
            EXPECT_EQ(actual->Selection, expected.Selection) << "round " << round;
            EXPECT_EQ(actual->BestPrice, expected.BestPrice) << "round " << round;
        }
    }
}

// A capacity below 0 that no item reaches chooses nothing, silently: the self-check takes the
// empty selection as it is, with the reductions on or off (off, the item stays in the search).
TEST(Search, ANegativeCapacityChoosesNothingWithoutAWord) {
    const std::atomic<bool> never{false};
    for (const bool reduce : {true, false}) {
        SearchLimits limits = SearchLimits::defaults(2);
        limits.abortOnMismatch = true;
        limits.dropItemsThatNeverFit = reduce;
        limits.dropItemsThatNeverPay = reduce;
        testing::internal::CaptureStderr();
        const SearchResult r = SolveWith(SearchMethod::Auto, {{1, 1}}, -1, never, limits);
        const SearchResult two =
            SolveWith(SearchMethod::Auto, {{1, 1}, {2, 5}}, -0.5, never, limits);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(r.Selection.empty());
        EXPECT_EQ(r.BestPrice, 0);
        EXPECT_TRUE(two.Selection.empty());
    }
    // A negative weight first makes room below 0.
    const SearchResult r = Solve({{-2, 3}, {1, 1}, {1, 2}}, -1, never);
    EXPECT_EQ(r.Selection, (TBatoh{0, 2}));
    EXPECT_EQ(r.BestPrice, 5);
}
