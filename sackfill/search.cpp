#include "search.h"

#include "decimal.h"
#include "search/common.h"
#include "search/dynamic_programming.h"
#include "search/enumerate.h"
#include "search/ratio_order.h"
#include "search/state_search.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <numeric>
#include <optional>

// Which combination wins. The enumeration checks combinations in post-order and keeps the
// first one of the highest price. Post-order puts a combination after its extensions and,
// where two differ first at some item, the one holding that item first. So the result is,
// among the combinations of the highest price, the one whose 0/1 vector in item order is
// lexicographically greatest. A depth-first search that decides the items in index order,
// trying "take" before "leave", meets combinations in exactly that order; with only strictly
// better prices recorded and only subtrees cut that cannot hold one, it finds the same
// combination. Prices and weights are summed in item order, as the enumeration sums them, so
// the doubles are the same.
//
// The file, in order: the plain enumeration (any problem; the only choice with negative
// weights, where every prefix must fit); a greedy start; the ratio-order branch and bound that
// proves the highest price (for whole-number problems the state search of search/state_search.h
// gives it); the item-order branch and bound that finds the winning combination, or, for
// whole-number problems where it backtracks too long, decides the items in order with the state
// search; the dynamic program for integer problems; the choice between them.

namespace {

using namespace search;

// Branch and bound over the items in index order, "take" before "leave". The bound of a node
// is the linear relaxation over the items not yet decided, which are always the items from
// the node's index on. They are kept in a Fenwick tree ordered by decreasing price per weight,
// so the greedy fill of the relaxation is one descent of the tree.
class BranchAndBound {
  public:
    // Which earlier results the search may build on: with Proofs::None it starts from the
    // greedy selection alone and proves everything itself.
    enum class Proofs { Use, None };

    BranchAndBound(const std::vector<TItem>& items, double capacity,
                   const std::atomic<bool>& stopRequested, const SearchLimits& limits,
                   Proofs proofs = Proofs::Use)
        : m_items(items), m_capacity(capacity), m_stop(stopRequested), m_limits(limits),
          m_n(items.size()) {
        m_byRatio = byDecreasingRatio(items);
        m_start = greedyStart(items, capacity, m_byRatio);
        // On large problems each step below takes milliseconds, mostly in touching fresh
        // memory; a stop skips the rest, and the search reports the greedy start.
        if (stopRequested.load(std::memory_order_relaxed))
            return;
        m_position.assign(m_n, 0);
        for (std::size_t k = 0; k < m_n; ++k)
            m_position[m_byRatio[k]] = static_cast<std::uint32_t>(k + 1);
        m_treeWeight.assign(m_n + 1, 0);
        m_treePrice.assign(m_n + 1, 0);
        m_canRaise.assign(m_n, 0);

        // Only items that fit on their own ever enter a sum of the search.
        double absolutePrices = 0;
        bool integral = true;
        for (std::size_t i = 0; i < m_n; ++i) {
            const TItem& item = items[i];
            if (item.Weight > capacity)
                continue;
            absolutePrices += std::fabs(item.Price);
            integral = integral && isInteger(item.Price);
            // Only an item that adds price can raise the bound.
            m_canRaise[i] = item.Price > 0;
        }
        // Drift of the long double tree: each of at most 2n + 64 changes between rebuilds
        // rounds a node by 2^-64 of its magnitude; a weight off by d moves the fill's price by
        // at most the largest ratio times d.
        long double treePrices = 0;
        long double treeWeights = 0;
        double maxRatio = 0;
        for (std::size_t i = 0; i < m_n; ++i) {
            if (m_canRaise[i]) {
                treePrices += items[i].Price;
                treeWeights += items[i].Weight;
                maxRatio = std::max(maxRatio, items[i].Price / items[i].Weight);
            }
        }
        m_treeSlack = static_cast<double>((2.0L * m_n + 64) * 0x1p-63L *
                                          (treePrices + maxRatio * treeWeights) * 2);
        // Integer prices whose sums stay below 2^53 are summed exactly, so every price is a
        // whole number and a bound can be rounded down.
        m_integral = integral && absolutePrices < 9007199254740992.0;
        if (proofs == Proofs::None || stopRequested.load(std::memory_order_relaxed))
            return;

        // Whole-number problems get their highest price from the state search; the others,
        // and those where it gives up, from the ratio-order search when it finishes in time.
        if (exactInWholeNumbers(items)) {
            m_whole = wholeNumbers(items);
            if (const auto optimum = highestPrice(m_whole, wholeRoom(items, capacity),
                                                  stopRequested, limits.provingStates)) {
                m_reachable = static_cast<double>(*optimum);
                m_optimumKnown = true;
                return;
            }
            m_whole.clear();
        }
        const RatioOrderOutcome first = ratioOrderSearch(items, capacity, m_byRatio, m_integral,
                                                         limits.ratioOrderNodes, stopRequested);
        if (first.best.BestPrice > m_start.BestPrice)
            m_start = first.best;
        m_reachable = m_start.BestPrice;
        m_optimumKnown = first.proven;
    }

