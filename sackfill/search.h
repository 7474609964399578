#pragma once

#include "problem.h"

#include <atomic>
#include <cstdint>
#include <vector>

// A selection of items: item indices in increasing order.
using TBatoh = std::vector<std::uint16_t>;

// The outcome of a search.
struct SearchResult {
    TBatoh Selection;     // the chosen items; empty when nothing beats a price of 0
    double BestPrice = 0; // total price of Selection, summed in item order
    double Elapsed = 0;   // duration of the search in days

    // Position of the last chosen entry (the number of chosen items minus 1), -1 for none.
    int LastIndex() const { return static_cast<int>(Selection.size()) - 1; }
};

// Solves the 0/1 knapsack problem exactly. The result is the one a depth-first enumeration of
// all fitting combinations in increasing index order defines: combinations are checked in
// post-order (every extension before the combination it extends), a combination that exceeds
// the capacity is not extended, and only a strictly higher price replaces the best. Once
// stopRequested is set, the search ends quickly with the best recorded so far.
//
// Problems with negative weights or non-finite values are enumerated; all others are solved by
// a branch and bound in the same item order whose bounds are safe for rounded sums. For
// whole-number problems a state search gives the highest price first, and when the branch and
// bound backtracks too long, dynamic programming or deciding the items one by one with the
// state search finishes the job.
SearchResult Solve(const std::vector<TItem>& items, double capacity,
                   const std::atomic<bool>& stopRequested);

// The ways Solve can search; all give the same result where they apply.
enum class SearchMethod {
    Auto,               // what Solve does
    Enumerate,          // every fitting combination: applies to every problem
    BranchAndBound,     // non-negative weights and finite values
    DynamicProgramming, // integer weights and prices, with a table small enough to hold
};

// Solves with the given method, or by enumeration where that method does not apply.
SearchResult SolveWith(SearchMethod method, const std::vector<TItem>& items, double capacity,
                       const std::atomic<bool>& stopRequested);
