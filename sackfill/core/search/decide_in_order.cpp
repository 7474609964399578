#include "search/branch_and_bound.h"

#include "search/common.h"
#include "search/count_split.h"
#include "search/expanding_core.h"
#include "search/state_search.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <span>

// Deciding the items in index order, for whole-number problems whose highest price is proven
// and where the branch and bound backtracks past its budget (many items of nearly the same
// price per weight, or many ties). Each item that fits is taken when the items after it can
// still make up the rest of the highest price. Neither the reduction, a known completion (the
// witness), a completion that gives up one of its items for it, nor dominance decides most
// items; for the others the bound that counts items settles it where it can (count_split.h);
// otherwise the expanding core, asked whether the open items after it make up the rest of the
// price (expanding_core.h): quickly over all of them, then over those that the bound that counts
// items, set up for them alone, leaves open; where the core is not used or gives up, the state
// search decides it; comparisons with the completion in hand may decide it and the items after it
// before their turn. That gives the lexicographically greatest selection of the highest price, the
// result, without backtracking. Past the work that the limits allow the core in all
// (SearchLimits::decisionWork, or less where asked), the decision gives up.

namespace search {

namespace {

// How far the comparisons came: every item before `decided` is as the greatest selection in
// item order has it, and reference is a selection of the highest price that agrees with it
// there; complete: all items are decided, and reference is that selection.
struct Comparisons {
    std::vector<char> reference;
    std::size_t decided = 0;
    bool complete = false;
};

// The greatest selection in item order among those of the items from start on that fit room and
// reach needed, their highest price, from reference, one of them: the expanding core looks for one
// that first differs from it by taking an item; the earliest such item and the choice before it
// are then decided, and the selection found is the next reference, until the core finds none.
// Stops early where a run of the core gives up (past perRun states merged, or holding more than
// states at once), the runs have merged total states in all (work counts them) or the core
// contradicts the highest price.
Comparisons greatestByComparison(const std::vector<IntegerItem>& items,
                                 const std::vector<std::size_t>& byRatio, std::size_t start,
                                 std::int64_t room, std::int64_t needed,
                                 std::vector<char> reference, std::uint64_t perRun,
                                 std::uint64_t total, std::size_t states, std::uint64_t& work,
                                 const std::atomic<bool>& stop) {
    Comparisons result{std::move(reference), start};
    std::vector<char>& current = result.reference;
    for (std::size_t& from = result.decided; work < total;) {
        ExpandingCoreLimits limits;
        limits.work = std::min(perRun, total - work);
        limits.states = states;
        const auto core =
            greaterSelection(items, byRatio, from, room, stop, limits, needed, current);
        work += core.work;
        if (core.outcome != ExpandingCoreResult::Outcome::Proven || core.price != needed)
            break;
        std::size_t first = from;
        while (first < items.size() && core.chosen[first] == current[first])
            ++first;
        if (first == items.size()) {
            result.complete = true;
            from = items.size();
            break;
        }
        // The core's selection must take the item where it first differs, fit and reach needed.
        std::int64_t weight = 0;
        std::int64_t price = 0;
        for (std::size_t k = from; k < items.size(); ++k) {
            if (core.chosen[k]) {
                weight += items[k].Weight;
                price += items[k].Price;
            }
        }
        if (!core.chosen[first] || weight > room || price != needed)
            break;
        for (std::size_t k = from; k < items.size(); ++k) {
            current[k] = core.chosen[k];
            if (k <= first && current[k]) {
                room -= items[k].Weight;
                needed -= items[k].Price;
            }
        }
        from = first + 1;
    }
    return result;
}

// Whether the items from `from` on reach needed within room, asked of the expanding core (for
// at most work merged states, which spent counts) over the items that the bound that counts
// items, set up for these items alone, leaves open: every selection of them that reaches
// needed takes the items that this bound fixes as taken and leaves those it fixes as left
// (count_split.h), so the question over the others is the same. Deep in the decision, the
// items decided before make a question that the bound of the whole problem says little about,
// while its own bound lies close to needed: it fixes nearly every item then, or falls below
// needed, and no selection reaches it. found receives a selection that reaches needed, as
// indices into items; nothing where the core gives up or a stop came.
std::optional<bool> reachesOverTheItemsLeftOpen(const std::vector<IntegerItem>& items,
                                                std::size_t from, std::int64_t room,
                                                std::int64_t needed, std::uint64_t work,
                                                const std::atomic<bool>& stop, std::uint64_t& spent,
                                                std::vector<std::size_t>& found) {
    const auto rest = std::span<const IntegerItem>(items).subspan(from);
    if (rest.empty())
        return needed <= 0;
    const CountSplitBound bound(rest, room, stop);
    if (stop.load(std::memory_order_relaxed))
        return std::nullopt;
    if (bound.bound() < needed)
        return false;
    const std::vector<std::int8_t> fixed = bound.fixedItems(needed);
    std::vector<IntegerItem> open;
    std::vector<std::size_t> openIndex;
    for (std::size_t k = 0; k < rest.size(); ++k) {
        if (fixed[k] > 0) {
            room -= rest[k].Weight;
            needed -= rest[k].Price;
        } else if (fixed[k] == 0) {
            open.push_back(rest[k]);
            openIndex.push_back(from + k);
        }
    }
    if (room < 0)
        return false;
    ExpandingCoreLimits limits;
    limits.work = work;
    const ExpandingCoreResult core = expandingCore(open, room, stop, limits, needed);
    spent += core.work;
    if (core.outcome != ExpandingCoreResult::Outcome::Proven)
        return std::nullopt;
    found.clear();
    for (std::size_t k = 0; k < rest.size(); ++k)
        if (fixed[k] > 0)
            found.push_back(from + k);
    for (std::size_t k = 0; k < open.size(); ++k)
        if (core.chosen[k])
            found.push_back(openIndex[k]);
    std::sort(found.begin(), found.end());
    return core.price >= needed;
}

} // namespace

bool BranchAndBound::decideInOrder(std::uint64_t work) {
    if (!m_reduced && !reduce())
        return false;
    const std::uint64_t decisionWork = std::min(work, m_limits.decisionWork);
    std::int64_t room = wholeRoom(m_items, m_capacity);
    std::int64_t needed = static_cast<std::int64_t>(m_reachable);
    // Every completion of the chosen items that reaches the highest price makes an optimal
    // selection, which agrees with the reduction: the state search only looks at the items it
    // left open, with the taken fixed ones after the item counted in.
    std::vector<IntegerItem> open;
    std::vector<std::size_t> openIndex;
    for (std::size_t j = 0; j < m_n; ++j) {
        if (m_fixed[j] == 0) {
            open.push_back(m_whole[j]);
            openIndex.push_back(j);
        }
    }
    std::vector<std::int64_t> fixedWeightFrom(m_n + 1, 0);
    std::vector<std::int64_t> fixedPriceFrom(m_n + 1, 0);
    for (std::size_t j = m_n; j-- > 0;) {
        const bool taken = m_fixed[j] > 0;
        fixedWeightFrom[j] = fixedWeightFrom[j + 1] + (taken ? m_whole[j].Weight : 0);
        fixedPriceFrom[j] = fixedPriceFrom[j + 1] + (taken ? m_whole[j].Price : 0);
    }
    SuffixSearch suffixes(open);
    const std::vector<std::size_t> openByRatio =
        m_limits.coreWork != 0 ? byDecreasingPricePerWeight(open) : std::vector<std::size_t>{};
    std::vector<std::size_t> found;
    // The states the core has merged for the questions and comparisons so far.
    std::uint64_t spent = 0;
    // Whether the open items after i complete the rest: a quick question, or one with all the
    // work (full), which also gets the bound below and, where the core gives up, the state search.
    const auto openItemsReach = [&](std::size_t i, std::int64_t restRoom, std::int64_t restNeeded,
                                    std::uint64_t coreWork, bool full) -> std::optional<bool> {
        const std::int64_t openRoom = restRoom - fixedWeightFrom[i + 1];
        if (openRoom < 0)
            return false;
        const auto from = static_cast<std::size_t>(
            std::upper_bound(openIndex.begin(), openIndex.end(), i) - openIndex.begin());
        const std::int64_t openNeeded = restNeeded - fixedPriceFrom[i + 1];
        std::optional<bool> reached;
        // The expanding core answers with a target to reach, which prunes its states hard;
        // where it gives up, the state search tries (full questions). The core stops just past
        // the work the decision has left, and the decision then gives up.
        const std::uint64_t left = decisionWork - std::min(spent, decisionWork);
        if (left != ~std::uint64_t{0})
            coreWork = std::min(coreWork, left + 1);
        const auto askTheCore = [&](std::uint64_t work) -> std::optional<bool> {
            ExpandingCoreLimits coreLimits;
            coreLimits.work = work;
            const auto core = expandingCore(open, openByRatio, from, openRoom, m_stop, coreLimits,
                                            openNeeded, TargetUse::FirstReaching);
            spent += core.work;
            if (core.outcome != ExpandingCoreResult::Outcome::Proven)
                return std::nullopt;
            found.clear();
            for (std::size_t k = from; k < open.size(); ++k)
                if (core.chosen[k])
                    found.push_back(k);
            return core.price >= openNeeded;
        };
        if (coreWork != 0 && full && m_limits.statesPerItemBeforeTheBound) {
            // A question with all the work goes to the core over the items that its own bound
            // that counts items leaves open. The core over all of them first gets about the work
            // of setting that bound up, so that a question it answers soon costs not much more
            // than it did without the bound (unless the quick question had as much already).
            const std::uint64_t aboutTheBound =
                *m_limits.statesPerItemBeforeTheBound * std::uint64_t(open.size() - from);
            const std::uint64_t before = spent;
            if (aboutTheBound > m_limits.questionWork || coreWork <= aboutTheBound)
                reached = askTheCore(std::min(coreWork, aboutTheBound));
            const std::uint64_t first = spent - before;
            if (!reached && coreWork > first && !m_stop.load(std::memory_order_relaxed))
                reached = reachesOverTheItemsLeftOpen(open, from, openRoom, openNeeded,
                                                      coreWork - first, m_stop, spent, found);
        } else if (coreWork != 0) {
            reached = askTheCore(coreWork);
        }
        if (!reached && full && !m_stop.load(std::memory_order_relaxed) && spent <= decisionWork)
            reached = suffixes.reaches(from, openRoom, openNeeded, m_stop, m_limits.decidingStates,
                                       &found);
        if (reached && *reached) {
            for (std::size_t& k : found)
                k = openIndex[k];
            for (std::size_t j = i + 1; j < m_n; ++j)
                if (m_fixed[j] > 0)
                    found.push_back(j);
            std::sort(found.begin(), found.end());
        }
        return reached;
    };
    // A selection of the items still to decide that fits the room and reaches the needed
    // price, when one is known: the items it holds are taken without asking.
    std::vector<char> witness = m_witness;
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
    const auto refuse = [&](const IntegerItem& item) {
        auto it = refused.lower_bound(item.Price);
        while (it != refused.begin() && std::prev(it)->second >= item.Weight)
            it = refused.erase(std::prev(it));
        refused[item.Price] = item.Weight;
    };
    // The open items decided before their turn (by comparisons) or at it (by a question or a
    // swap): 1 taken, -1 left.
    std::vector<std::int8_t> decided(m_n, 0);
    if (m_witnessIsFirst)
        for (std::size_t j = 0; j < m_n; ++j)
            decided[j] = m_witness[j] ? 1 : -1;
    // Comparisons with the completion in hand decide the open items from the one to decide on:
    // all of them in as many runs of the core as that selection first differs from the result.
    // They take turns with the questions (SearchLimits::comparisonWork): a run of the core,
    // which keeps the states that tie the highest price, takes a few times the work of the
    // proof; runs go on while each stays within the turn's work, and for at most four times
    // that in all. Then the questions go on after the items the comparisons decided, from the
    // selection they reached, for the work of one such run, and the next turn gets twice as
    // much: the comparisons take no more than a constant factor of the questions' work. A turn
    // starts where a quick question gives up, before the question gets the work left. The
    // questions go first, for the work of the core's proof (at least 2^22 merged states, some
    // 40 ms); where the proof took more, each question over the open items that a quick
    // question leaves is dear too, while a run of the comparisons mostly decides all of them:
    // the comparisons go first.
    const std::uint64_t leastTurn = std::uint64_t{1} << 22;
    const std::uint64_t proofWork = std::max(m_proofWork, leastTurn);
    std::uint64_t turn = m_limits.comparisonWork.value_or(4 * proofWork);
    std::uint64_t nextTurn =
        m_limits.comparisonsAfter.value_or(m_proofWork > leastTurn ? 0 : proofWork);
    std::uint64_t compared = 0; // the work of the comparisons so far
    // Where ties are many, the states that tie the highest price are far more than the proof
    // held, and each costs more as they grow: a run gives up past a few times as many.
    const std::size_t comparisonStates = 8 * std::max(m_proofStates, std::size_t{1} << 15);
    const auto compareFrom = [&](std::size_t i, std::int64_t room, std::int64_t needed) {
        const auto from = static_cast<std::size_t>(
            std::lower_bound(openIndex.begin(), openIndex.end(), i) - openIndex.begin());
        std::vector<char> reference(open.size(), 0);
        for (std::size_t k = from; k < open.size(); ++k)
            reference[k] = witness[openIndex[k]];
        std::uint64_t work = 0;
        const std::uint64_t left = decisionWork - std::min(spent, decisionWork);
        const auto comparisons = greatestByComparison(
            open, openByRatio, from, room - fixedWeightFrom[i], needed - fixedPriceFrom[i],
            std::move(reference), std::min(turn, m_limits.coreWork), std::min(4 * turn, left),
            comparisonStates, work, m_stop);
        spent += work;
        compared += work;
        for (std::size_t k = from; k < open.size(); ++k) {
            witness[openIndex[k]] = comparisons.reference[k];
            if (k < comparisons.decided)
                decided[openIndex[k]] = comparisons.reference[k] ? 1 : -1;
        }
        nextTurn = spent - compared + turn;
        turn *= 2;
    };
    // Whether the completion in hand, with one of its open items given up for item i (or none),
    // still fits the room and reaches the needed price; if so, that is the new completion and
    // item i is taken without a search.
    const auto swapIn = [&](std::size_t i, std::int64_t room, std::int64_t needed) {
        if (witness.empty())
            return false;
        std::int64_t weight = m_whole[i].Weight;
        std::int64_t price = m_whole[i].Price;
        for (std::size_t j = i + 1; j < m_n; ++j) {
            if (witness[j]) {
                weight += m_whole[j].Weight;
                price += m_whole[j].Price;
            }
        }
        const std::int64_t over = weight - room;
        const std::int64_t spare = price - needed;
        std::size_t given = m_n;
        if (over > 0 || spare < 0) {
            for (std::size_t j = i + 1; j < m_n && given == m_n; ++j)
                if (witness[j] && m_fixed[j] == 0 && m_whole[j].Weight >= over &&
                    m_whole[j].Price <= spare)
                    given = j;
            if (given == m_n)
                return false;
            witness[given] = 0;
        }
        witness[i] = 1;
        decided[i] = 1;
        return true;
    };
    TBatoh selection;
    for (std::size_t i = 0; i < m_n; ++i) {
        // Each item costs a pass over the items after it (the completion in hand, the bound
        // that counts items), which on tens of thousands of items adds up to seconds: a stop
        // ends the decision at the next item.
        if (m_stop.load(std::memory_order_relaxed))
            return false;
        const IntegerItem& item = m_whole[i];
        bool take = item.Weight <= room && m_fixed[i] >= 0;
        bool inWitness = !witness.empty() && witness[i];
        // Where the bound that counts items does not settle it, the expanding core asked for
        // the rest of the price, or the comparisons, decide it; where the core gives up, the
        // state search.
        bool ask = take && m_fixed[i] == 0 && decided[i] == 0 && !inWitness && !dominated(item) &&
                   !swapIn(i, room, needed);
        if (ask) {
            const std::int64_t restRoom = room - item.Weight;
            const std::int64_t restNeeded = needed - item.Price;
            std::optional<bool> rest;
            if (m_countSplit)
                rest = m_countSplit->decide(i + 1, restRoom, std::int64_t(selection.size()) + 1,
                                            restNeeded, found, m_limits.tiedNodes, m_stop);
            // A quick question first; where it gives up and their turn has come, the
            // comparisons may decide the item ahead, else the question gets the work left.
            if (!rest && m_limits.coreWork != 0 && !m_stop.load(std::memory_order_relaxed) &&
                spent <= decisionWork) {
                if (m_limits.questionWork != 0)
                    rest =
                        openItemsReach(i, restRoom, restNeeded,
                                       std::min(m_limits.questionWork, m_limits.coreWork), false);
                if (!rest && !m_stop.load(std::memory_order_relaxed) && turn != 0 &&
                    spent - compared >= nextTurn && !witness.empty())
                    compareFrom(i, room, needed);
            }
            if (spent > decisionWork)
                return false;
            if (decided[i] == 0) {
                if (!rest)
                    rest = openItemsReach(i, restRoom, restNeeded, m_limits.coreWork, true);
                if (!rest)
                    return false;
                decided[i] = *rest ? 1 : -1;
                if (*rest) {
                    witness = checkedWitness(found, i + 1, restRoom, restNeeded);
                    if (!witness.empty())
                        witness[i] = 1;
                }
            }
        }
        inWitness = !witness.empty() && witness[i];
        if (take && m_fixed[i] == 0) {
            if (decided[i] != 0)
                take = decided[i] > 0;
            else if (!inWitness && dominated(item))
                take = false;
            if (!take && decided[i] < 0)
                refuse(item);
        }
        if (take != inWitness) {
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

// The items of found as a mask, when they are all from `from` on, fit the room and reach
// the needed price; else an empty mask.
std::vector<char> BranchAndBound::checkedWitness(const std::vector<std::size_t>& found,
                                                 std::size_t from, std::int64_t room,
                                                 std::int64_t needed) const {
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

} // namespace search
