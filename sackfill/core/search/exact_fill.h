#pragma once

// Selections of an exact total weight. Where price and weight are equal (subset sum), or tied
// at the break ratio of a bound that counts no items, the bound is met only by selections that
// fill the room exactly. With many items such selections abound, and exchanges find one fast.

#include "search/integer_item.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace search {

// An item out of a selection and another in, which adds gain to its weight.
struct Exchange {
    std::int64_t gain = 0;
    std::size_t out = 0;
    std::size_t in = 0;
};

// Two of the exchanges, apart in both their items, whose gains add up to gap; nothing when
// there are none. Sorts the exchanges by gain.
std::optional<std::pair<Exchange, Exchange>> twoAddingUpTo(std::vector<Exchange>& exchanges,
                                                           std::int64_t gap);

// Items of pool (indices into items, increasing) that weigh exactly target together, in
// increasing order; nothing when the exchanges find none, which proves nothing. It starts from
// the first fit in index order, which is the choice of deciding in order wherever every item
// that fits has a completion, and closes the gap by one exchange (an item out, a heavier one
// in) or by two between items of neighbouring weights. Where that fails, up to four items of
// a pool of at most 512 that fit the target are paired by their sums. Nothing after a stop.
std::optional<std::vector<std::size_t>> exactFill(std::span<const IntegerItem> items,
                                                  std::span<const std::size_t> pool,
                                                  std::int64_t target,
                                                  const std::atomic<bool>& stopRequested);

// Whether some items of pool weigh exactly target together, by the table of the sums up to
// target that they reach, a bit each; nothing where that takes more than about wordBudget
// operations on 64-bit words or a table of over 16 MB, or after a stop.
std::optional<bool> fillsExactly(std::span<const IntegerItem> items,
                                 std::span<const std::size_t> pool, std::int64_t target,
                                 std::uint64_t wordBudget, const std::atomic<bool>& stopRequested);

} // namespace search
