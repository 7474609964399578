#pragma once

// Reaching an upper bound by exchanging items. On the classes where price and weight are tied
// (price = weight plus or minus a constant), a bound that splits the selections by their
// number of items is met exactly by a great many selections, all of the same number of items
// and weighing exactly the capacity. Finding one is a subset-sum problem of a fixed number of
// items, which exchanges of one and two pairs of items solve quickly where the weights are
// dense. A selection found this way proves the highest price, and exchanges keep proving
// choices while the items are decided in order; where they find nothing, the state search
// takes over. Where price and weight are nearly tied, the bound is close to the highest price,
// and with an item's decision flipped it falls below it for most items: those are fixed.

#include "search/integer_item.h"
#include "search/lagrangian.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace search {

// A bound on the price of every fitting selection, from the linear relaxation with a Lagrangian
// multiplier on the number of items: the selections of at most split - 1 items get prices
// lowered by atMost >= 0 for each item, those of at least split items prices raised by
// atLeast >= 0, and the bound is the higher of the two. Weights must be positive, the totals of
// the weights and of the prices' magnitudes below 2^53 (as in every whole-number problem the
// search takes), and at most 65535 items: then every product it forms fits 128 bits.
class CountSplitBound {
  public:
    static constexpr std::int64_t noFit = INT64_MIN / 4;

    // Chooses the split and the multipliers that give the lowest bound for the whole problem.
    CountSplitBound(std::span<const IntegerItem> items, std::int64_t capacity,
                    const std::atomic<bool>& stopRequested);

    // The bound for the whole problem, rounded down.
    std::int64_t bound() const { return m_bound; }

    // Whether the items from `from` on have a selection that fits room and reaches needed, as
    // completions of a selection of `chosen` items; nothing when this cannot tell. A side of
    // the split whose bound falls below needed holds no such selection. Where a side's bound
    // equals needed exactly, every such selection takes the items above the break ratio,
    // leaves those below it, and has the side's number of items and the room's weight: a
    // depth-first search over the tied items decides it (within nodeBudget nodes); where the
    // side has no multiplier, its number of items is open, and exchanges, then a table of the
    // sums the tied items reach where that is small, decide whether they fill the room exactly.
    // Elsewhere exchanges look for one. A selection found goes to witness (indices
    // increasing); where the table of sums shows that one exists, witness is left empty.
    std::optional<bool> decide(std::size_t from, std::int64_t room, std::int64_t chosen,
                               std::int64_t needed, std::vector<std::size_t>& witness,
                               std::uint64_t nodeBudget,
                               const std::atomic<bool>& stopRequested) const;

    // Which items every fitting selection reaching needed takes (1) or leaves (-1), by the
    // bound of each side with the item's decision flipped; 0 where this does not tell.
    std::vector<std::int8_t> fixedItems(std::int64_t needed) const;

  private:
    // The most items from `from` on that fit together within room: the lightest ones.
    std::int64_t mostItemsFrom(std::size_t from, std::int64_t room) const;

    // The linear relaxation of the items from `from` on with prices moved by -lambda, in the
    // given order (falling moved ratio): the moved price of the items it takes whole, the room
    // they leave, and the item it takes part of (none when the rest fit).
    struct Relaxation {
        Wide whole;
        std::int64_t left;
        const IntegerItem* breaking;
    };
    Relaxation relaxation(const std::vector<std::uint32_t>& order, std::int64_t lambda,
                          std::size_t from, std::int64_t room) const;

    std::span<const IntegerItem> m_items;
    std::int64_t m_capacity;
    std::int64_t m_split = 0;
    std::int64_t m_atMost = 0;
    std::int64_t m_atLeast = 0;
    std::int64_t m_bound = 0;
    std::vector<std::uint32_t> m_lowered; // by decreasing (price - atMost) / weight
    std::vector<std::uint32_t> m_raised;  // by decreasing (price + atLeast) / weight
    std::vector<std::uint32_t> m_lightest;
};

} // namespace search