    // Runs the search from the first item; a node budget of 0 means none. Returns whether it
    // finished: false when the budget ran out or a stop was requested. A later run starts
    // afresh from the same reduction, keeping only the best selection recorded so far.
    bool run(std::uint64_t nodeBudget) {
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        // With the highest price known, the search only has to find the first selection in
        // item order that reaches it; when nothing beats 0, the answer is no item.
        if (m_optimumKnown && m_reachable <= 0) {
            m_complete = true;
            return true;
        }
        if (!m_reduced && !reduce())
            return false;
        rebuildTree(0);

        struct Level {
            double weight;
            double price;
            std::uint8_t state; // 0 entering, 1 take tried next, 2 leave next, 3 done
        };
        std::vector<Level> levels(m_n + 1);
        std::vector<char> taken(m_n, 0);
        levels[0] = {0, 0, 0};
        std::size_t i = 0;
        std::uint64_t nodes = 0;
        for (;;) {
            Level& level = levels[i];
            if (level.state == 0) {
                if (m_stop.load(std::memory_order_relaxed))
                    return false;
                if (nodeBudget && ++nodes > nodeBudget)
                    return false;
                // A path that cannot add even the lightest item it may still take is complete:
                // it is judged here instead of being walked to the last item. (Where few items
                // fit together, walking every path to the end costs a pass over the items each.)
                if (i == m_n || !(level.weight + m_lightestFrom[i] <= m_capacity)) {
                    if (level.price > m_result.BestPrice) {
                        m_result.BestPrice = level.price;
                        m_result.Selection = indicesOf(taken);
                        m_result.Selection.erase(std::lower_bound(m_result.Selection.begin(),
                                                                  m_result.Selection.end(), i),
                                                 m_result.Selection.end());
                        if (m_optimumKnown && level.price >= m_reachable) {
                            m_complete = true;
                            return true;
                        }
                    }
                    level.state = 3;
                } else if (m_fixed[i] != 0) {
                    level.state = m_fixed[i] > 0 ? 1 : 2;
                } else {
                    level.state = cannotImprove(level, i) ? 3 : 1;
                }
            }
            if (level.state == 1) {
                level.state = m_fixed[i] > 0 ? 3 : 2;
                const double weight = level.weight + m_items[i].Weight;
                if (weight <= m_capacity) {
                    const double price = level.price + m_items[i].Price;
                    taken[i] = 1;
                    descend(i);
                    levels[++i] = {weight, price, 0};
                    continue;
                }
            }
            if (level.state == 2) {
                level.state = 3;
                taken[i] = 0;
                descend(i);
                levels[++i] = {level.weight, level.price, 0};
                continue;
            }
            if (i == 0) {
                m_complete = true;
                return true;
            }
            --i;
            ascend(i);
        }
    }

