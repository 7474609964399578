#include "search/solve.h"

#include "decimal.h"
#include "search/branch_and_bound.h"
#include "search/common.h"
#include "search/core_alone.h"
#include "search/dynamic_programming.h"
#include "search/enumerate.h"
#include "search/meet_in_the_middle.h"
#include "search/reduce_never_fits.h"
#include "search/reduce_never_pays.h"
#include "search/reduction.h"
#include "search/running_totals.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>

// The one place that chooses how to search; each method has a file of its own in this folder.
//
// Which method runs when (SearchMethod::Auto, what Solve does):
// 0. Items that never pay (reduce_never_pays.h) or never fit (reduce_never_fits.h) leave the
//    problem; the result names the original items (reduction.h).
// 1. The numbers are scaled by the smallest power of ten that makes them whole. When that fails
//    (their totals so scaled do not fit the whole numbers of a double), the expanding core alone
//    decides where every weight and price is positive and the totals are not too large for it
//    (core_alone.h); else the dynamic program over running totals, in 128-bit whole numbers, or
//    of any size (running_totals.h).
// 2. A weight that is not positive: the same dynamic program, in 64-bit whole numbers, where
//    every prefix of a combination must fit. Past its state limit, or for a number that is not
//    finite, the plain enumeration (enumerate.h).
// 3. Otherwise the item-order branch and bound (branch_and_bound.h). Before it searches, the
//    highest price of a whole-number problem is proven: by the state search where a few states and
//    a little work suffice (state_search.h); else by the bound that splits the selections by their
//    number of items (count_split.h, on the bound of lagrangian.h) where a selection meets it,
//    which is how the classes where price and weight are tied get it, subset sums by filling the
//    room exactly (exact_fill.h), or where prices and weights are nearly tied, by the state search
//    over the items that the bound leaves open at prices just below it; else by the expanding core
//    (expanding_core.h), the general method, which hands over a selection reaching it (where its
//    proof takes long, it tries the items that bound leaves open first, within a budget). Where the
//    core gives up (its memory), the state search with all its states, and for the others the
//    ratio-order branch and bound when it finishes within its budget (ratio_order.h). A reduction
//    then fixes the items that a bound decides.
// 4. The branch and bound has a node budget only where a fallback applies. Past it, where a
//    quick proof did without the bound that counts items and the decision in order below takes
//    more than a little work, that bound fixes more items and the branch and bound takes a few
//    dives more. Past them, with the highest price of a whole-number problem known, deciding
//    the items in index order (decide_in_order.cpp): an item is taken where the completion in
//    hand holds it or gives up one of its own for it, where the bound that counts items
//    settles it, or where the expanding core, asked for the rest of the price or comparing
//    the selections of the highest price with the one in hand, takes it; the state search
//    decides where the core gives up (the core's selection, where it proved the price, is the
//    completion in hand at the start, and the branch and bound takes only a few dives first).
//    When that gives up or does not apply, the dynamic program, where its table is small enough
//    (dynamic_programming.h); else, for a few dozen items, meeting in the middle
//    (meet_in_the_middle.h); else the branch and bound runs to the end. Where the table or the
//    halves apply, the core's proof and the decision in order each stop at the work that takes
//    about as long as they do, so they bound the time. Where a proof handed over a
//    selection of the highest price, a few dives of the branch and bound and then the decision
//    in order come first; where the core saw no other selection of that price, or listed the
//    few that reach it (then the first of them in item order), the decision takes that one as
//    it is.
// 5. A result that contradicts a proof is a bug: it is reported on standard error, and the
//    plain branch and bound, which builds on no proof, runs again.
// SolveWith with another method runs that one alone, or the enumeration where it does not apply.
//
// Which combination wins. The enumeration checks combinations in post-order and keeps the
// first one of the highest price. Post-order puts a combination after its extensions and,
// where two differ first at some item, the one holding that item first. So the result is,
// among the combinations of the highest price, the one whose 0/1 vector in item order is
// lexicographically greatest. A depth-first search that decides the items in index order,
// trying "take" before "leave", meets combinations in exactly that order; with only strictly
// better prices recorded and only subtrees cut that cannot hold one, it finds the same
// combination. Prices and weights are summed in item order, as the enumeration sums them, so
// the doubles are the same.

