#pragma once

#include "problem.h"
#include "search/progress.h"
#include "search_result.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct ExactNumbers;

// Builds for tests, sanitizers and fuzzing define this as 1, so that a result contradicting a
// proof stops the program there; the shipped program recovers from it instead.
#ifndef SACKFILL_ABORT_ON_MISMATCH
#define SACKFILL_ABORT_ON_MISMATCH 0
#endif

// Solves the 0/1 knapsack problem exactly. The numbers are decimals, and totals are compared
// exactly as decimals (0.1 + 0.2 weighs exactly 0.3). The result is the one a depth-first
// enumeration of all fitting combinations in increasing index order defines: combinations are
// checked in post-order (every extension before the combination it extends), a combination
// that exceeds the capacity is not extended, and only a strictly higher price replaces the
// best. BestPrice is the exact total of the chosen items, rounded once to a double. Once
// stopRequested is set, the search ends quickly with the best recorded so far.
//
// Items that never fit or never pay leave the problem first. The numbers times the smallest
// power of ten that makes them whole are whole numbers; while their totals stay below 2^53
// the search runs on those. Problems with negative weights are solved by a dynamic program
// over running totals in item order; all others by a branch and bound in the same item order.
// For whole-number problems the highest price comes first, from a state search, a bound that
// counts items or the expanding core, and when the branch and bound backtracks too long,
// deciding the items one by one (or dynamic programming, or for a few dozen items meeting in
// the middle) finishes the job. Numbers whose totals pass 2^53, all positive, go to the
// expanding core alone where the weights (over their common divisor) stay below 2^62 and take
// at most 120 bits with the prices; others past 2^53 to the dynamic program over running totals
// in 128-bit whole numbers, or in whole numbers of any size where those do not hold them.
//
// This form takes each double as its shortest decimal (0.1 as 0.1).
SearchResult Solve(const std::vector<TItem>& items, double capacity,
                   const std::atomic<bool>& stopRequested);

// Solves a loaded problem with its numbers exactly as the file wrote them.
SearchResult Solve(const Problem& problem, const std::atomic<bool>& stopRequested);
// The same, reporting how far it has come in progress (which may be null) as it goes.
SearchResult Solve(const Problem& problem, const std::atomic<bool>& stopRequested,
                   SearchProgress* progress);

// The ways Solve can search; all give the same result where they apply.
enum class SearchMethod {
    Auto,               // what Solve does
    Enumerate,          // every fitting combination: applies to every problem
    BranchAndBound,     // non-negative weights and finite values
    DynamicProgramming, // integer weights and prices, with a table small enough to hold
    MeetInTheMiddle,    // integer weights and prices, at most SearchLimits::halvesItems items
};