    // Whether decideInOrder applies: a whole-number problem whose highest price is known.
    bool canDecideInOrder() const { return !m_whole.empty(); }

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
    // search gives up or a stop is requested.
    bool decideInOrder() {
        if (!m_reduced && !reduce())
            return false;
        std::int64_t room = wholeRoom(m_items, m_capacity);
        std::int64_t needed = static_cast<std::int64_t>(m_reachable);
        SuffixSearch suffixes(m_whole);
        // A selection of the items still to decide that fits the room and reaches the needed
        // price, when one is known: the items it holds are taken without asking.
        std::vector<char> witness;
        std::vector<std::size_t> found;
        // The items that could not be taken when their turn came, without those that another
        // of them dominates (no heavier and worth no less), by price; their weights then rise
        // with their prices. An item that one of them dominates cannot be taken either: a
        // completion with it taken, with the items decided since added, would have been one
        // for the dominating item.
        std::map<std::int64_t, std::int64_t> refused;
        const auto dominated = [&](const IntegerItem& item) {
            const auto it = refused.lower_bound(item.Price);
            return it != refused.end() && it->second <= item.Weight;
        };
        TBatoh selection;
        for (std::size_t i = 0; i < m_n; ++i) {
            const IntegerItem& item = m_whole[i];
            const bool inWitness = !witness.empty() && witness[i];
            bool take = item.Weight <= room && m_fixed[i] >= 0;
            if (take && m_fixed[i] == 0 && !inWitness) {
                if (dominated(item)) {
                    take = false;
                } else {
                    const auto rest =
                        suffixes.reaches(i + 1, room - item.Weight, needed - item.Price, m_stop,
                                         m_limits.decidingStates, &found);
                    if (!rest)
                        return false;
                    take = *rest;
                    if (take) {
                        witness =
                            checkedWitness(found, i + 1, room - item.Weight, needed - item.Price);
                    } else {
                        auto it = refused.lower_bound(item.Price);
                        while (it != refused.begin() && std::prev(it)->second >= item.Weight)
                            it = refused.erase(std::prev(it));
                        refused[item.Price] = item.Weight;
                    }
                }
            } else if (take != inWitness) {
                // Decided otherwise than the witness has it: it no longer completes the choice.
                witness.clear();
            }
            if (take) {
                selection.push_back(static_cast<std::uint16_t>(i));
                room -= item.Weight;
                needed -= item.Price;
            }
        }
        m_result = {selection, priceOf(m_items, selection), 0};
        m_complete = true;
        return true;
    }

    // The result; before the search has finished, the better of the best recorded so far and
    // the greedy start.
    SearchResult result() const {
        if (!m_complete && m_start.BestPrice > m_result.BestPrice)
            return m_start;
        return m_result;
    }

  private:
    // The items of found as a mask, when they are all from `from` on, fit the room and reach
    // the needed price; else an empty mask.
    std::vector<char> checkedWitness(const std::vector<std::size_t>& found, std::size_t from,
                                     std::int64_t room, std::int64_t needed) const {
        std::vector<char> mask(m_n, 0);
        for (const std::size_t k : found) {
            if (k < from || k >= m_n || mask[k])
                return {};
            mask[k] = 1;
            room -= m_whole[k].Weight;
            needed -= m_whole[k].Price;
        }
        if (room < 0 || needed > 0)
            return {};
        return mask;
    }

    // The tree over the items that can raise the bound, from index first on, summed afresh.
    void rebuildTree(std::size_t first) {
        std::fill(m_treeWeight.begin(), m_treeWeight.end(), 0.0L);
        std::fill(m_treePrice.begin(), m_treePrice.end(), 0.0L);
        for (std::size_t i = first; i < m_n; ++i) {
            if (m_inTree[i]) {
                m_treeWeight[m_position[i]] = m_items[i].Weight;
                m_treePrice[m_position[i]] = m_items[i].Price;
            }
        }
        for (std::size_t k = 1; k <= m_n; ++k) {
            const std::size_t parent = k + (k & (~k + 1));
            if (parent <= m_n) {
                m_treeWeight[parent] += m_treeWeight[k];
                m_treePrice[parent] += m_treePrice[k];
            }
        }
        m_changes = 0;
    }
    std::size_t rebuildInterval() const { return m_n + 16; }

    // Adds item's weight and price to the tree (sign 1) or takes them out (sign -1).
    void changeRaw(std::size_t item, int sign) {
        const long double w = sign * m_items[item].Weight;
        const long double p = sign * m_items[item].Price;
        for (std::size_t k = m_position[item]; k <= m_n; k += k & (~k + 1)) {
            m_treeWeight[k] += w;
            m_treePrice[k] += p;
        }
    }

