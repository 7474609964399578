#pragma once

// Items that never fit. A selection fits when every prefix of it, in item order, weighs at most
// the capacity; the prefix that ends with an item weighs at least the item plus every negative
// weight before it. Where even that is above the capacity, no selection holds the item (with
// positive weights only: the item alone is heavier than the capacity). Such items leave the
// problem before it is scaled; the comparison is exact, in the weights' own decimals.

#include "search/reduction.h"

namespace search {

// Clears keep[i] for every item i that never fits.
void markItemsThatNeverFit(const ExactNumbers& numbers, std::vector<char>& keep);

} // namespace search
