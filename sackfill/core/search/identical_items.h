#pragma once

// Items of the same weight and price are interchangeable: a selection is worth as much with any
// k of them as with any other k. So the highest price can be proven on fewer items, one per
// group of identical items and power of two (1, 2, 4, ... items of the group, and the rest),
// whose sums give every count from 0 to the group's size. Of the selections that take k items
// of a group, the one that takes its first k comes first in item order.

#include "search/integer_item.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace search {

struct IdenticalItems {
    // One item per piece: a number of identical items taken together.
    std::vector<IntegerItem> pieces;
    // For each piece, its group and its number of items.
    std::vector<std::pair<std::size_t, std::int64_t>> ofPiece;
    // For each group, its items in index order.
    std::vector<std::vector<std::size_t>> groups;
};

// The pieces of items, where two of them are identical; nothing where none are.
std::optional<IdenticalItems> identicalItems(const std::vector<IntegerItem>& items);

// The selection of the items that takes, of each group, as many as the chosen pieces hold: its
// first ones. One flag per item (n items), from one flag per piece.
std::vector<char> firstOfEachGroup(const IdenticalItems& identical, const std::vector<char>& chosen,
                                   std::size_t n);

} // namespace search