    // The reduction, worked out once per problem: with the highest price known, every item
    // that has the same value in all selections of that price is fixed (taking it, or leaving
    // it, bounds every completion below the price), and the totals of the taken fixed items
    // from each index on are kept. The search branches on the other items only; fixed ones
    // are taken or left in passing, so the sums of a path stay the item-order sums. The fixed
    // items leave the tree for good. Returns false, with nothing changed, after a stop.
    bool reduce() {
        std::vector<std::int8_t> fixed(m_n, 0);
        m_inTree = m_canRaise;
        if (m_optimumKnown) {
            const double target = m_reachable;
            rebuildTree(0);
            std::size_t changes = 0;
            for (std::size_t j = 0; j < m_n; ++j) {
                if (j % 1024 == 0 && m_stop.load(std::memory_order_relaxed))
                    return false;
                const TItem& item = m_items[j];
                if (item.Weight > m_capacity) {
                    fixed[j] = -1;
                    continue;
                }
                if (changes > rebuildInterval()) {
                    rebuildTree(0);
                    changes = 0;
                }
                if (m_canRaise[j]) {
                    changeRaw(j, -1);
                    changes += 2;
                }
                const double ifTaken = safeBound(item.Weight, item.Price, m_n, 0, 0);
                const double ifLeft = safeBound(0, 0, m_n, 0, 0);
                if (m_canRaise[j])
                    changeRaw(j, 1);
                if (ifTaken < target)
                    fixed[j] = -1;
                else if (ifLeft < target)
                    fixed[j] = 1;
            }
        }
        m_forcedWeightFrom.assign(m_n + 1, 0);
        m_forcedPriceFrom.assign(m_n + 1, 0);
        m_lightestFrom.assign(m_n + 1, std::numeric_limits<double>::infinity());
        for (std::size_t j = m_n; j-- > 0;) {
            m_lightestFrom[j] = fixed[j] < 0 ? m_lightestFrom[j + 1]
                                             : std::min(m_lightestFrom[j + 1], m_items[j].Weight);
            const bool forced = fixed[j] > 0;
            m_forcedWeightFrom[j] = m_forcedWeightFrom[j + 1] + (forced ? m_items[j].Weight : 0);
            m_forcedPriceFrom[j] = m_forcedPriceFrom[j + 1] + (forced ? m_items[j].Price : 0);
            if (fixed[j] != 0)
                m_inTree[j] = 0;
        }
        m_fixed = std::move(fixed);
        m_reduced = true;
        return true;
    }

    // Adds item to the tree (sign 1) or removes it (sign -1). Removing and adding again leaves
    // rounding residues in the sums, so the tree is summed afresh now and then; first is the
    // first item the tree holds after the change.
    void change(std::size_t item, int sign, std::size_t first) {
        if (!m_inTree[item])
            return;
        if (++m_changes > rebuildInterval()) {
            rebuildTree(first);
            return;
        }
        changeRaw(item, sign);
    }
    // The items from item + 1 on are left to decide.
    void descend(std::size_t item) { change(item, -1, item + 1); }
    // The items from item on are left to decide.
    void ascend(std::size_t item) { change(item, 1, item); }

    // The relaxation's value over the items still in the tree with the given room.
    long double relaxation(long double room) const {
        if (room <= 0)
            return 0;
        std::size_t pos = 0;
        long double weight = 0;
        long double price = 0;
        for (std::size_t step = std::bit_floor(m_n); step > 0; step >>= 1) {
            const std::size_t next = pos + step;
            if (next <= m_n && weight + m_treeWeight[next] <= room) {
                pos = next;
                weight += m_treeWeight[next];
                price += m_treePrice[next];
            }
        }
        // Removed items weigh 0, so the descent stops right before the break item.
        if (pos < m_n) {
            const TItem& breakItem = m_items[m_byRatio[pos]];
            price +=
                (room - weight) * (static_cast<long double>(breakItem.Price) / breakItem.Weight);
        }
        return price;
    }