// How far each method of Auto goes before the next one takes over, and what happens when one
// method's result contradicts what another has proven. Tests set tiny limits to drive every
// fallback; the defaults are what Solve uses.
struct SearchLimits {
    // Nodes of the ratio-order branch and bound that tries to prove the highest price.
    std::uint64_t ratioOrderNodes = 0;
    // Nodes of the item-order branch and bound before a fallback takes over (Auto only).
    std::uint64_t itemOrderNodes = 0;
    // Partial selections the state search may hold when it proves the highest price (at first,
    // and again after the bound that counts items), and when it decides the items in order.
    std::size_t quickStates = std::size_t{1} << 14;
    std::size_t provingStates = std::size_t{1} << 18;
    std::size_t decidingStates = std::size_t{1} << 18;
    // The partial selections that the quick attempts (holding quickStates: at first, and over
    // the items that the bound that counts items leaves open) may merge in all before they
    // give up: where the states stay many for long, that bound and the expanding core prove
    // the price sooner (some 30 ms).
    std::uint64_t quickWork = std::uint64_t{1} << 23;
    // Nodes of each search over the items tied at the bound that counts items (0: that bound
    // is not used).
    std::uint64_t tiedNodes = 1'000'000;
    // Where the state search gave up on the items that bound leaves open and the core's proof
    // over all the items has merged openItemsAfter states, the core over those items may merge
    // openItemsWork states in all before the proof goes on (0: it is not used). Tests make
    // both tiny.
    std::uint64_t openItemsAfter = std::uint64_t{1} << 22;
    std::uint64_t openItemsWork = std::uint64_t{1} << 22;
    // Cells of the dynamic program's table (a bit each) and its largest room.
    double tableCells = double(std::uint64_t{1} << 31);
    double tableRoom = double(std::uint64_t{1} << 22);
    // The most items for which meeting in the middle decides where no table applies: 2^20
    // subsets of each half, some 35 ms (0: never).
    std::size_t halvesItems = 40;
    // The reductions before the search: items that never fit (with the weights before them),
    // items that never pay (a weight of 0 or more and a negative price). Tests turn them off.
    bool dropItemsThatNeverFit = true;
    bool dropItemsThatNeverPay = true;
    // The whole numbers of the search past those of a double: 128 bits where they hold every
    // total and product, else any size. Tests force the wider ones on smaller problems.
    enum class Width { Auto, Wide, AnySize };
    Width width = Width::Auto;
    // Partial selections the search over running totals may record in all (negative weights,
    // and totals past those of a double); past it, the plain enumeration decides.
    std::size_t runningTotalStates = std::size_t{1} << 24;
    // States the expanding core may merge when it proves the highest price of a whole-number
    // problem, and again for each question of the decision in order (0: the core is not used;
    // by default it is held only by its memory).
    std::uint64_t coreWork = ~std::uint64_t{0};
    // States the core may merge for a quick question about one item of the decision in order;
    // where it gives up, the comparisons may take their turn, and then the question gets the
    // work the decision has left (0: no quick questions, tests).
    std::uint64_t questionWork = std::uint64_t{1} << 16;
    // A question with all the work left sets up the bound that counts items for the items it
    // asks about, which fixes most of them, and asks the core about the others; first the core
    // over all of them merges this many states an item, about what setting that bound up costs
    // (measured: the time of 100 to 300 merged states an item on 10 000 items). 0: none first;
    // nothing: no bound, the core answers over all of them (tests).
    std::optional<std::uint64_t> statesPerItemBeforeTheBound = 128;
    // Comparing the selections of the highest price with the one in hand decides the items in
    // order too, and takes turns with the questions: those merge comparisonsAfter states
    // first, then each run of the core comparing gets comparisonWork (four times as much in
    // all), then the questions as much again, and the next turn twice as much; a turn starts
    // where a quick question gives up. comparisonsAfter defaults to what the core merged to
    // prove the highest price, at least 2^22 (also without that proof), or to 0 where that proof
    // merged more than 2^22; comparisonWork to four times as much, at least 2^24.
    // comparisonWork 0: no comparisons (tests, as they set the first comparisons at once and
    // small).
    std::optional<std::uint64_t> comparisonsAfter;
    std::optional<std::uint64_t> comparisonWork;
    // States the core may merge to prove the highest price before a run that finds the first
    // selection of the highest price in item order proves it instead, from the best selection
    // so far (where the proof is dear, that run follows it anyway); 0: never. That run may hold
    // firstStates at once (0: as many as its memory holds) before the plain proof goes on
    // instead. Tests make both tiny.
    std::uint64_t firstAfter = std::uint64_t{1} << 24;
    std::size_t firstStates = 0;
    // The most selections of the highest price that the core's proof lists where no more reach
    // it: the first of them in item order is the result, and the decision in order has nothing
    // to look for (0: none listed).
    std::size_t listedSelections = 1024;
    // It lists them only where it has not proven the price within listedAfter merged states (it
    // then starts over): where the proof is cheap, so is deciding in order (0: from the start).
    std::uint64_t listedAfter = std::uint64_t{1} << 22;
    // States the core may merge for the decision in order before, where a quick proof did
    // without the bound that counts items, that bound is set up and the branch and bound runs
    // again (then the decision starts over). Tests make it 0.
    std::uint64_t countBoundAfter = std::uint64_t{1} << 20;
    // States the core may merge in all, for every question and comparison of the decision in
    // order together; past it the decision gives up. Solve sets it where the dynamic program's
    // table applies, to what costs about as much time as the table: that then decides instead.
    std::uint64_t decisionWork = ~std::uint64_t{0};
    // A result that misses a proven highest price, or does not fit, is a bug. With this set the
    // program says so on standard error and aborts; otherwise the search starts again with the
    // plain branch and bound, which relies on no earlier proof.
    bool abortOnMismatch = SACKFILL_ABORT_ON_MISMATCH;
    // Test support: changes the result before it is checked, to drive the path above.
    void (*tamper)(SearchResult&) = nullptr;
    // Where the search reports its best price so far and a proven bound; none when null.
    SearchProgress* progress = nullptr;

    // The limits Solve uses for a problem of n items.
    static SearchLimits defaults(std::size_t n);
};

// Solves with the given method, or by enumeration where that method does not apply; items and
// capacity taken as the shortest decimals of the doubles, or the exact numbers given.
SearchResult SolveWith(SearchMethod method, const std::vector<TItem>& items, double capacity,
                       const std::atomic<bool>& stopRequested);
SearchResult SolveWith(SearchMethod method, const std::vector<TItem>& items, double capacity,
                       const std::atomic<bool>& stopRequested, const SearchLimits& limits);
SearchResult SolveWith(SearchMethod method, const ExactNumbers& numbers,
                       const std::atomic<bool>& stopRequested, const SearchLimits& limits);
