#pragma once

#include "problem.h"

#include <atomic>
#include <cstdint>
#include <vector>

// A selection of items: item indices in increasing order.
using TBatoh = std::vector<std::uint16_t>;

// The outcome of a search.
struct SearchResult {
    TBatoh Selection;   // the chosen items; empty when nothing beats a price of 0
    double BestPrice = 0; // total price of Selection, summed in item order
    double Elapsed = 0; // duration of the search in days

    // Position of the last chosen entry (the number of chosen items minus 1), -1 for none.
    int LastIndex() const { return static_cast<int>(Selection.size()) - 1; }
};

// Solves the 0/1 knapsack problem exactly. The result is the one a depth-first enumeration of
// all fitting combinations in increasing index order defines: combinations are checked in
// post-order (every extension before the combination it extends), a combination that exceeds
// the capacity is not extended, and only a strictly higher price replaces the best. Once
// stopRequested is set, the search ends quickly with the best recorded so far.
SearchResult Solve(const std::vector<TItem>& items, double capacity,
                   const std::atomic<bool>& stopRequested);
