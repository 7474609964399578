#pragma once

// The item-order branch and bound, which finds the winning combination of every problem with
// positive finite weights and finite prices. It meets the combinations in the enumeration's
// order, so with the highest price known (from the state search for whole-number problems,
// else from the ratio-order branch and bound) it only has to find the first one reaching that
// price, and a reduction fixes the items whose decision a bound settles. Its nodes can grow
// exponentially with the items; a budget hands such problems to the dynamic program or to
// deciding the items in order (decide_in_order.cpp).

#include "search/count_split.h"
#include "search/integer_item.h"
#include "search/solve.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace search {

template <typename Price> struct CoreResult;
using ExpandingCoreResult = CoreResult<std::int64_t>;

// Branch and bound over the items in index order, "take" before "leave". The bound of a node
// is the linear relaxation over the items not yet decided, which are always the items from
// the node's index on. They are kept in a Fenwick tree ordered by decreasing price per weight,
// so the greedy fill of the relaxation is one descent of the tree.
class BranchAndBound {
  public:
    // Which earlier results the search may build on: with Proofs::None it starts from the
    // greedy selection alone and proves everything itself.
    enum class Proofs { Use, None };

    // Works out the greedy start and, with Proofs::Use, the highest price where a search
    // proves it in time; with useCore, the expanding core is one of those searches.
    BranchAndBound(const std::vector<TItem>& items, double capacity,
                   const std::atomic<bool>& stopRequested, const SearchLimits& limits,
                   Proofs proofs = Proofs::Use, bool useCore = false);

    // Runs the search from the first item; a node budget of 0 means none. Returns whether it
    // finished: false when the budget ran out or a stop was requested. A later run starts
    // afresh from the same reduction, keeping only the best selection recorded so far.
    bool run(std::uint64_t nodeBudget);
    // Whether the highest price of a whole-number problem was proven without the bound that
    // counts items; addCountBound then sets that bound up and fixes the items it decides, for
    // the runs and the decision in order after it (the items where price and weight are tied),
    // and returns whether it fixed more items than before. Only after a run, which fixes the
    // items first.
    bool withoutCountBound() const {
        return !m_countSplit && !m_whole.empty() && m_optimumKnown && m_limits.tiedNodes != 0;
    }
    bool addCountBound();

    // Whether decideInOrder applies: a whole-number problem whose highest price is known.
    bool canDecideInOrder() const { return !m_whole.empty(); }
    // Whether a selection of the highest price is known (one met the bound that counts items,
    // or the expanding core found it): deciding in order then starts with a completion in hand.
    bool knowsAHighestSelection() const { return !m_witness.empty(); }

    // The highest price, when a search has proven it.
    std::optional<double> provenPrice() const {
        if (m_optimumKnown)
            return m_reachable;
        return std::nullopt;
    }

    // Finds the selection that run looks for without its backtracking, for a whole-number
    // problem whose highest price is known and after run has fixed items: decides the items in
    // index order, taking each one that fits when the items after it can still make up the
    // rest of the highest price, which the state search answers. Returns false when the state
    // search gives up, the core has merged more than work states for it, or a stop is
    // requested. Defined in decide_in_order.cpp.
    bool decideInOrder(std::uint64_t work = ~std::uint64_t{0});

    // The result; before the search has finished, the better of the best recorded so far and
    // the greedy start.
    SearchResult result() const {
        if (!m_complete && m_start.BestPrice > m_result.BestPrice)
            return m_start;
        return m_result;
    }