namespace search {

namespace {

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
    // The empty selection is always a result, whatever the capacity (even below 0).
    if ((!result.Selection.empty() && weight > capacity) ||
        priceOf(items, result.Selection) != result.BestPrice)
        return false;
    return stopped || !proven || result.BestPrice == std::max(*proven, 0.0);
}

// The ladder of methods for problems of positive weights: the branch and bound, and where it
// backtracks past its budget, the decision in item order, the dynamic program or the halves.
SearchResult solveByBounds(SearchMethod method, BranchAndBound& search,
                           const std::vector<TItem>& items, double capacity,
                           const std::optional<Table>& table, bool halves,
                           const SearchLimits& limits, const std::atomic<bool>& stopRequested) {
    // Most problems fall to the branch and bound at once. Those that do not (many items of
    // nearly equal price per weight, or many ties) go to deciding the items in order when the
    // highest price is known, else, or where that gives up, to the dynamic program or the
    // halves when they apply.
    const bool fallBack =
        method == SearchMethod::Auto && (table || halves || search.canDecideInOrder());
    // Where a proof handed over a selection of the highest price (one that met the bound that
    // counts items, or the expanding core's), the branch and bound mostly backtracks long over
    // the ties, while deciding in order starts with that completion in hand: after a few dives
    // of the branch and bound, which end problems of few distinct weights, that goes first.
    const bool decideFirst = method == SearchMethod::Auto && search.knowsAHighestSelection();
    const std::uint64_t fewDives =
        std::min<std::uint64_t>(30 * items.size(), limits.itemOrderNodes);
    if (decideFirst) {
        if (search.run(fewDives) || stopRequested || search.decideInOrder() || stopRequested)
            return search.result();
    }
    if (search.run(fallBack ? limits.itemOrderNodes : 0) || !fallBack || stopRequested)
        return search.result();
    // Where a quick proof did without the bound that counts items and deciding in order turns
    // out dear, that bound fixes the items where price and weight are tied, and a few dives of
    // the branch and bound mostly finish with it.
    if (search.withoutCountBound()) {
        if (search.decideInOrder(limits.countBoundAfter) || stopRequested)
            return search.result();
        if (search.addCountBound() && (search.run(fewDives) || stopRequested))
            return search.result();
    }
    if (!decideFirst && search.canDecideInOrder() && (search.decideInOrder() || stopRequested))
        return search.result();
    if (table) {
        if (auto result = dynamicProgramming(items, *table, stopRequested))
            return *result;
        return search.result();
    }
    if (halves) {
        if (auto result = meetInTheMiddle(items, capacity, stopRequested))
            return *result;
        return search.result();
    }
    if (!stopRequested)
        search.run(0);
    return search.result();
}

SearchResult solveWithoutTiming(SearchMethod method, const std::vector<TItem>& items,
                                double capacity, const std::atomic<bool>& stopRequested,
                                const SearchLimits& limits) {
    if (method == SearchMethod::Enumerate)
        return enumerate(items, capacity, stopRequested, limits.progress);
    if (!allWeightsPositiveAndFinite(items, capacity)) {
        // Negative weights: the running totals in item order, where their states suffice.
        if (exactInWholeNumbers(items) && std::isfinite(capacity))
            if (auto result = runningTotals(items, capacity, stopRequested,
                                            limits.runningTotalStates, limits.progress))
                return *result;
        return enumerate(items, capacity, stopRequested, limits.progress);
    }
    auto table = tableFor(items, capacity, limits);
    if (method == SearchMethod::DynamicProgramming) {
        if (!table)
            return enumerate(items, capacity, stopRequested, limits.progress);
        if (auto result = dynamicProgramming(items, *table, stopRequested))
            return *result;
        return greedyStart(items, capacity, byDecreasingRatio(items));
    }
    bool halves = halvesApply(items, capacity, limits);
    if (method == SearchMethod::MeetInTheMiddle) {
        if (!halves)
            return enumerate(items, capacity, stopRequested, limits.progress);
        if (auto result = meetInTheMiddle(items, capacity, stopRequested))
            return *result;
        return greedyStart(items, capacity, byDecreasingRatio(items));
    }

    // Solve lets the expanding core prove the highest price where the quick proofs do not;
    // SolveWith(BranchAndBound) keeps to the older proofs. Where the dynamic program's table
    // or the halves apply (both: the cheaper), the core's proof and its decision in order each
    // get the work that takes about as long as they do; past it they decide.
    SearchLimits bounded = limits;
    if ((table || halves) && method == SearchMethod::Auto) {
        // Measured: a state merged takes about 16 ns, a cell of the table about 2.
        constexpr std::uint64_t cellsPerMergedState = 8;
        constexpr std::uint64_t none = ~std::uint64_t{0};
        const std::uint64_t tableWork =
            table ? (table->room + 1) * items.size() / cellsPerMergedState + 1 : none;
        const std::uint64_t halvesCost = halves ? halvesWork(items.size()) : none;
        if (halvesCost < tableWork)
            table.reset();
        else
            halves = false;
        const std::uint64_t work = std::min(tableWork, halvesCost);
        bounded.coreWork = std::min(bounded.coreWork, work);
        bounded.decisionWork = std::min(bounded.decisionWork, work);
    }
    BranchAndBound search(items, capacity, stopRequested, bounded, BranchAndBound::Proofs::Use,
                          method == SearchMethod::Auto);
    SearchResult result =
        solveByBounds(method, search, items, capacity, table, halves, bounded, stopRequested);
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

// Runs solve and sets the result's Elapsed to the time it took.
template <typename Solver> SearchResult timed(Solver solve) {
    const auto start = std::chrono::steady_clock::now();
    SearchResult result = solve();
    const std::chrono::duration<double, std::ratio<86400>> elapsed =
        std::chrono::steady_clock::now() - start;
    result.Elapsed = elapsed.count();
    return result;
}

// Every total of whole weights is a multiple of their greatest common divisor, so the capacity
// rounded down to a multiple of it admits the same selections, and their bounds are tighter
// there: even weights never fill an odd capacity, and no bound has to prove that.
double lowestEquivalentCapacity(const ScaledProblem& scaled) {
    if (!(std::fabs(scaled.capacity) < 0x1p62))
        return scaled.capacity;
    std::int64_t divisor = 0;
    for (const TItem& item : scaled.items)
        divisor = std::gcd(divisor, static_cast<std::int64_t>(item.Weight));
    if (divisor <= 1)
        return scaled.capacity;
    const auto capacity = static_cast<std::int64_t>(scaled.capacity);
    std::int64_t multiples = capacity / divisor;
    if (capacity % divisor != 0 && capacity < 0)
        --multiples; // rounded down, not toward zero
    return static_cast<double>(multiples * divisor);
}

// Solves the problem times a power of ten, where every sum of doubles is exact; the price is
// then the exact total of the chosen items, rounded once.
SearchResult solveScaled(SearchMethod method, const ScaledProblem& scaled,
                         const std::atomic<bool>& stopRequested, const SearchLimits& limits) {
    if (limits.progress)
        limits.progress->scale.store(std::pow(10.0, scaled.decimals), std::memory_order_relaxed);
    SearchResult result = solveWithoutTiming(method, scaled.items, lowestEquivalentCapacity(scaled),
                                             stopRequested, limits);
    std::int64_t total = 0;
    for (const auto i : result.Selection)
        total += static_cast<std::int64_t>(scaled.items[i].Price);
    result.BestPrice = roundedDecimal(std::to_string(total), scaled.decimals);
    return result;
}

// Solves the items that the reductions keep: in the whole numbers of a double where they hold
// the totals, else over running totals in wider whole numbers; the enumeration where those
// would hold too many states.
SearchResult solveReduced(SearchMethod method, const ExactNumbers& numbers,
                          const std::atomic<bool>& stopRequested, const SearchLimits& limits) {
    if (limits.width == SearchLimits::Width::Auto) {
        if (const auto scaled = scaleToWholeNumbers(numbers))
            return solveScaled(method, *scaled, stopRequested, limits);
        if (method == SearchMethod::Auto && limits.coreWork != 0)
            if (auto result = coreAlone(numbers, stopRequested))
                return *result;
    }
    if (auto result =
            runningTotalsExactly(numbers, limits.width == SearchLimits::Width::AnySize,
                                 stopRequested, limits.runningTotalStates, limits.progress))
        return *result;
    return enumerateExactly(numbers, stopRequested, limits.progress);
}

// Takes out the items that never fit or never pay, solves the rest and names the chosen
// items by their original indices. The enumeration runs on the whole problem.
SearchResult solveExactly(SearchMethod method, const ExactNumbers& numbers,
                          const std::atomic<bool>& stopRequested, const SearchLimits& limits) {
    if (method == SearchMethod::Enumerate) {
        if (const auto scaled = scaleToWholeNumbers(numbers))
            return solveScaled(method, *scaled, stopRequested, limits);
        return enumerateExactly(numbers, stopRequested, limits.progress);
    }
    std::vector<char> keep(numbers.weights.size(), 1);
    if (limits.dropItemsThatNeverPay)
        markItemsThatNeverPay(numbers, keep);
    if (limits.dropItemsThatNeverFit)
        markItemsThatNeverFit(numbers, keep);
    const auto reduction = keepOnly(numbers, keep);
    if (!reduction)
        return solveReduced(method, numbers, stopRequested, limits);
    SearchResult result = solveReduced(method, reduction->numbers, stopRequested, limits);
    result.Selection = originalIndices(*reduction, result.Selection);
    return result;
}

} // namespace

} // namespace search