    // A bound on the price of every fitting completion of a path with the given totals,
    // `left` items still to decide, and forced items still to come of the given exact totals.
    //
    // The bound must hold for the rounded sums. The path's totals already carry their own
    // rounding; each of the at most `left` additions still to come rounds by at most u times
    // a partial sum. Weights: every partial sum of a fitting selection is at most the
    // capacity, so the exact weight still to come is at most the room plus left * u *
    // capacity. Prices: every partial sum is at most the path's price plus what is still to
    // come. The tree is summed in long double; m_treeSlack covers its drift between rebuilds.
    // When not even the forced items fit, no completion does: the bound is minus infinity.
    double safeBound(double weight, double price, std::size_t left, long double forcedWeight,
                     long double forcedPrice) const {
        const long double extra = static_cast<long double>(left) + 4;
        const long double room = static_cast<long double>(m_capacity) - weight - forcedWeight +
                                 extra * unitRoundoff * std::fabs(m_capacity);
        if (room < 0)
            return -std::numeric_limits<double>::infinity();
        const long double toCome = relaxation(room) + forcedPrice;
        const long double total = price + toCome;
        double bound = static_cast<double>(
            total + extra * unitRoundoff * (std::fabs(price) + std::fabs(toCome)) + m_treeSlack);
        if (m_integral)
            bound = std::floor(bound);
        return bound;
    }

    // Whether no completion of the path at item i can beat the best recorded, or reach a price
    // known to be reachable (so the optimum lies elsewhere).
    template <typename Level> bool cannotImprove(const Level& level, std::size_t i) const {
        const double bound = safeBound(level.weight, level.price, m_n - i, m_forcedWeightFrom[i],
                                       m_forcedPriceFrom[i]);
        return bound <= m_result.BestPrice || bound < m_reachable;
    }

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
    std::vector<IntegerItem> m_whole; // the items, when the state search gave the optimum
    bool m_reduced = false; // m_inTree and the four members below are set, once for all runs
    std::vector<std::int8_t> m_fixed; // 1 taken, -1 left in every selection of the optimum
    std::vector<long double> m_forcedWeightFrom; // exact totals of the taken fixed items
    std::vector<long double> m_forcedPriceFrom;  // from an index on
    std::vector<double> m_lightestFrom; // the lightest item not fixed as left, from an index on
    SearchResult m_result;
    bool m_complete = false;
};

// Whether a result of the branch and bound or the dynamic program can be right: its indices
// increase, it fits, its price is its sum in item order, and it reaches the highest price
// exactly when that is proven and the search was not stopped.
bool consistent(const std::vector<TItem>& items, double capacity, const SearchResult& result,
                std::optional<double> proven, bool stopped) {
    double weight = 0;
    for (std::size_t k = 0; k < result.Selection.size(); ++k) {
        const auto i = result.Selection[k];
        if (i >= items.size() || (k > 0 && result.Selection[k - 1] >= i))
            return false;
        weight += items[i].Weight;
    }
    if (weight > capacity || priceOf(items, result.Selection) != result.BestPrice)
        return false;
    return stopped || !proven || result.BestPrice == std::max(*proven, 0.0);
}

// The ladder of methods for problems of positive weights: the branch and bound, and where it
// backtracks past its budget, the dynamic program or the decision in item order.
SearchResult solveByBounds(SearchMethod method, BranchAndBound& search,
                           const std::vector<TItem>& items, const std::optional<Table>& table,
                           const SearchLimits& limits, const std::atomic<bool>& stopRequested) {
    // Most problems fall to the branch and bound at once. Those that do not (many items of
    // nearly equal price per weight, or many ties) go to the dynamic program when it applies,
    // else to deciding the items in order when the highest price is known.
    const bool fallBack = method == SearchMethod::Auto && (table || search.canDecideInOrder());
    if (search.run(fallBack ? limits.itemOrderNodes : 0) || !fallBack || stopRequested)
        return search.result();
    if (table) {
        if (auto result = dynamicProgramming(items, *table, stopRequested))
            return *result;
        return search.result();
    }
    if (!search.decideInOrder() && !stopRequested)
        search.run(0);
    return search.result();
}

SearchResult solveWithoutTiming(SearchMethod method, const std::vector<TItem>& items,
                                double capacity, const std::atomic<bool>& stopRequested,
                                const SearchLimits& limits) {
    if (method == SearchMethod::Enumerate || !allWeightsPositiveAndFinite(items, capacity))
        return enumerate(items, capacity, stopRequested);
    const auto table = tableFor(items, capacity, limits);
    if (method == SearchMethod::DynamicProgramming) {
        if (!table)
            return enumerate(items, capacity, stopRequested);
        if (auto result = dynamicProgramming(items, *table, stopRequested))
            return *result;
        return greedyStart(items, capacity, byDecreasingRatio(items));
    }

    BranchAndBound search(items, capacity, stopRequested, limits);
    SearchResult result = solveByBounds(method, search, items, table, limits, stopRequested);
    if (limits.tamper)
        limits.tamper(result);
    if (consistent(items, capacity, result, search.provenPrice(), stopRequested))
        return result;
    // One method contradicts another's proof: a bug. Never report such a result as exact.
    std::fprintf(stderr, "sackfill: the search reached price %.17g where %.17g is proven\n",
                 result.BestPrice, search.provenPrice().value_or(result.BestPrice));
    if (limits.abortOnMismatch)
        std::abort();
    BranchAndBound plain(items, capacity, stopRequested, limits, BranchAndBound::Proofs::None);
    plain.run(0);
    return plain.result();
}

} // namespace