  private:
    // Whether a selection meets the bound that splits the selections by their number of
    // items, which then is the highest price; the bound and the selection are kept for
    // deciding in order.
    bool meetTheCountBound(std::int64_t room);
    // Whether the expanding core proves the highest price; it and the core's selection are
    // kept for deciding in order.
    bool proveByCore(std::int64_t room);
    // Keeps a selection of the highest price that a proof handed over, as the witness and the
    // start.
    void keepWitness(std::vector<char> witness);
    // Keeps the best selection of a core that gave up as the start, where it beats that.
    void keepAsStart(const ExpandingCoreResult& core);
    // Whether the core's selection fits the room and reaches its price; says so where not.
    bool fitsAndReaches(const ExpandingCoreResult& core, std::int64_t room) const;
    // Reports the greedy start and the linear relaxation's bound to the progress display.
    void reportStart(const std::vector<TItem>& items, double capacity) const;
    // The highest price, found by the state search, or with coreWork the expanding core (for
    // that many merged states in all), over the items that the bound on the number of items
    // leaves open; nothing when it gives up (a later call goes on from the step where it did).
    // The core's selection is kept for deciding in order.
    std::optional<std::int64_t> highestPriceBelowTheCountBound(std::int64_t room,
                                                               std::uint64_t coreWork);
    std::vector<char> checkedWitness(const std::vector<std::size_t>& found, std::size_t from,
                                     std::int64_t room, std::int64_t needed) const;

    // The Fenwick tree of the relaxation, and the bounds drawn from it.
    void rebuildTree(std::size_t first);
    std::size_t rebuildInterval() const { return m_n + 16; }
    void changeRaw(std::size_t item, int sign);
    bool reduce();
    void change(std::size_t item, int sign, std::size_t first);
    // The items from item + 1 on are left to decide.
    void descend(std::size_t item) { change(item, -1, item + 1); }
    // The items from item on are left to decide.
    void ascend(std::size_t item) { change(item, 1, item); }
    long double relaxation(long double room) const;
    double safeBound(double weight, double price, std::size_t left, long double forcedWeight,
                     long double forcedPrice) const;
    template <typename Level> bool cannotImprove(const Level& level, std::size_t i) const;

    const std::vector<TItem>& m_items;
    double m_capacity;
    const std::atomic<bool>& m_stop;
    const SearchLimits& m_limits;
    std::size_t m_n;
    std::vector<std::uint32_t> m_byRatio;  // item indices by decreasing price per weight
    std::vector<std::uint32_t> m_position; // an item's 1-based place in m_byRatio
    std::vector<long double> m_treeWeight;
    std::vector<long double> m_treePrice;
    std::vector<char> m_canRaise; // fits on its own and has a price above 0
    std::vector<char> m_inTree;   // the items of m_canRaise that the reduction left open
    std::size_t m_changes = 0;    // changes of the tree since it was last summed afresh
    bool m_integral = false;
    SearchResult m_start;        // the best selection known before the search
    double m_reachable = 0;      // a price that some selection reaches
    bool m_optimumKnown = false; // m_reachable is the highest price
    double m_treeSlack = 0;
    std::vector<IntegerItem> m_whole; // the items, when the highest price is proven for them
    // The bound on the number of items, where it is used, and the step below it where the
    // search for the highest price gave up (where a later one goes on).
    std::optional<CountSplitBound> m_countSplit;
    std::int64_t m_countStep = 1;
    // A selection of the highest price, where a proof hands one over: one that met the bound
    // on the number of items, or the expanding core's (over all items or the open ones).
    std::vector<char> m_witness;
    // The states the expanding core merged to prove the highest price, and the most it held
    // (0: another proof).
    std::uint64_t m_proofWork = 0;
    std::size_t m_proofStates = 0;
    // m_witness is the first selection of the highest price in item order (the core found it
    // as it proved the price, or saw no other selection of that price).
    bool m_witnessIsFirst = false;
    bool m_reduced = false; // m_inTree and the four members below are set, once for all runs
    std::vector<std::int8_t> m_fixed; // 1 taken, -1 left in every selection of the optimum
    std::vector<long double> m_forcedWeightFrom; // exact totals of the taken fixed items
    std::vector<long double> m_forcedPriceFrom;  // from an index on
    std::vector<double> m_lightestFrom; // the lightest item not fixed as left, from an index on
    SearchResult m_result;
    bool m_complete = false;
};

} // namespace search
