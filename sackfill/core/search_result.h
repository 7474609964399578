#pragma once

#include <cstdint>
#include <vector>

// A selection of items: item indices in increasing order.
using TBatoh = std::vector<std::uint16_t>;

// The outcome of a search.
struct SearchResult {
    TBatoh Selection;     // the chosen items; empty when nothing beats a price of 0
    double BestPrice = 0; // exact total price of Selection, rounded once
    double Elapsed = 0;   // duration of the search in days

    // Position of the last chosen entry (the number of chosen items minus 1), -1 for none.
    int LastIndex() const { return static_cast<int>(Selection.size()) - 1; }
};