SearchLimits SearchLimits::defaults(std::size_t n) {
    SearchLimits limits;
    limits.ratioOrderNodes = std::max<std::uint64_t>(1'000'000, 100 * std::uint64_t{n});
    limits.itemOrderNodes = std::max<std::uint64_t>(1'000'000, 50 * std::uint64_t{n});
    return limits;
}

namespace {

// Runs solve and sets the result's Elapsed to the time it took.
template <typename Solver> SearchResult timed(Solver solve) {
    const auto start = std::chrono::steady_clock::now();
    SearchResult result = solve();
    const std::chrono::duration<double, std::ratio<86400>> elapsed =
        std::chrono::steady_clock::now() - start;
    result.Elapsed = elapsed.count();
    return result;
}

// Solves the problem times a power of ten, where every sum of doubles is exact; the price is
// then the exact total of the chosen items, rounded once.
SearchResult solveScaled(SearchMethod method, const ScaledProblem& scaled,
                         const std::atomic<bool>& stopRequested, const SearchLimits& limits) {
    SearchResult result =
        solveWithoutTiming(method, scaled.items, scaled.capacity, stopRequested, limits);
    std::int64_t total = 0;
    for (const auto i : result.Selection)
        total += static_cast<std::int64_t>(scaled.items[i].Price);
    result.BestPrice = roundedDecimal(std::to_string(total), scaled.decimals);
    return result;
}

} // namespace

SearchResult SolveWith(SearchMethod method, const ExactNumbers& numbers,
                       const std::atomic<bool>& stopRequested, const SearchLimits& limits) {
    return timed([&] {
        if (const auto scaled = scaleToWholeNumbers(numbers))
            return solveScaled(method, *scaled, stopRequested, limits);
        return enumerateExactly(numbers, stopRequested);
    });
}

SearchResult SolveWith(SearchMethod method, const std::vector<TItem>& items, double capacity,
                       const std::atomic<bool>& stopRequested, const SearchLimits& limits) {
    return timed([&] {
        if (const auto scaled = scaleToWholeNumbers(items, capacity))
            return solveScaled(method, *scaled, stopRequested, limits);
        return enumerateExactly(exactNumbersOf(items, capacity), stopRequested);
    });
}

SearchResult SolveWith(SearchMethod method, const std::vector<TItem>& items, double capacity,
                       const std::atomic<bool>& stopRequested) {
    return SolveWith(method, items, capacity, stopRequested, SearchLimits::defaults(items.size()));
}

SearchResult Solve(const std::vector<TItem>& items, double capacity,
                   const std::atomic<bool>& stopRequested) {
    return SolveWith(SearchMethod::Auto, items, capacity, stopRequested);
}

SearchResult Solve(const Problem& problem, const std::atomic<bool>& stopRequested) {
    const auto& items = *problem.Items;
    const SearchLimits limits = SearchLimits::defaults(items.size());
    if (problem.Exact)
        return SolveWith(SearchMethod::Auto, *problem.Exact, stopRequested, limits);
    return SolveWith(SearchMethod::Auto, items, problem.Capacity, stopRequested, limits);
}
