#pragma once

// Dynamic programming over the room for problems of whole-number weights and prices: a table of
// a bit per item and unit of room, so it applies where that table is small enough, and costs
// the item count times the room whatever the numbers. It gives the result directly (the
// lexicographically greatest optimal selection), and takes over when the branch and bound
// backtracks too long.

#include "search/solve.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace search {

// The shape of the dynamic program: its room, and whether every sum of prices fits 32 bits.
struct Table {
    std::uint64_t room;
    bool narrow;
};

// The table of the dynamic program, or nothing when it does not apply: integer weights and
// prices with exact sums, and a table within the limits (by default a bit per item and room
// take 64 MiB at most, the two rows eight bytes per room).
std::optional<Table> tableFor(const std::vector<TItem>& items, double capacity,
                              const SearchLimits& limits);

// The lexicographically greatest optimal selection, by the dynamic program over the table's
// room: in 32-bit values when every sum of prices fits them (twice the lanes of 64-bit ones),
// else in 64-bit values. Returns nothing after a stop.
std::optional<SearchResult> dynamicProgramming(const std::vector<TItem>& items, const Table& table,
                                               const std::atomic<bool>& stopRequested);

} // namespace search
