#pragma once

// The highest price of a 0/1 knapsack problem in whole numbers by dynamic programming over a
// core of items that grows around the break item (Pisinger's expanding core): the items sorted
// by price per weight, the greedy selection takes every item before the break item; states
// (weight, price) stand for that selection changed on the core's items, where an item after the
// break may be added and one before it may be removed. The core grows alternately on both sides,
// one item at a time; a state that another state of no more weight and no less price dominates
// is dropped, and so is a state whose upper bound (the rest filled or emptied at the price per
// weight of the next item outside the core) does not beat the best fitting state. When no state
// is left, the best fitting state is the highest price. An item that no better selection changes
// (Dembo and Hammer's bound at the break item) never joins the core. Once the states are many, a
// second bound counts items: no selection holds more items than the lightest that fit, and none
// that beats the best price fewer than the dearest that beat it (the few lightest items, where
// they weigh less than half the fourth lightest, not counted); the limit whose relaxation is
// lower, plus the capacity, combined with a multiplier, bounds the states (Martello, Pisinger and
// Toth's surrogate relaxation of a cardinality constraint). The best price rises as the states
// are paired with one item outside the core each time they have doubled (the same paper).
// Where every price is mu times its weight plus a multiple of some g > 1 (prices a constant
// above the weights, or all multiples of g), no selection's price lies strictly between two
// multiples of g above mu times the capacity: the bounds are rounded down to one. Where all
// but up to three items are so, a price lies at one of the residues of those items' subsets
// beyond such a multiple, and the bounds are rounded down to the nearest of those.
// The same search compares the selections of the highest price with one of them in hand: each
// state also carries how its selection first differs from that one in item order, a number that
// later changes cannot reorder, so a state of no more weight, no less price and no lower such
// rank dominates; states that cannot reach the highest price leave, and of those that reach
// it the one of the highest rank wins. Or it finds the first of those selections in item order,
// as later changes keep which of two selections comes first too: where ranks tie, the second
// difference, then the states' change records tell.
// The search for the highest price can also count the selections that reach the best price:
// the bounds then keep the states that may tie it, and a state that dominance drops for one
// of the same price marks that one as standing for two; past two it stops counting until a
// better price is found (whose selections it counts afresh: the bounds that pruned what only
// tied the lower price cannot have pruned what reaches the higher one, and dominance marks
// the states of the same price all along), and where the states kept only to tie are most of
// them it stops for good. Where it counted one, that selection is the only one of the highest
// price. While they are few, it lists them too: the states that reach the best price, and for
// each state that dominance drops for one of the same price, the one kept, with the step; at the
// end each selection of the highest price is that of a state that reached it, or that of a
// dropped state with the changes made since to the one kept for it, where that still fits.

#include "search/integer_item.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace search {

// A quarter of the machine's memory, at least 1 GiB and at most 4 GiB (2 GiB where the system
// does not tell): what the states of a search may hold without the system ending the program,
// also where a paused search keeps its states while another runs (ResumableCore).
std::size_t defaultMemoryBudget();

struct ExpandingCoreLimits {
    // Bytes the states and their decisions may hold at once; past it the search gives up with
    // the best selection found so far.
    std::size_t memoryBudget = defaultMemoryBudget();
    // Decision records kept before the first clean-up of those no state needs any more (later
    // clean-ups wait for four times as many as the previous one kept). Tests make it tiny.
    std::size_t firstCleanUp = std::size_t{1} << 16;
    // States held before the bound that counts items is set up (no selection holds more items
    // than the lightest ones that fit). Tests make it 0.
    std::size_t cardinalityStates = 2000;
    // States held before states are first paired with items outside the core to raise the
    // best price (again each time they have doubled). Tests make it 0.
    std::size_t pairingStates = 1024;
    // States merged before the search gives up with the best selection so far (0: no limit).
    std::uint64_t work = 0;
    // States held at once before it gives up so (0: no limit).
    std::size_t states = 0;
    // Whether the search for the highest price (no target) also tells whether one selection
    // alone reaches it: it then keeps the states that tie the best price too, until it has seen
    // two selections of that price (and again for a better price).
    bool countTies = false;
    // States held before a sample of them tells whether those kept only to tie the best price
    // are most of them, and ties stop being counted. Tests make it 0.
    std::size_t tieSampleStates = 4096;
    // Counting ties, the most selections of the highest price that the search lists
    // (ExpandingCoreResult::selections); ties are counted up to as many (0 or 1: to two, none
    // listed).
    std::size_t listTies = 0;
    // Where it lists, a resumable search (ResumableCore) lists only where it has not proven the
    // price within listAfter merged states: it then starts over, listing, and neither its work
    // limits nor the work it reports count the search before (0: it lists from the start).
    // Listing costs where ties are many, and pays only where the proof is dear.
    std::uint64_t listAfter = 0;
    // Tests: the search stops at its n-th look at the stop flag as if the flag were set there
    // (0: only the flag stops it), so that a stop is seen at every place where it may come.
    std::uint64_t stopAtLook = 0;
};

// What a target asks: whether a selection reaches it (the search ends at the first one found),
// or the highest price where it reaches the target (no selection below it is looked for).
enum class TargetUse { FirstReaching, HighestFrom };

enum class CoreOutcome {
    Proven,     // price is the highest price
    Stopped,    // the stop flag was set: price is the best found
    OverBudget, // the states outgrew the memory budget: price is the best found
    Unsupported // a weight of 0 or below, a negative capacity, or totals too large
};

