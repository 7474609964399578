#include "search/branch_and_bound.h"

#include "search/common.h"
#include "search/expanding_core.h"
#include "search/identical_items.h"
#include "search/ratio_order.h"
#include "search/state_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace search {

BranchAndBound::BranchAndBound(const std::vector<TItem>& items, double capacity,
                               const std::atomic<bool>& stopRequested, const SearchLimits& limits,
                               Proofs proofs, bool useCore)
    : m_items(items), m_capacity(capacity), m_stop(stopRequested), m_limits(limits),
      m_n(items.size()) {
    m_byRatio = byDecreasingRatio(items);
    m_start = greedyStart(items, capacity, m_byRatio);
    reportStart(items, capacity);
    // On large problems each step below takes milliseconds, mostly in touching fresh
    // memory; a stop skips the rest, and the search reports the best start so far (the greedy
    // one, or the expanding core's best).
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
    m_integral = integral && absolutePrices < exactWholeLimit;
    if (proofs == Proofs::None || stopRequested.load(std::memory_order_relaxed))
        return;

    // Whole-number problems get their highest price from the state search; the others,
    // and those where it gives up, from the ratio-order search when it finishes in time.
    if (exactInWholeNumbers(items)) {
        m_whole = wholeNumbers(items);
        const std::int64_t room = wholeRoom(items, capacity);
        // Most problems take the state search few states and little work. Where prices and weights
        // are tied, it takes many, and a selection that meets the bound on the number of items
        // proves the highest price at once. Where they are nearly tied, that bound is close to the
        // highest price and fixes most items, leaving the state search few to search. Otherwise
        // the expanding core proves it and hands over a selection that reaches it; where the
        // core gives up (its memory), the state search gets all its states.
        const std::size_t fewStates = std::min(limits.quickStates, limits.provingStates);
        auto optimum = highestPrice(m_whole, room, stopRequested, fewStates, limits.quickWork);
        if (!optimum && limits.tiedNodes != 0) {
            m_countSplit.emplace(m_whole, room, m_stop);
            if (stopRequested.load(std::memory_order_relaxed)) {
                m_countSplit.reset();
                return;
            }
            if (meetTheCountBound(room))
                return;
        }
        if (!optimum && m_countSplit)
            optimum = highestPriceBelowTheCountBound(room, 0);
        if (!optimum && useCore && limits.coreWork != 0 && proveByCore(room))
            return;
        if (!optimum && limits.provingStates > fewStates)
            optimum = highestPrice(m_whole, room, stopRequested, limits.provingStates);
        if (optimum) {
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

void BranchAndBound::reportStart(const std::vector<TItem>& items, double capacity) const {
    if (!m_limits.progress)
        return;
    // The greedy selection, and the linear relaxation's bound (Dantzig's): the items by
    // decreasing price per weight while they fit, then a fraction of the next. Shown while the
    // proofs run, before the search has anything better.
    reportBest(m_limits.progress, m_start.BestPrice);
    double room = capacity;
    double bound = 0;
    for (const std::uint32_t i : m_byRatio) {
        const TItem& item = items[i];
        if (item.Price <= 0 || item.Weight > capacity)
            continue;
        if (item.Weight > room) {
            bound += item.Price * (room / item.Weight);
            break;
        }
        room -= item.Weight;
        bound += item.Price;
    }
    reportBound(m_limits.progress, bound);
}

bool BranchAndBound::proveByCore(std::int64_t room) {
    // Identical items join in pieces (identical_items.h); the witness takes the first of each
    // group, which comes first in item order among the selections of the same counts.
    const auto identical = identicalItems(m_whole);
    // Where the proof is dear, the decision in order looks for the first selection of the
    // highest price in item order right after it, in a run of the core about as dear again
    // (decide_in_order.cpp). So past a few merged states, that run proves the highest price
    // itself, from the best selection so far; where it gives up (ties that make it dear, or its
    // memory), the plain proof goes on where it stopped.
    const std::uint64_t plainWork = m_limits.firstAfter;
    const bool mayFindFirst =
        plainWork != 0 && m_limits.comparisonWork != 0 && plainWork < m_limits.coreWork;
    // The plain proof, which goes on where a run gave up at its work.
    // It counts ties too: where one selection alone reaches the highest price, it is the first
    // in item order, and deciding in order has nothing to look for.
    ExpandingCoreLimits plainLimits;
    // Where few selections reach the highest price, it lists them: the first of them in item
    // order is the result's.
    plainLimits.countTies = true;
    plainLimits.listTies = m_limits.listedSelections;
    plainLimits.listAfter = m_limits.listedAfter;
    ResumableCore plain(identical ? identical->pieces : m_whole, room, m_stop, plainLimits);
    const auto plainProof = [&](std::uint64_t work) {
        ExpandingCoreResult result = plain.run(work);
        if (identical) {
            result.chosen = firstOfEachGroup(*identical, result.chosen, m_n);
            for (std::vector<char>& selection : result.selections)
                selection = firstOfEachGroup(*identical, selection, m_n);
        }
        return result;
    };
    // Where the bound that counts items fixes items, the core over the items it leaves open may
    // prove the highest price far sooner than over all of them (prices a constant above the
    // weights, give or take a little); where the plain proof is not done within openItemsAfter,
    // that is tried first, for openItemsWork.
    const std::uint64_t plainUntil = mayFindFirst ? plainWork : m_limits.coreWork;
    const bool tryOpenItems =
        m_countSplit && m_limits.openItemsWork != 0 && m_limits.openItemsAfter < plainUntil;
    ExpandingCoreResult core = plainProof(tryOpenItems ? m_limits.openItemsAfter : plainUntil);
    if (core.outcome == ExpandingCoreResult::Outcome::Unsupported || !fitsAndReaches(core, room))
        return false;
    if (tryOpenItems && core.outcome == ExpandingCoreResult::Outcome::OverBudget) {
        keepAsStart(core);
        if (const auto highest = highestPriceBelowTheCountBound(room, m_limits.openItemsWork)) {
            m_reachable = static_cast<double>(*highest);
            m_optimumKnown = true;
            return true;
        }
        core = plainProof(plainUntil);
        if (!fitsAndReaches(core, room))
            return false;
    }
    std::uint64_t plainDone = core.work;
    std::uint64_t foundWork = 0;
    bool first = false;
    if (mayFindFirst && core.outcome == ExpandingCoreResult::Outcome::OverBudget &&
        core.work < m_limits.coreWork) {
        ExpandingCoreLimits firstLimits;
        firstLimits.work = m_limits.coreWork - core.work;
        firstLimits.states = m_limits.firstStates;
        ExpandingCoreResult found =
            firstOfTheHighest(m_whole, byDecreasingPricePerWeight(m_whole), room, m_stop,
                              firstLimits, core.price, core.chosen);
        foundWork = found.work;
        if (!fitsAndReaches(found, room))
            return false;
        first = found.outcome == ExpandingCoreResult::Outcome::Proven;
        if (first || found.outcome == ExpandingCoreResult::Outcome::Stopped ||
            plainDone + foundWork >= m_limits.coreWork) {
            core = std::move(found);
        } else {
            core = plainProof(m_limits.coreWork - foundWork);
            plainDone = core.work;
            if (!fitsAndReaches(core, room))
                return false;
        }
    }
    const std::uint64_t work = plainDone + foundWork;
    if (core.outcome != ExpandingCoreResult::Outcome::Proven) {
        keepAsStart(core);
        return false;
    }
    if (!first && !core.selections.empty()) {
        // Each must fit and reach the price; where one does not (a bug), the decision in order
        // looks for the first selection instead.
        ExpandingCoreResult listed;
        listed.price = core.price;
        std::vector<char> firstOfAll;
        bool all = true;
        for (std::vector<char>& selection : core.selections) {
            listed.chosen = std::move(selection);
            all = all && fitsAndReaches(listed, room);
            if (listed.chosen > firstOfAll)
                firstOfAll = std::move(listed.chosen);
        }
        if (all) {
            core.chosen = std::move(firstOfAll);
            first = true;
        }
    }
    m_proofWork = work;
    m_proofStates = core.peakStates;
    keepWitness(std::move(core.chosen));
    m_witnessIsFirst = first || core.unique;
    m_reachable = static_cast<double>(core.price);
    m_optimumKnown = true;
    return true;
}

void BranchAndBound::keepAsStart(const ExpandingCoreResult& core) {
    // A core that gave up or was stopped: its best selection is where the searches after it
    // start, and what a stop reports, where it beats the one so far.
    const TBatoh chosen = indicesOf(core.chosen);
    const double value = priceOf(m_items, chosen);
    if (value > m_start.BestPrice)
        m_start = {chosen, value, 0};
}

void BranchAndBound::keepWitness(std::vector<char> witness) {
    m_witness = std::move(witness);
    const TBatoh chosen = indicesOf(m_witness);
    m_start = {chosen, priceOf(m_items, chosen), 0};
}

bool BranchAndBound::addCountBound() {
    if (!withoutCountBound())
        return false;
    m_countSplit.emplace(m_whole, wholeRoom(m_items, m_capacity), m_stop);
    if (m_stop.load(std::memory_order_relaxed)) {
        m_countSplit.reset();
        return false;
    }
    const auto open = [&] { return std::count(m_fixed.begin(), m_fixed.end(), 0); };
    const auto openBefore = open();
    m_reduced = false;
    return reduce() && open() < openBefore;
}

bool BranchAndBound::fitsAndReaches(const ExpandingCoreResult& core, std::int64_t room) const {
    std::int64_t weight = 0;
    std::int64_t price = 0;
    for (std::size_t i = 0; i < m_n; ++i) {
        if (core.chosen[i]) {
            weight += m_whole[i].Weight;
            price += m_whole[i].Price;
        }
    }
    if (weight <= room && price == core.price)
        return true;
    // A selection that does not fit or misses its price is a bug: the others prove it.
    std::fprintf(stderr, "sackfill: the expanding core's selection does not match its price\n");
    if (m_limits.abortOnMismatch)
        std::abort();
    return false;
}

bool BranchAndBound::meetTheCountBound(std::int64_t room) {
    std::vector<std::size_t> met;
    if (m_countSplit->decide(0, room, 0, m_countSplit->bound(), met, m_limits.tiedNodes, m_stop) !=
        true)
        return false;
    // The table of sums may prove that a selection meets the bound without naming one.
    if (!met.empty()) {
        std::vector<char> witness(m_n, 0);
        for (const std::size_t k : met)
            witness[k] = 1;
        keepWitness(std::move(witness));
    }
    m_reachable = static_cast<double>(m_countSplit->bound());
    m_optimumKnown = true;
    return true;
}

std::optional<std::int64_t> BranchAndBound::highestPriceBelowTheCountBound(std::int64_t room,
                                                                           std::uint64_t coreWork) {
    // Every selection worth at least target takes or leaves the items that the bound fixes
    // for target. So the best selection that agrees with them is the highest price when it
    // reaches target, and otherwise the highest price is below target. The targets step down
    // from the bound by growing steps; the best selection so far reaches the last one. The state
    // search finds that best selection, or with coreWork, the expanding core, for that many
    // merged states in all (it then hands over the selection too), from the step where the
    // state search gave up.
    const auto lowest = static_cast<std::int64_t>(m_start.BestPrice);
    // The items fixed for the last target, and the best selection that agrees with them (none
    // where they do not fit): a lower target that fixes the same items has the same.
    std::vector<std::int8_t> lastFixed;
    std::optional<std::int64_t> lastBest;
    std::vector<char> lastChosen; // that selection, where the core found it
    // The core's work so far and in its last two runs: each run has more open items, and where
    // the last two runs' growth makes the next one outgrow the work left, it is not started.
    std::uint64_t coreSpent = 0;
    std::uint64_t lastRun = 0;
    std::uint64_t runBefore = 0;
    for (std::int64_t& step = m_countStep;; step *= 2) {
        const std::int64_t target = std::max(m_countSplit->bound() + 1 - step, lowest);
        std::vector<std::int8_t> fixed = m_countSplit->fixedItems(target);
        if (fixed != lastFixed) {
            std::vector<IntegerItem> open;
            std::int64_t left = room;
            std::int64_t price = 0;
            for (std::size_t j = 0; j < m_n; ++j) {
                if (fixed[j] > 0) {
                    left -= m_whole[j].Weight;
                    price += m_whole[j].Price;
                } else if (fixed[j] == 0) {
                    open.push_back(m_whole[j]);
                }
            }
            // Where the bound fixes nothing, the state search over all the items follows anyway.
            if (open.size() == m_n)
                return std::nullopt;
            lastBest.reset();
            lastChosen.clear();
            if (left >= 0 && coreWork == 0) {
                const auto best =
                    highestPrice(open, left, m_stop, m_limits.quickStates, m_limits.quickWork);
                if (!best)
                    return std::nullopt; // the core goes on from this step
                lastBest = price + *best;
            } else if (left >= 0) {
                const double expected =
                    runBefore == 0 ? 0 : double(lastRun) * double(lastRun) / double(runBefore);
                if (coreSpent >= coreWork || expected > double(coreWork - coreSpent))
                    return std::nullopt;
                // The core drops what cannot reach target, and below it tells only that.
                ExpandingCoreLimits limits;
                limits.work = coreWork - coreSpent;
                const ExpandingCoreResult core =
                    expandingCore(open, byDecreasingPricePerWeight(open), 0, left, m_stop, limits,
                                  target - price, TargetUse::HighestFrom);
                coreSpent += core.work;
                runBefore = lastRun;
                lastRun = std::max<std::uint64_t>(core.work, 1);
                if (core.outcome != ExpandingCoreResult::Outcome::Proven)
                    return std::nullopt;
                if (price + core.price >= target) {
                    lastBest = price + core.price;
                    lastChosen.assign(m_n, 0);
                    for (std::size_t j = 0, k = 0; j < m_n; ++j)
                        lastChosen[j] = fixed[j] > 0 || (fixed[j] == 0 && core.chosen[k++]);
                } else {
                    fixed.clear(); // a lower target asks again, even with the same items
                }
            }
            lastFixed = std::move(fixed);
        }
        if (lastBest && *lastBest >= target) {
            if (!lastChosen.empty())
                keepWitness(std::move(lastChosen));
            return lastBest;
        }
        if (target <= lowest)
            return std::nullopt; // not reached: the greedy start agrees with that target
    }
}

bool BranchAndBound::run(std::uint64_t nodeBudget) {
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
    // For a display of the progress: the best price known so far, and a bound on every price.
    reportBest(m_limits.progress, std::max(m_start.BestPrice, m_result.BestPrice));
    reportBound(m_limits.progress,
                m_optimumKnown ? m_reachable
                               : safeBound(0, 0, m_n, m_forcedWeightFrom[0], m_forcedPriceFrom[0]));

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
                    reportBest(m_limits.progress, level.price);
                    m_result.Selection = indicesOf(taken);
                    m_result.Selection.erase(
                        std::lower_bound(m_result.Selection.begin(), m_result.Selection.end(), i),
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

// The tree over the items that can raise the bound, from index first on, summed afresh.
void BranchAndBound::rebuildTree(std::size_t first) {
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

// Adds item's weight and price to the tree (sign 1) or takes them out (sign -1).
void BranchAndBound::changeRaw(std::size_t item, int sign) {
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
bool BranchAndBound::reduce() {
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
        if (m_countSplit) {
            const auto byCount = m_countSplit->fixedItems(static_cast<std::int64_t>(target));
            for (std::size_t j = 0; j < m_n; ++j)
                if (fixed[j] == 0)
                    fixed[j] = byCount[j];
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
void BranchAndBound::change(std::size_t item, int sign, std::size_t first) {
    if (!m_inTree[item])
        return;
    if (++m_changes > rebuildInterval()) {
        rebuildTree(first);
        return;
    }
    changeRaw(item, sign);
}

// The relaxation's value over the items still in the tree with the given room.
long double BranchAndBound::relaxation(long double room) const {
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
        price += (room - weight) * (static_cast<long double>(breakItem.Price) / breakItem.Weight);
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
double BranchAndBound::safeBound(double weight, double price, std::size_t left,
                                 long double forcedWeight, long double forcedPrice) const {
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
template <typename Level>
bool BranchAndBound::cannotImprove(const Level& level, std::size_t i) const {
    const double bound =
        safeBound(level.weight, level.price, m_n - i, m_forcedWeightFrom[i], m_forcedPriceFrom[i]);
    return bound <= m_result.BestPrice || bound < m_reachable;
}

} // namespace search