SearchLimits SearchLimits::defaults(std::size_t n) {
    SearchLimits limits;
    limits.ratioOrderNodes = std::max<std::uint64_t>(1'000'000, 100 * std::uint64_t{n});
    limits.itemOrderNodes = std::max<std::uint64_t>(1'000'000, 50 * std::uint64_t{n});
    return limits;
}

SearchResult SolveWith(SearchMethod method, const ExactNumbers& numbers,
                       const std::atomic<bool>& stopRequested, const SearchLimits& limits) {
    return search::timed(
        [&] { return search::solveExactly(method, numbers, stopRequested, limits); });
}

SearchResult SolveWith(SearchMethod method, const std::vector<TItem>& items, double capacity,
                       const std::atomic<bool>& stopRequested, const SearchLimits& limits) {
    return search::timed([&] {
        return search::solveExactly(method, exactNumbersOf(items, capacity), stopRequested, limits);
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
    return Solve(problem, stopRequested, nullptr);
}

SearchResult Solve(const Problem& problem, const std::atomic<bool>& stopRequested,
                   SearchProgress* progress) {
    const auto& items = *problem.Items;
    SearchLimits limits = SearchLimits::defaults(items.size());
    limits.progress = progress;
    if (problem.Exact)
        return SolveWith(SearchMethod::Auto, *problem.Exact, stopRequested, limits);
    return SolveWith(SearchMethod::Auto, items, problem.Capacity, stopRequested, limits);
}
