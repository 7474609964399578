#include "reader.h"
#include "search/solve.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace {

// Within the rounding of scaling the prices to whole numbers and back.
bool atMost(double a, double b) {
    return a <= b + 1e-9 * std::fabs(b);
}

// What a finished search has reported: no better price than its result, and a bound, where it
// proved one, no lower than the result (which is the highest price).
TEST(Progress, BoundsTheResult) {
    const std::string files[] = {
        TESTDATA "/../../examples/priklad.txt",
        TESTDATA "/../../examples/realny.txt",
        TESTDATA "/../../examples/dvacetdva.txt",
        TESTDATA "/../../examples/ctyricet.txt",
        TESTDATA "/many-ties.txt",
        KNAPSACK_INSTANCES "/f8_l-d_kp_23_10000.txt",
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const Problem problem = loadProblem(file);
        const std::atomic<bool> never{false};
        SearchProgress progress;
        const SearchResult result = Solve(problem, never, &progress);
        EXPECT_TRUE(atMost(progress.best(), result.BestPrice));
        if (!std::isnan(progress.bound())) {
            EXPECT_TRUE(atMost(result.BestPrice, progress.bound()));
        }
    }
}

// Searches that take minutes report while they run: the branch and bound a price and a bound
// around the price it ends with when stopped; the search over running totals of negative weights
// a price only.
TEST(Progress, ALongSearchReportsWhileItRuns) {
    for (const bool bounded : {true, false}) {
        SCOPED_TRACE(bounded);
        const Problem problem = loadProblem(bounded ? TESTDATA "/hard-real.txt"
                                                    : TESTDATA "/negative-weights-long-search.txt");
        std::atomic<bool> stop{false};
        SearchProgress progress;
        SearchResult result;
        std::thread worker([&] { result = Solve(problem, stop, &progress); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(progress.best() > 0 && (!bounded || std::isfinite(progress.bound()))) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double best = progress.best();
        const double bound = progress.bound();
        stop = true;
        worker.join();
        EXPECT_GT(best, 0);
        EXPECT_EQ(std::isfinite(bound), bounded);
        EXPECT_TRUE(atMost(best, result.BestPrice));
        EXPECT_TRUE(atMost(progress.best(), result.BestPrice));
        if (bounded) {
            EXPECT_TRUE(atMost(result.BestPrice, bound));
        }
    }
}

} // namespace
