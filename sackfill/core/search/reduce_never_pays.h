#pragma once

// Items that never pay: a weight of 0 or more and a price below 0. Leaving such an item out of
// a selection that fits keeps every prefix fitting (none weighs more) and raises the price, so
// no selection of the highest price holds one, and among the selections of a price above 0
// they only ever lose. They leave the problem before anything else looks at it.

#include "search/reduction.h"

namespace search {

// Clears keep[i] for every item i that never pays.
void markItemsThatNeverPay(const ExactNumbers& numbers, std::vector<char>& keep);

} // namespace search