// The result of a search whose prices are of type Price.
template <typename Price> struct CoreResult {
    using Outcome = CoreOutcome;
    Outcome outcome = Outcome::Unsupported;
    Price price = 0;
    // A selection that fits and reaches price, one flag per item in the given order.
    std::vector<char> chosen;
    // The most states held at once, for benchmarks.
    std::size_t peakStates = 0;
    // The states merged, the search's work.
    std::uint64_t work = 0;
    // Counting ties (ExpandingCoreLimits::countTies), where the price is proven: chosen is the
    // only selection that reaches it.
    bool unique = false;
    // Counting ties, where the price is proven and at most ExpandingCoreLimits::listTies
    // selections reach it: all of them (chosen among them), one flag per item; else none.
    std::vector<std::vector<char>> selections;
};
using ExpandingCoreResult = CoreResult<std::int64_t>;

// Items need positive weights, the capacity 0 or more, and the total weight and the total of
// the positive prices must fit in 64 bits. Items with a price of 0 or below are never chosen.
// Once stop is set the search returns within a few thousand states.
//
// With a target, the search only asks whether a selection reaches it: it ends at the first one
// found (Proven, price at least target, with that selection), and otherwise proves that none
// exists (Proven, price below target, with the greedy selection).
ExpandingCoreResult expandingCore(const std::vector<IntegerItem>& items, std::int64_t capacity,
                                  const std::atomic<bool>& stop,
                                  const ExpandingCoreLimits& limits = {},
                                  std::optional<std::int64_t> target = std::nullopt);

// The items' indices by decreasing price per weight (ties in index order).
std::vector<std::size_t> byDecreasingPricePerWeight(const std::vector<IntegerItem>& items);

// The same search over the items from index from on, given byRatio, the order above of all the
// items: for many questions about the items after one, without sorting them each time. The
// selection has a flag for every item, 0 before from. With TargetUse::HighestFrom the result
// is the highest price and a selection reaching it where that reaches the target, and otherwise
// (Proven, price below target) the greedy selection.
ExpandingCoreResult expandingCore(const std::vector<IntegerItem>& items,
                                  const std::vector<std::size_t>& byRatio, std::size_t from,
                                  std::int64_t capacity, const std::atomic<bool>& stop,
                                  const ExpandingCoreLimits& limits,
                                  std::optional<std::int64_t> target, TargetUse use);

// The search for the highest price of expandingCore above (no target), taken up again where
// its work ran out: each run searches until the states merged in all pass work (0: no limit),
// or ends, with the result so far; a run after one that gave up at its work goes on from there.
class ResumableCore {
  public:
    ResumableCore(const std::vector<IntegerItem>& items, std::int64_t capacity,
                  const std::atomic<bool>& stop, const ExpandingCoreLimits& limits);
    ~ResumableCore();
    ExpandingCoreResult run(std::uint64_t work);

  private:
    struct Search;
    std::unique_ptr<Search> search_;
};

// Compares the selections of the highest price with one of them, for the tie rule (of those,
// the first in item order: at the first item where two differ, the one that takes it). Of the
// selections of the items from `from` on that fit the capacity and reach highest, their highest
// price, chosen is one that first differs from reference (a flag per item) by taking an item, at
// the earliest such item, or reference itself where none does; price is highest. The first
// selection of all then agrees with chosen up to that item. A selection worth more than highest
// ends the search with it (price above highest: highest was not the highest price).
ExpandingCoreResult greaterSelection(const std::vector<IntegerItem>& items,
                                     const std::vector<std::size_t>& byRatio, std::size_t from,
                                     std::int64_t capacity, const std::atomic<bool>& stop,
                                     const ExpandingCoreLimits& limits, std::int64_t highest,
                                     const std::vector<char>& reference);

// The highest price over all the items and the first of its selections in item order, in one
// search that is not given the highest price: lowest is the price of reference, a selection
// that fits, and a selection worth more raises it as the search goes on. The ranks against
// reference order most states at once, the change records the others. Gives up (OverBudget)
// also where comparing the states of tied prices walks more records than the search merges
// states: proving the price first and comparing after it is then cheaper.
ExpandingCoreResult firstOfTheHighest(const std::vector<IntegerItem>& items,
                                      const std::vector<std::size_t>& byRatio,
                                      std::int64_t capacity, const std::atomic<bool>& stop,
                                      const ExpandingCoreLimits& limits, std::int64_t lowest,
                                      const std::vector<char>& reference);

// The search for the highest price and firstOfTheHighest with prices of up to 128 bits, for
// whole numbers past 64 bits: where the total weight fits in 62 bits and it and the total
// price take at most 120 bits together, so that every product of a price and a weight that
// the bounds compare fits in 128. Unsupported otherwise (the order by price per weight too
// needs those products: byRatio must come from items that the search takes).
CoreResult<Int128> expandingCore(const std::vector<WideItem>& items, std::int64_t capacity,
                                 const std::atomic<bool>& stop, const ExpandingCoreLimits& limits);
std::vector<std::size_t> byDecreasingPricePerWeight(const std::vector<WideItem>& items);
CoreResult<Int128> firstOfTheHighest(const std::vector<WideItem>& items,
                                     const std::vector<std::size_t>& byRatio, std::int64_t capacity,
                                     const std::atomic<bool>& stop,
                                     const ExpandingCoreLimits& limits, Int128 lowest,
                                     const std::vector<char>& reference);

} // namespace search
