#include "search/expanding_core.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <limits>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include <unistd.h>

namespace search {

namespace {

__extension__ typedef __int128 Wide;

// A selection as the greedy one changed on the core: its totals and the last of its changes.
template <typename Price> struct StateOf {
    std::int64_t weight;
    Price price;
    std::uint32_t change;    // 0: no change
    std::int32_t count : 31; // the number of items chosen
    // Where ties are counted: a state that dominance dropped had the same price, so another
    // selection completes like this one.
    std::uint32_t shared : 1;
};
static_assert(sizeof(StateOf<std::int64_t>) == 24);

// The same when comparing with a reference selection, with how the state's selection first
// differs from it on the core's items (Rank). Kept apart so that the plain search merges
// states of 24 bytes.
template <typename Price> struct RankedStateOf {
    std::int64_t weight;
    Price price;
    std::uint32_t change;
    std::int32_t count;
    std::int32_t rank;
    std::int32_t second; // the rank of the second difference (in the state's padding)
};

// The changes of the states' selections (an item added after the break item or removed before
// it), each with the change made before it: a tree whose root is record 0. A step adds all its
// records for one item, so the item is kept once for each run of records of the same item, and
// a record takes four bytes.
class ChangeRecords {
  public:
    std::size_t size() const { return before_.size(); }
    std::size_t bytes() const {
        return before_.size() * sizeof(std::uint32_t) + runs_.capacity() * sizeof(Run);
    }
    std::uint32_t before(std::uint32_t u) const { return before_[u]; }
    // The item that record u changes (its position in the order by price per weight).
    std::uint32_t item(std::uint32_t u) const { return runs_[runOf(u)].item; }
    // The run of record u, and u's item given a run at or after u's: for walks back along the
    // records, which find each item without a search.
    std::size_t runOf(std::uint32_t u) const {
        return std::size_t(
                   std::upper_bound(runs_.begin(), runs_.end(), u,
                                    [](std::uint32_t v, const Run& r) { return v < r.first; }) -
                   runs_.begin()) -
               1;
    }
    std::uint32_t item(std::uint32_t u, std::size_t& run) const {
        while (runs_[run].first > u)
            --run;
        return runs_[run].item;
    }
    // Adds a record and returns it.
    std::uint32_t add(std::uint32_t item, std::uint32_t before) {
        const auto u = static_cast<std::uint32_t>(before_.size());
        if (runs_.empty() || runs_.back().item != item)
            runs_.push_back({u, item});
        before_.push_back(before);
        return u;
    }
    // Keeps the root and the records that marked(u) holds, in their order, each now leading to
    // place(before); with shrink, gives the memory of the others back. Returns how many are
    // kept, or nothing where stopped() said so (the records are then of no use).
    template <typename Marked, typename Place, typename Stopped>
    std::optional<std::uint32_t> keepOnly(Marked marked, Place place, bool shrink,
                                          Stopped stopped) {
        std::vector<Run> runs{runs_.front()};
        std::size_t run = 0;
        std::uint32_t kept = 1;
        for (std::uint32_t u = 1; u < before_.size(); ++u) {
            if (u % 65536 == 1 && stopped())
                return std::nullopt;
            while (run + 1 < runs_.size() && runs_[run + 1].first <= u)
                ++run;
            if (!marked(u))
                continue;
            if (runs.back().item != runs_[run].item)
                runs.push_back({kept, runs_[run].item});
            before_[kept++] = place(before_[u]);
        }
        before_.resize(kept);
        if (shrink)
            before_.shrink_to_fit();
        runs_ = std::move(runs);
        return kept;
    }

  private:
    struct Run {
        std::uint32_t first; // the first record of the run
        std::uint32_t item;
    };
    // A deque: growing it never copies the records, which would hold up a stop.
    std::deque<std::uint32_t> before_;
    std::vector<Run> runs_;
};

using Outcome = ExpandingCoreResult::Outcome;

// The set bits of x. std::popcount is a library call where the target may lack the popcnt
// instruction (the baseline of x86-64), and a clean-up counts bits for every record it keeps;
// this is a few inline operations.
inline std::uint32_t bitCount(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0f;
    return static_cast<std::uint32_t>((x * 0x0101010101010101) >> 56);
}

// How a selection first differs from a reference selection in item order, as one number that
// grows with what the difference is worth: with N items and the first difference at item q,
// 2N - q where the selection takes item q (it comes before the reference in the enumeration's
// order, the earlier q the better), N where they do not differ, and q where it leaves item q
// (the earlier q the worse). Changing more items keeps this order: of two selections, the one
// with the higher rank still has it (or both the same) once both change the same further items,
// since the earliest difference of all decides. So a state of no more weight, no less price and
// no lower rank than another dominates it.
class Rank {
  public:
    explicit Rank(std::int32_t items) : n_(items) {}
    std::int32_t same() const { return n_; }
    std::int32_t taking(std::int32_t q) const { return 2 * n_ - q; }
    std::int32_t leaving(std::int32_t q) const { return q; }
    // The rank after a difference at an item not seen before (or same()).
    std::int32_t combined(std::int32_t rank, std::int32_t difference) const {
        return at(difference) < at(rank) ? difference : rank;
    }
    // The ranks of the first two differences after one more: two selections with the same
    // first difference agree up to their second, which then orders them the same way.
    void add(std::int32_t& first, std::int32_t& second, std::int32_t difference) const {
        if (at(difference) < at(first)) {
            second = first;
            first = difference;
        } else if (at(difference) < at(second)) {
            second = difference;
        }
    }

  private:
    // The item of the first difference; N where there is none.
    std::int32_t at(std::int32_t rank) const { return rank > n_ ? 2 * n_ - rank : rank; }
    std::int32_t n_;
};

// The lowest value of a price type (numeric_limits knows no 128-bit type in standard mode).
template <typename Price> constexpr Price lowestPrice() {
    if constexpr (std::is_same_v<Price, std::int64_t>)
        return std::numeric_limits<std::int64_t>::min();
    else
        return static_cast<Price>(Wide{-1} << 127);
}

// The greatest common divisor of a and b, of any sign but not the lowest (0 where both are 0).
template <typename Price> Price greatestCommonDivisor(Price a, Price b) {
    if constexpr (std::is_same_v<Price, std::int64_t>)
        return std::gcd(a, b);
    else
        return wideGcd(a, b);
}

// Memory is given back on a thread of its own where there is much of it: giving back a
// gigabyte takes a tenth of a second, longer than a stop may wait. So goes the core's memory
// after a stop, and a list of states that the next step outgrows.
template <typename Held> void release(Held held) {
    try {
        std::thread([held = std::move(held)] {}).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the memory goes back here.
    }
}

// Comparing: whether the search compares the selections of the highest price with a reference
// (compareWith) instead of looking for the highest price. Prices are 64-bit whole numbers, or
// 128-bit ones where every product of a price and a weight that a bound takes still fits in 128
// bits (takesWidePrices).
template <bool Comparing, typename Price = std::int64_t> class ExpandingCore {
    using State = std::conditional_t<Comparing, RankedStateOf<Price>, StateOf<Price>>;

  public:
    ExpandingCore(std::vector<std::int64_t> weights, std::vector<Price> prices,
                  std::int64_t capacity, const std::atomic<bool>& stop,
                  const ExpandingCoreLimits& limits, std::optional<Price> target, TargetUse use)
        : w_(std::move(weights)), p_(std::move(prices)), c_(capacity), stop_(stop), limits_(limits),
          target_(target), firstReaching_(target && use == TargetUse::FirstReaching),
          cleanUpAt_(std::max<std::size_t>(limits.firstCleanUp, 2)), stepOf_(w_.size(), 0),
          rank_(0) {}

    // Compares every selection that reaches the target (the highest price) with reference, a
    // selection that reaches it, one flag per item in the core's order; positions: each item's
    // place in item order, below places. The run then keeps, of the selections reaching the
    // target, the one of the highest rank (Rank), and only states that can still reach it.
    // With findFirst, the target is only a price that the reference reaches: a selection worth
    // more raises it, and the run goes on to the highest price; of its selections, the run
    // keeps the first in item order (where ranks tie, the second difference and then the
    // change records tell).
    void compareWith(std::vector<char> reference, std::vector<std::int32_t> positions,
                     std::int32_t places, bool findFirst) {
        reference_ = std::move(reference);
        positions_ = std::move(positions);
        rank_ = Rank(places);
        findFirst_ = findFirst;
    }

    // Runs the search; taken receives the best selection, one flag per item in the order by
    // price per weight.
    Outcome run(Price& price, std::vector<char>& taken, std::size_t& peakStates) {
        const auto n = static_cast<std::ptrdiff_t>(w_.size());
        std::int64_t weight = 0;
        Price breakPrice = 0;
        std::ptrdiff_t b = 0;
        while (b < n && weight + w_[std::size_t(b)] <= c_) {
            weight += w_[std::size_t(b)];
            breakPrice += p_[std::size_t(b)];
            ++b;
        }
        taken.assign(w_.size(), 0);
        std::fill(taken.begin(), taken.begin() + b, 1);
        // The greedy selection: the items before the break item, then every later one that
        // still fits.
        best_ = breakPrice;
        std::int64_t room = c_ - weight;
        for (std::ptrdiff_t k = b; k < n; ++k) {
            if (w_[std::size_t(k)] <= room) {
                room -= w_[std::size_t(k)];
                best_ += p_[std::size_t(k)];
                taken[std::size_t(k)] = 1;
            }
        }
        price = best_;
        if constexpr (Comparing)
            return compare(b, weight, breakPrice, price, taken, peakStates);
        if (b == n || (firstReaching_ && best_ >= *target_))
            return Outcome::Proven;
        greedy_ = taken;
        bestChange_ = none;
        chooseDivisor(std::size_t(b));
        // With a target, the states need only beat the price below it.
        const Price greedyPrice = best_;
        if (target_)
            best_ = firstReaching_ ? *target_ - 1 : std::max(best_, *target_ - 1);
        ties_.counting = limits_.countTies && !target_;
        listing_ = ties_.counting && limits_.listTies > 1;
        ties_.found = ties_.counting && breakPrice == best_ ? 1 : 0;
        if (listing_) {
            if (ties_.found == 1)
                reached_.push_back({0, weight}); // the selection before the break item
            prefixWeight_.assign(w_.size() + 1, 0);
            prefixPrice_.assign(w_.size() + 1, 0);
            for (std::size_t j = 0; j < w_.size(); ++j) {
                prefixWeight_[j + 1] = prefixWeight_[j] + w_[j];
                prefixPrice_[j + 1] = prefixPrice_[j] + p_[j];
            }
        }
        pairedAt_ = limits_.pairingStates;
        placeBreak(b, weight, breakPrice);
        setNeed();
        states_.push_back(startState(weight, breakPrice, b));
        if (!keep(states_.front()))
            states_.clear();
        greedyPrice_ = greedyPrice;
        return finish(grow(peakStates), price, taken);
    }

    // Goes on after run gave up at its work (setWork raises it).
    Outcome resume(Price& price, std::vector<char>& taken, std::size_t& peakStates) {
        return finish(grow(peakStates), price, taken);
    }

    // The states merged in all before the search gives up (0: no limit).
    void setWork(std::uint64_t work) { limits_.work = work; }

    std::uint64_t work() const { return work_; }

    // Whether the search, counting ties, found one selection of the best price and no other.
    bool unique() const { return ties_.counting && ties_.found == 1; }

    // Whether the states and their records hold more memory than the budget.
    bool overMemory() const { return bytesHeld() > limits_.memoryBudget; }

    // Where the search, counting ties, proved the highest price and no more than
    // ExpandingCoreLimits::listTies selections reach it: those selections, one flag per item in
    // the order by price per weight; else none. Each is that of a state that reached the price
    // or, where dominance dropped a state for one of the same price, that of the dropped one
    // with the same later changes, where that still fits: dominance drops no other selection
    // of that price, and the bounds none (ties are counted).
    // Called once the search is over: the states left go first.
    std::vector<std::vector<char>> listed() {
        std::vector<std::vector<char>> selections;
        if (!listing_ || !ties_.counting || ties_.found > limits_.listTies)
            return selections;
        // Without the states, a clean-up keeps only the records of the selections reached and the
        // states dropped for them (or for their earlier states, and so on).
        states_.clear();
        if (!cleanUp())
            return selections;
        std::sort(alternatives_.begin(), alternatives_.end(),
                  [](const Alternative& x, const Alternative& y) { return x.kept < y.kept; });
        std::vector<std::uint32_t> above;
        for (const Reached& r : reached_)
            if (!list(r.change, none, none, r.weight, above, selections))
                return {};
        // A state that reached the price and was dropped later for one of the same price is
        // listed twice.
        std::sort(selections.begin(), selections.end());
        selections.erase(std::unique(selections.begin(), selections.end()), selections.end());
        return selections;
    }

  private:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

    // The best price and selection once the states are grown (or given up).
    Outcome finish(Outcome outcome, Price& price, std::vector<char>& taken) const {
        price = bestChange_ != none ? best_ : greedyPrice_;
        if (bestChange_ != none)
            traceBest(std::ptrdiff_t(break_), taken);
        else
            taken = greedy_;
        return outcome;
    }

    // The break item b, the totals of the items before it, and the root of the change records.
    void placeBreak(std::ptrdiff_t b, std::int64_t weight, Price price) {
        removeNext_ = b - 1;
        addNext_ = b;
        break_ = std::size_t(b);
        breakWeight_ = weight;
        breakPrice_ = price;
        changes_.add(0, 0);
    }

    // The best selection, one flag per item: the items before the break item b changed by the
    // records that lead to bestChange_.
    void traceBest(std::ptrdiff_t b, std::vector<char>& taken) const {
        taken.assign(w_.size(), 0);
        std::fill(taken.begin(), taken.begin() + b, 1);
        if (stoppedInCleanUp_) {
            for (const std::uint32_t item : bestItems_)
                taken[item] ^= 1;
            return;
        }
        for (std::uint32_t u = bestChange_; u != 0; u = changes_.before(u))
            taken[changes_.item(u)] ^= 1;
    }

    // The selection before the break item b, as the first state.
    State startState(std::int64_t weight, Price price, std::ptrdiff_t b) {
        chooseCounted();
        State s{};
        s.weight = weight;
        s.price = price;
        for (std::ptrdiff_t j = 0; j < b; ++j)
            s.count += countOf(std::size_t(j));
        if constexpr (Comparing)
            s.rank = s.second = rank_.same();
        return s;
    }

    // Grows the core, alternately on both sides, until no state is left or every item is in.
    Outcome grow(std::size_t& peakStates) {
        const auto n = static_cast<std::ptrdiff_t>(w_.size());
        bool add = true;
        Outcome outcome = Outcome::Proven;
        while (!states_.empty()) {
            peakStates = std::max(peakStates, states_.size());
            if (limits_.states != 0 && states_.size() > limits_.states)
                return Outcome::OverBudget;
            const bool canAdd = addNext_ < n;
            const bool canRemove = removeNext_ >= 0;
            if (!canAdd && !canRemove)
                break;
            // An item that no better selection changes stays out of the core.
            if (!canAdd || (canRemove && !add)) {
                const std::ptrdiff_t k = removeNext_--;
                if (!staysAsBroken(k))
                    outcome = step(k, false);
                if (unfinished_)
                    removeNext_ = k; // a run that goes on (resume) takes the step again
                add = true;
            } else {
                const std::ptrdiff_t k = addNext_++;
                if (!staysAsBroken(k))
                    outcome = step(k, true);
                if (unfinished_)
                    addNext_ = k;
                add = false;
            }
            unfinished_ = false;
            if (outcome != Outcome::Proven || (firstReaching_ && bestChange_ != none) ||
                aboveTarget_)
                break;
            if (!surrogateTried_ && states_.size() > limits_.cardinalityStates)
                useCardinality();
            // Pairing raises the best price, which a comparison already knows.
            if (!Comparing && states_.size() >= pairedAt_ && pairWithOutsideItems())
                break;
        }
        return droppedAtStop_ ? Outcome::Stopped : outcome;
    }

    // The run of compareWith: the break item is b, the items before it weigh weight and are
    // worth breakPrice. Every selection that reaches the target is the highest price; of those,
    // taken receives the one that differs first from the reference by taking an item, at the
    // earliest item (the reference itself where none does), and price the target. A selection
    // above the target ends the run with it (the target was not the highest price).
    Outcome compare(std::ptrdiff_t b, std::int64_t weight, Price breakPrice, Price& price,
                    std::vector<char>& taken, std::size_t& peakStates) {
        const auto n = w_.size();
        // The items where the selection before the break item differs from the reference, by
        // their place in item order; those outside the core decide the rank with the state's.
        for (std::size_t k = 0; k < n; ++k)
            if (reference_[k] != (std::ptrdiff_t(k) < b))
                differences_.push_back({positions_[k],
                                        std::ptrdiff_t(k) < b ? rank_.taking(positions_[k])
                                                              : rank_.leaving(positions_[k]),
                                        k});
        std::sort(differences_.begin(), differences_.end(),
                  [](const Difference& x, const Difference& y) { return x.position < y.position; });
        inCore_.assign(n, 0);
        best_ = *target_ - 1;
        bestRank_ = rank_.same();
        pairedAt_ = std::numeric_limits<std::size_t>::max();
        placeBreak(b, weight, breakPrice);
        const State start = startState(weight, breakPrice, b);
        if (reaches(start, 0, none))
            record(start, 0);
        Outcome outcome = Outcome::Proven;
        // Where every item fits, the selection before the break item is the only candidate.
        if (b < static_cast<std::ptrdiff_t>(n) && !aboveTarget_) {
            chooseDivisor(std::size_t(b));
            setNeed();
            if (keep(start))
                states_.push_back(start);
            outcome = grow(peakStates);
        }
        if (bestChange_ == none) {
            taken = reference_;
            price = *target_;
        } else {
            traceBest(b, taken);
            price = bestPrice_;
        }
        return outcome;
    }

    // The rank of the first difference among the items outside the core.
    std::int32_t outsideRank() {
        while (nextDifference_ < differences_.size() && inCore_[differences_[nextDifference_].item])
            ++nextDifference_;
        return nextDifference_ < differences_.size() ? differences_[nextDifference_].rank
                                                     : rank_.same();
    }

    // Whether s fits and reaches the target with a higher rank than the best so far (with
    // findFirst_, a selection that comes before it in item order), or beats the target. Its
    // selection is that of record change, with the item extra (none: no item) changed too.
    bool reaches(const State& s, std::uint32_t change, std::uint32_t extra) {
        if (s.weight > c_ || s.price <= best_)
            return false;
        if (s.price > *target_)
            return true;
        const std::int32_t rank = rank_.combined(s.rank, outsideRank());
        return rank > bestRank_ || (findFirst_ && rank == bestRank_ && bestChange_ != none &&
                                    comesFirst(change, extra, bestChange_, none));
    }

    // A state the merge has kept, as comesBefore compares it: its ranks and its selection, that of
    // record change with the item extra (none: no item) changed too.
    struct Tied {
        std::int32_t rank = 0;
        std::int32_t second = 0;
        std::uint32_t change = 0;
        std::uint32_t extra = none;
    };

    // Whether s (its selection that of its record with extra changed too) comes before tied: a
    // higher rank; with findFirst_, where ranks tie, a higher second rank, then the records.
    bool comesBefore(const State& s, std::uint32_t extra, const Tied& tied) {
        if (s.rank != tied.rank)
            return s.rank > tied.rank;
        if (!findFirst_)
            return false;
        if (s.second != tied.second)
            return s.second > tied.second;
        return comesFirst(s.change, extra, tied.change, tied.extra);
    }

    // Whether the selection of record a, with the item extraA (none: no item) changed too, comes
    // before that of record b (with extraB) in item order: at the first item where they differ,
    // it takes it. Both are the selection before the break item changed by their records, so they
    // differ on the items that exactly one of them changes below the record where their records
    // meet, and the one that changes such an item takes it where it lies after the break item.
    // Used where ranks tie, which makes the order of the states that of their selections,
    // whatever the reference.
    bool comesFirst(std::uint32_t a, std::uint32_t extraA, std::uint32_t b, std::uint32_t extraB) {
        std::int32_t firstPosition = std::numeric_limits<std::int32_t>::max();
        bool firstTaken = false; // by a
        const auto differs = [&](std::uint32_t item, bool ofA) {
            if (positions_[item] < firstPosition) {
                firstPosition = positions_[item];
                firstTaken = (item >= break_) == ofA;
            }
        };
        // The extras are the item of the step now, which the other may change with its latest
        // record (an item both change is the same in both).
        std::size_t runA = changes_.runOf(a);
        std::size_t runB = changes_.runOf(b);
        if (extraA != extraB) {
            if (extraA != none) {
                if (b != 0 && changes_.item(b, runB) == extraA)
                    b = changes_.before(b);
                else
                    differs(extraA, true);
            }
            if (extraB != none) {
                if (a != 0 && changes_.item(a, runA) == extraB)
                    a = changes_.before(a);
                else
                    differs(extraB, false);
            }
        }
        // A record leads to an earlier one, of an item that joined the core earlier: walking
        // back from the later of the two meets the records of an item both change together.
        while (a != b) {
            ++walked_;
            const std::uint32_t itemA = a != 0 ? changes_.item(a, runA) : none;
            const std::uint32_t itemB = b != 0 ? changes_.item(b, runB) : none;
            if (itemA == itemB) {
                a = changes_.before(a);
                b = changes_.before(b);
            } else if (a > b) {
                differs(itemA, true);
                a = changes_.before(a);
            } else {
                differs(itemB, false);
                b = changes_.before(b);
            }
        }
        return firstTaken;
    }

    // Makes s (its change record is change), which reaches the target, the best so far.
    void record(const State& s, std::uint32_t change) {
        if (findFirst_ && s.price > *target_) {
            target_ = s.price;
            best_ = s.price - 1;
            setNeed();
        }
        aboveTarget_ = s.price > *target_;
        bestRank_ = rank_.combined(s.rank, outsideRank());
        bestPrice_ = s.price;
        bestChange_ = change;
    }

    // Whether every selection that beats the best price takes item k where it lies before the
    // break item, and leaves it where it lies after (Dembo and Hammer's bound): with r the price
    // per weight of the break item, a selection's price is r times its weight plus p - r w of
    // each item it holds, at most r c plus the sum of p - r w over the items before the break
    // item, less |p - r w| of item k where the selection changes it.
    bool staysAsBroken(std::ptrdiff_t k) const {
        const auto j = std::size_t(k);
        const Wide w = w_[break_];
        const Wide p = p_[break_];
        const Wide bound = Wide(breakPrice_) * w + Wide(c_ - breakWeight_) * p;
        Wide loss = Wide(p_[j]) * w - p * w_[j];
        if (loss < 0)
            loss = -loss;
        return bound - loss < need_ * w;
    }

    // The lowest price that a bound at a price per weight of mu or more must reach to beat the
    // best price. Every selection's price is mu times its weight plus a multiple of g plus one
    // of the residues (mu, g and the residues chosen at the start), at most mu c plus as much:
    // a bound B that allows that much for the price beyond mu c allows B - mu c rounded down to
    // a residue plus a multiple of g. Set each time the best price or the core changes; so are
    // the prices that the bounds at the next items outside the core on both sides must reach
    // (keep): rounded where that item's price per weight is mu or more. Not inlined: a step
    // calls it once, and in line it makes the merge of the states slower.
    [[gnu::noinline]] void setNeed() {
        const Wide base = Wide(mu_) * c_;
        need_ = 0;
        for (std::size_t r = 0; r < residues_.size(); ++r) {
            const Wide above = aim() - base - residues_[r]; // ceil(above / g), as g > 0
            const Wide steps = above > 0 ? (above + g_ - 1) / g_ : -(-above / g_);
            const Wide need = base + residues_[r] + steps * g_;
            need_ = r == 0 ? need : std::min(need_, need);
        }
        const auto rounded = [&](std::ptrdiff_t k) {
            return k >= 0 && std::size_t(k) < ratioAtLeastMu_ ? need_ : aim();
        };
        needAfter_ = rounded(addNext_);
        needBefore_ = rounded(removeNext_);
        if (listing_)
            setHeaviest();
    }

    // Listing: how much more than the state kept for it a dropped state may weigh and still be
    // listed. A selection worth the best price or more weighs no less than the items by price per
    // weight until their prices reach it (the last of them in part), so with more than the
    // capacity less that added, it never fits.
    void setHeaviest() {
        const auto reaching = std::lower_bound(prefixPrice_.begin(), prefixPrice_.end(), best_);
        if (best_ <= 0) {
            heaviest_ = c_;
        } else if (reaching == prefixPrice_.end()) {
            heaviest_ = -1;
        } else {
            const auto j = std::size_t(reaching - prefixPrice_.begin()) - 1; // the one in part
            const Wide part = Wide(best_ - prefixPrice_[j]) * w_[j];
            const Wide lightest = prefixWeight_[j] + (part + p_[j] - 1) / p_[j];
            heaviest_ = static_cast<std::int64_t>(std::max<Wide>(Wide(c_) - lightest, -1));
        }
    }

    // Chooses mu and g: of mu = 0 and mu the break item's price per weight rounded down, the
    // one where p - mu w of every item has the larger common divisor g (1 for neither). Up to
    // three items may be left out of the divisor (a few items apart from a pattern the others
    // follow, leaveOut): their p - mu w, added in each subset, give the residues modulo g that a
    // price may have beyond mu times its weight. Of the choices, the one whose g over the count
    // of its residues (the spacing of the prices allowed) is the largest.
    void chooseDivisor(std::size_t b) {
        const Price candidates[] = {0, p_[b] / w_[b]};
        Wide spacing = 1;
        for (const Price mu : candidates) {
            Price g = 0;
            bool fits = true;
            for (std::size_t j = 0; j < w_.size() && g != 1; ++j) {
                Price q;
                if (__builtin_mul_overflow(mu, w_[j], &q) || __builtin_sub_overflow(p_[j], q, &q) ||
                    q == lowestPrice<Price>()) {
                    fits = false;
                    break;
                }
                g = greatestCommonDivisor(g, q);
            }
            if (!fits)
                continue;
            std::vector<Wide> residues{0};
            leaveOut(mu, g, residues);
            const Wide apart = Wide(g) / Wide(residues.size());
            if (apart > spacing) {
                spacing = apart;
                g_ = g;
                mu_ = mu;
                residues_ = std::move(residues);
            }
        }
        // The items come by price per weight: those before the break item have mu or more.
        // Without a divisor nothing is rounded, and the bounds need not ask.
        ratioAtLeastMu_ = g_ > 1 ? b : 0;
        while (g_ > 1 && ratioAtLeastMu_ < w_.size() &&
               p_[ratioAtLeastMu_] >= Wide(mu_) * w_[ratioAtLeastMu_])
            ++ratioAtLeastMu_;
    }

    // Up to three items left out of the divisor g of p - mu w (each fits Price), where that
    // makes g larger over the residues' count. With at most three of them, five of the first
    // eight items are not among them, and the divisor of all the others divides the divisor of
    // any two of those: each pair's divisor is tried, the items it does not divide left out
    // (where they are at most three), and the largest spacing kept.
    void leaveOut(Price mu, Price& g, std::vector<Wide>& residues) const {
        const std::size_t n = w_.size();
        const auto q = [&](std::size_t j) { return p_[j] - mu * w_[j]; };
        std::vector<Price> tried;
        const std::size_t first = std::min<std::size_t>(n, 8);
        for (std::size_t a = 0; a < first; ++a) {
            for (std::size_t b = a + 1; b < first; ++b) {
                const Price pair = greatestCommonDivisor(q(a), q(b));
                if (pair <= g || std::find(tried.begin(), tried.end(), pair) != tried.end())
                    continue;
                tried.push_back(pair);
                Price divisor = 0;
                std::vector<Price> left;
                for (std::size_t j = 0; j < n && left.size() <= 3; ++j) {
                    if (q(j) % pair == 0)
                        divisor = greatestCommonDivisor(divisor, q(j));
                    else
                        left.push_back(q(j));
                }
                if (left.size() > 3)
                    continue;
                std::vector<Wide> sums{0};
                for (const Price r : left) {
                    const std::size_t count = sums.size();
                    for (std::size_t k = 0; k < count; ++k)
                        sums.push_back(((sums[k] + r) % divisor + divisor) % divisor);
                }
                std::sort(sums.begin(), sums.end());
                sums.erase(std::unique(sums.begin(), sums.end()), sums.end());
                if (Wide(divisor) / Wide(sums.size()) > Wide(g) / Wide(residues.size())) {
                    g = divisor;
                    residues = std::move(sums);
                }
            }
        }
    }

    // Whether a completion of the state might beat the best price: its weight beyond the
    // capacity removed, or its room filled, at the price per weight of the next item outside
    // the core on that side (the items farther out have no more price per weight after the
    // break and no less before it).
    bool keep(const State& s) const {
        const Wide gain = Wide(s.price) - aim();
        if (s.weight <= c_) {
            if (addNext_ >= static_cast<std::ptrdiff_t>(w_.size()))
                return gain >= 0;
            const auto k = std::size_t(addNext_);
            if ((Wide(s.price) - needAfter_) * w_[k] + Wide(c_ - s.weight) * p_[k] < 0)
                return false;
        } else {
            if (removeNext_ < 0)
                return false;
            const auto k = std::size_t(removeNext_);
            if ((Wide(s.price) - needBefore_) * w_[k] + Wide(c_ - s.weight) * p_[k] < 0)
                return false;
        }
        return !surrogateValid_ || keepCounted(s, gain);
    }

    // The same with the count of items: every selection that beats the best price holds at
    // most count_ items (lambda >= 0) or at least count_ items (lambda < 0), so a completion that
    // adds the items A and removes the items R has w(A) - w(R) <= c - W and, times lambda,
    // lambda (|A| - |R|) <= lambda (count_ - count); their sum bounds the change of the weights
    // w + lambda, and where no item outside the core after the break has a higher price per such
    // weight than one before it, that change times the best (or, when weight must go, the worst)
    // of those ratios bounds the gain. The bound is on only where the weights, lambda n and the
    // prices each stay below 2^62 in all (useCardinality): gain and slack fit in 64 bits, and
    // each product is one multiply.
    // The items of those ratios are set with surrogateValid_ (checkCounted), at each step.
    bool keepCounted(const State& s, Wide wideGain) const {
        const auto gain = static_cast<Price>(wideGain);
        const std::int64_t slack = (c_ - s.weight) + lambda_ * (count_ - s.count);
        const Ratio& ratio = slack >= 0 ? bestAdded_ : worstRemoved_;
        if (!ratio.any)
            return slack >= 0 && gain >= 0;
        return Wide(gain) * ratio.weight + Wide(slack) * ratio.price >= 0;
    }

    // Whether the bound that counts items counts item j (1) or not (0).
    std::int32_t countOf(std::size_t j) const { return uncounted_.empty() ? 1 : !uncounted_[j]; }
    std::int64_t countedWeight(std::size_t j) const { return w_[j] + lambda_ * countOf(j); }

    // The bound counts every item but the few lightest that weigh less than half the fourth
    // lightest: a lambda below 0 keeps each counted weight + lambda above 0, and the lightest
    // counted item sets how far below. Where a light item or two lie apart from the others
    // (prices a constant below the weights, and one small item), those are left out.
    void chooseCounted() {
        const std::size_t n = w_.size();
        if (n < 5)
            return;
        std::vector<std::size_t> lightest(n); // the first four by weight
        std::iota(lightest.begin(), lightest.end(), std::size_t{0});
        std::partial_sort(lightest.begin(), lightest.begin() + 4, lightest.end(),
                          [&](std::size_t a, std::size_t b) {
                              return w_[a] < w_[b] || (w_[a] == w_[b] && a < b);
                          });
        for (std::size_t k = 0; k < 3; ++k) {
            if (2 * w_[lightest[k]] >= w_[lightest[3]])
                break;
            uncounted_.resize(n, 0);
            uncounted_[lightest[k]] = 1;
        }
    }

    // Whether item i has a higher price per weight + lambda than item j.
    bool aheadCounted(std::size_t i, std::size_t j) const {
        return Wide(p_[i]) * countedWeight(j) > Wide(p_[j]) * countedWeight(i);
    }

    // Whether the counted bound holds for the current core: the best ratio after it is no higher
    // than the worst before it.
    void checkCounted() {
        const auto n = static_cast<std::ptrdiff_t>(w_.size());
        const auto ratioOf = [&](bool any, std::size_t r) {
            return any ? Ratio{true, countedWeight(r), p_[r]} : Ratio{};
        };
        bestAdded_ = ratioOf(addNext_ < n, addNext_ < n ? bestAdd_[std::size_t(addNext_)] : 0);
        worstRemoved_ = ratioOf(removeNext_ >= 0,
                                removeNext_ >= 0 ? worstRemove_[std::size_t(removeNext_)] : 0);
        surrogateValid_ = surrogateOn_ && (addNext_ >= n || removeNext_ < 0 ||
                                           !aheadCounted(bestAdd_[std::size_t(addNext_)],
                                                         worstRemove_[std::size_t(removeNext_)]));
    }

    // The linear relaxation's bound with the weights w + lambda and the capacity
    // c + lambda * count, in floating point: only to choose lambda. The items are split around
    // the one the relaxation breaks at by repeated selection, without sorting them: linear time
    // on average, as it runs many times on every item.
    long double countedRelaxation(std::int64_t lambda, std::int64_t count) const {
        struct Entry {
            long double ratio;
            long double weight;
            long double price;
        };
        std::vector<Entry> entries(w_.size());
        for (std::size_t j = 0; j < w_.size(); ++j) {
            const auto weight = static_cast<long double>(w_[j] + lambda * countOf(j));
            entries[j] = {static_cast<long double>(p_[j]) / weight, weight,
                          static_cast<long double>(p_[j])};
        }
        const auto ahead = [](const Entry& x, const Entry& y) { return x.ratio > y.ratio; };
        long double room = (long double)c_ + (long double)lambda * count;
        long double bound = 0;
        auto low = entries.begin();
        auto high = entries.end();
        while (low != high) {
            const auto middle = low + (high - low) / 2;
            std::nth_element(low, middle, high, ahead);
            long double weight = 0;
            long double price = 0;
            for (auto it = low; it != middle; ++it) {
                weight += it->weight;
                price += it->price;
            }
            if (weight > room) {
                high = middle; // the relaxation breaks before the middle
                continue;
            }
            room -= weight;
            bound += price;
            if (middle->weight > room)
                return bound + middle->ratio * std::max(room, 0.0L);
            room -= middle->weight;
            bound += middle->price;
            low = middle + 1;
        }
        return bound;
    }

    // The lambda between low and high whose counted relaxation is lowest. The bound need not
    // be convex in lambda, but is in the cases that matter (prices a constant above or below
    // the weights): a search for the lowest point. Nothing after a stop.
    std::optional<std::pair<long double, std::int64_t>>
    lowestRelaxation(std::int64_t low, std::int64_t high, std::int64_t count) const {
        while (high - low > 2) {
            if (stopped())
                return std::nullopt;
            const std::int64_t m1 = low + (high - low) / 3;
            const std::int64_t m2 = high - (high - low) / 3;
            if (countedRelaxation(m1, count) <= countedRelaxation(m2, count))
                high = m2;
            else
                low = m1;
        }
        std::pair<long double, std::int64_t> best{countedRelaxation(low, count), low};
        for (std::int64_t l = low + 1; l <= high; ++l)
            best = std::min(best, std::pair{countedRelaxation(l, count), l});
        return best;
    }

    // Once the states have grown: the most counted items any selection holds (the lightest
    // that fit) and the fewest that any selection beating the best price holds (the dearest
    // that beat it, with every item not counted), and of the two bounds the one whose lambda
    // gives the lowest counted relaxation.
    void useCardinality() {
        surrogateTried_ = true;
        const std::size_t n = w_.size();
        std::vector<std::int64_t> sorted;
        std::vector<Price> dearest;
        Wide beyond = aim(); // what the counted items must reach with the others taken
        for (std::size_t j = 0; j < n; ++j) {
            if (countOf(j)) {
                sorted.push_back(w_[j]);
                dearest.push_back(p_[j]);
            } else {
                beyond -= p_[j];
            }
        }
        const std::size_t counted = sorted.size();
        std::sort(sorted.begin(), sorted.end());
        std::int64_t weight = 0;
        std::int64_t most = 0;
        while (std::size_t(most) < counted && weight + sorted[std::size_t(most)] <= c_)
            weight += sorted[std::size_t(most++)];
        const std::int64_t lightest = sorted.front();
        const std::int64_t heaviest = sorted.back();
        std::sort(dearest.begin(), dearest.end(), std::greater<>());
        Wide total = 0;
        std::int64_t least = 0;
        while (std::size_t(least) < counted && total < beyond)
            total += dearest[std::size_t(least++)];
        std::optional<std::pair<long double, std::int64_t>> fewer, more;
        if (std::size_t(most) < counted && !(fewer = lowestRelaxation(0, 2 * heaviest, most)))
            return;
        if (least > 0 && total >= beyond && lightest > 1 &&
            !(more = lowestRelaxation(1 - lightest, 0, least)))
            return;
        if (fewer && (!more || fewer->first <= more->first)) {
            lambda_ = fewer->second;
            count_ = most;
        } else if (more) {
            lambda_ = more->second;
            count_ = least;
        }
        Wide totalWeight = 0;
        Wide totalPrice = 0;
        for (std::size_t j = 0; j < n; ++j) {
            totalWeight += w_[j];
            totalPrice += p_[j];
        }
        // 64-bit prices: gain and slack (keepCounted) fit in 64 bits. Wider ones hold it anyway.
        const Wide limit = Wide(1) << 62;
        if (lambda_ == 0 || totalWeight >= limit ||
            totalWeight + Wide(lambda_) * Wide(n) >= limit ||
            (std::is_same_v<Price, std::int64_t> && totalPrice >= limit))
            return;
        bestAdd_.assign(n, n - 1);
        for (std::size_t j = n - 1; j-- > 0;)
            bestAdd_[j] = aheadCounted(j, bestAdd_[j + 1]) ? j : bestAdd_[j + 1];
        worstRemove_.assign(n, 0);
        for (std::size_t j = 1; j < n; ++j)
            worstRemove_[j] = aheadCounted(worstRemove_[j - 1], j) ? j : worstRemove_[j - 1];
        surrogateOn_ = true;
        checkCounted();
    }

    // Raises the best price by pairing every state with one item outside the core: a state that
    // fits gains the item after the core of the highest price that fits its room, one that does
    // not loses the item before the core of the lowest price that brings it under the capacity
    // (Martello, Pisinger and Toth). A better best price prunes more states at every later step;
    // it runs again when the states have doubled. Returns whether a target was reached.
    bool pairWithOutsideItems() {
        pairedAt_ = 2 * std::max(states_.size(), limits_.pairingStates);
        const std::size_t n = w_.size();
        if (byWeight_.empty()) {
            byWeight_.resize(n);
            std::iota(byWeight_.begin(), byWeight_.end(), std::size_t{0});
            std::stable_sort(byWeight_.begin(), byWeight_.end(),
                             [&](std::size_t i, std::size_t j) { return w_[i] < w_[j]; });
        }
        // The items after the core by weight, each with the highest-priced one up to it; the
        // items before it by weight, each with the lowest-priced one from it on.
        // Each list keeps the weights of its places in order (afterRoom, beforeRoom): an entry
        // replaced below by a lighter item still stands for the room of its place.
        std::vector<std::size_t> after, before;
        std::vector<std::int64_t> afterRoom, beforeRoom;
        for (const std::size_t j : byWeight_) {
            if (static_cast<std::ptrdiff_t>(j) >= addNext_) {
                after.push_back(j);
                afterRoom.push_back(w_[j]);
            } else if (static_cast<std::ptrdiff_t>(j) <= removeNext_) {
                before.push_back(j);
                beforeRoom.push_back(w_[j]);
            }
        }
        for (std::size_t k = 1; k < after.size(); ++k)
            if (p_[after[k]] < p_[after[k - 1]])
                after[k] = after[k - 1];
        for (std::size_t k = before.size(); k-- > 1;)
            if (p_[before[k - 1]] > p_[before[k]])
                before[k - 1] = before[k];
        // The best price is raised only after the pass, with the selection that reaches it: a
        // stop in the middle must leave the best price and its selection as they were.
        Price pairedPrice = best_;
        std::uint32_t pairedWith = none;
        std::uint32_t pairedState = none;
        for (std::size_t k = 0; k < states_.size(); ++k) {
            if (k % 4096 == 0 && stopped())
                return false;
            const State& s = states_[k];
            Price price;
            std::size_t item;
            if (s.weight <= c_) {
                const auto it = std::upper_bound(afterRoom.begin(), afterRoom.end(), c_ - s.weight);
                if (it == afterRoom.begin())
                    continue;
                item = after[std::size_t(it - afterRoom.begin()) - 1];
                price = s.price + p_[item];
            } else {
                const auto it =
                    std::lower_bound(beforeRoom.begin(), beforeRoom.end(), s.weight - c_);
                if (it == beforeRoom.end())
                    continue;
                item = before[std::size_t(it - beforeRoom.begin())];
                price = s.price - p_[item];
            }
            if (price > pairedPrice) {
                pairedPrice = price;
                pairedWith = static_cast<std::uint32_t>(item);
                pairedState = s.change;
            }
        }
        if (pairedWith == none)
            return false;
        best_ = pairedPrice;
        newBest(); // the paired selection is counted when the core forms it
        setNeed();
        bestChange_ = changes_.add(pairedWith, pairedState);
        dropStatesThatCannotBeat();
        return firstReaching_;
    }

    // The states whose bound no longer beats the best price leave. The pass over them (up to
    // a gigabyte) looks at the stop flag: after a stop, the states not yet looked at go too,
    // and the search ends as stopped, not as proven as an empty list would say (grow).
    void dropStatesThatCannotBeat() {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < states_.size(); ++k) {
            if (k % 65536 == 0 && stopped()) {
                droppedAtStop_ = true;
                break;
            }
            if (keep(states_[k]))
                states_[kept++] = states_[k];
        }
        states_.resize(kept);
    }

    // The memory the states and their changes hold. A list takes its room from the system as
    // it is first written (the room reserved beyond is only addresses), so a list counts the
    // most states it has held since it was allocated.
    std::size_t bytesHeld() const {
        return (statesTouched_ + std::max(nextTouched_, next_.size())) * sizeof(State) +
               changes_.bytes() + alternatives_.size() * sizeof(Alternative) +
               marks_.capacity() * (sizeof(std::uint64_t) + sizeof(std::uint32_t));
    }

    // Whether the states and their records hold more memory than the budget; listing the
    // selections of the best price stops first.
    bool overBudget() {
        if (listing_ && overMemory())
            stopListing();
        return overMemory();
    }

    // Adds item k to every state (or removes it), keeps the states no other dominates and whose
    // bound beats the best price, and records a better fitting state.
    Outcome step(std::ptrdiff_t position, bool add) {
        setNeed(); // the core has grown
        // The listed dropped states are cleaned up with the records, or once they have grown
        // fourfold (each clean-up passes over all of them).
        if ((changes_.size() >= cleanUpAt_ ||
             changes_.size() + states_.size() >= std::numeric_limits<std::uint32_t>::max() / 2 ||
             alternatives_.size() > 4 * listedAtCleanUp_ + (std::size_t{1} << 16)) &&
            !cleanUp())
            return Outcome::Stopped;
        // The merged list holds at most twice the states, and every new state may need a change.
        // Where that might pass the budget, the records no state needs give their memory back
        // first (again once they have grown by a quarter); the merge itself gives up at the
        // budget.
        const std::size_t count = states_.size();
        const std::size_t mostHeld =
            bytesHeld() + (2 * count - std::min(2 * count, nextTouched_)) * sizeof(State) +
            count * sizeof(std::uint32_t);
        if (mostHeld > limits_.memoryBudget && changes_.size() > keptAtCleanUp_ / 4 * 5 &&
            !cleanUp(true))
            return Outcome::Stopped;
        const auto k = std::size_t(position);
        const std::int64_t dw = add ? w_[k] : -w_[k];
        const Price dp = add ? p_[k] : -p_[k];
        const std::int32_t dq = add ? countOf(k) : -countOf(k);
        // Compared with a reference: the difference item k makes where a state keeps it as the
        // selection before the break item has it, and where the state changes it.
        std::int32_t kept = rank_.same();
        std::int32_t changed = rank_.same();
        if constexpr (Comparing) {
            inCore_[k] = 1;
            const std::int32_t q = positions_[k];
            if (reference_[k] == add) // the reference differs from the selection before the break
                kept = add ? rank_.leaving(q) : rank_.taking(q);
            else
                changed = add ? rank_.taking(q) : rank_.leaving(q);
        }
        if (surrogateOn_)
            checkCounted();
        // A list that must grow gets half as much again, so that the two lists settle at their
        // size instead of taking fresh memory at every step.
        next_.clear();
        if (next_.capacity() < 2 * count) {
            constexpr std::size_t muchMemory = std::size_t{1} << 26; // some 7 ms to give back
            if (next_.capacity() * sizeof(State) >= muchMemory)
                release(std::move(next_));
            next_ = std::vector<State>();
            next_.reserve(3 * count);
            nextTouched_ = 0;
        }
        std::size_t a = 0;
        std::size_t b = 0;
        Price lastPrice = lowestPrice<Price>();
        // Compared with a reference: the lighter state of lastPrice whose selection comes first.
        [[maybe_unused]] Tied last;
        std::size_t sinceCheck = 0;
        bool lastKept = false; // the state of lastPrice is the last in next_
        // A step that gives up is taken again: the ties it counted are counted again then.
        const Price bestBefore = best_;
        const TieCount tiesBefore = ties_;
        const std::size_t alternativesBefore = alternatives_.size();
        const std::size_t reachedBefore = reached_.size();
        stepOf_[k] = steps_++;
        itemAt_.push_back(std::uint32_t(k));
        while (a < count || b < count) {
            if (++sinceCheck == 4096) {
                sinceCheck = 0;
                if (stopped())
                    return Outcome::Stopped;
                if ((limits_.work != 0 && work_ + a + b > limits_.work) || overBudget()) {
                    unfinished_ = true; // the states are those before the step
                    ties_ = tiesBefore;
                    if (best_ != bestBefore)
                        ties_.found = 0;
                    alternatives_.resize(std::min(alternatives_.size(), alternativesBefore));
                    reached_.resize(best_ != bestBefore ? 0
                                                        : std::min(reached_.size(), reachedBefore));
                    setNeed();
                    return Outcome::OverBudget;
                }
            }
            State s;
            bool isChanged = false;
            if (b == count || (a < count && (states_[a].weight < states_[b].weight + dw ||
                                             (states_[a].weight == states_[b].weight + dw &&
                                              states_[a].price >= states_[b].price + dp)))) {
                s = states_[a++];
                if constexpr (Comparing)
                    rank_.add(s.rank, s.second, kept);
            } else {
                s = states_[b++];
                s.weight += dw;
                s.price += dp;
                s.count += dq;
                if constexpr (Comparing)
                    rank_.add(s.rank, s.second, changed);
                isChanged = true;
            }
            bool better;
            bool reachesBest = false;
            if constexpr (Comparing) {
                // Every state of a lower price than a lighter one never reaches the highest
                // price, and one of the same price needs a higher rank than the lighter ones
                // (with findFirst_, a selection that comes before theirs).
                const std::uint32_t extra = isChanged ? static_cast<std::uint32_t>(k) : none;
                if (s.price < lastPrice || (s.price == lastPrice && !comesBefore(s, extra, last)))
                    continue;
                last = {s.rank, s.second, s.change, extra};
                better = reaches(s, s.change, extra);
            } else {
                if (s.price <= lastPrice) {
                    // A state of no more weight has at least this price; of the same price, its
                    // completions are this one's too (marked also while ties are not counted,
                    // for a better price that counts them again).
                    if (s.price == lastPrice && lastKept)
                        share(next_.back(), s, isChanged ? std::uint32_t(k) : none);
                    continue;
                }
                better = s.weight <= c_ && s.price > best_;
                if (better) {
                    best_ = s.price;
                    newBest();
                    setNeed();
                }
                reachesBest =
                    ties_.counting && (better || isChanged) && s.weight <= c_ && s.price == best_;
                if (reachesBest)
                    countTies(1 + s.shared);
            }
            lastPrice = s.price;
            const bool survives = keep(s);
            lastKept = survives;
            if (isChanged && (better || survives || (listing_ && reachesBest))) {
                s.change = changes_.add(static_cast<std::uint32_t>(k), s.change);
            }
            if (listing_ && reachesBest)
                reached_.push_back({s.change, s.weight});
            if (better) {
                if constexpr (Comparing) {
                    record(s, s.change);
                    if (aboveTarget_)
                        return Outcome::Proven;
                } else {
                    bestChange_ = s.change;
                    if (firstReaching_)
                        return Outcome::Proven;
                }
            }
            if (survives)
                next_.push_back(s);
        }
        nextTouched_ = std::max(nextTouched_, next_.size());
        states_.swap(next_);
        std::swap(statesTouched_, nextTouched_);
        work_ += 2 * count;
        if (ties_.counting && tiesTooMany())
            stopCountingTies();
        if (((limits_.work != 0 && work_ > limits_.work) || overBudget() || tiesTooDear()) &&
            !states_.empty())
            return Outcome::OverBudget;
        return Outcome::Proven;
    }

    // Counting ties: every selection of the best price is formed as a state once (none is pruned,
    // as the bounds keep what reaches the best price, and no item it changes stays out of the
    // core), or a state that dominance dropped for one of the same price, which is marked
    // shared, leads to it; a state marked shared that reaches the best price counts twice.
    // Past one (or, while they are listed, past those that may be), ties are no longer
    // counted, and the bounds prune what only ties again, until a better price (newBest).
    void countTies(std::uint64_t selections) {
        ties_.found += selections;
        pauseCounting();
    }

    void pauseCounting() {
        if (ties_.counting && ties_.found > (listing_ ? limits_.listTies : 1)) {
            ties_.counting = false;
            ties_.resume = true;
            setNeed();
        }
    }

    // A better price: its selections are counted afresh, also where counting stopped at two of
    // the one before. The bounds that pruned what only tied that price cannot have pruned what
    // reaches a higher one, and dominance marked the states of the same price all along.
    void newBest() {
        ties_.found = 0;
        reached_.clear();
        if (ties_.resume) {
            ties_.counting = true;
            ties_.resume = false;
        }
    }

    // Whether the states kept only because they may tie the best price are most of them (where
    // the bounds of many states land on it, as where they are rounded to a multiple): then
    // counting ties costs more than the proof. A sample of the states tells, past a few.
    bool tiesTooMany() {
        constexpr std::size_t every = 16;
        if (states_.size() < limits_.tieSampleStates)
            return false;
        ties_.counting = false;
        setNeed();
        std::size_t sampled = 0;
        std::size_t tiesOnly = 0;
        for (std::size_t k = 0; k < states_.size(); k += every) {
            ++sampled;
            tiesOnly += !keep(states_[k]);
        }
        ties_.counting = true;
        setNeed();
        return 2 * tiesOnly > sampled;
    }

    // Stops counting ties for good: the states that only tie the best price leave.
    void stopCountingTies() {
        ties_.counting = false;
        ties_.resume = false;
        stopListing();
        setNeed();
        dropStatesThatCannotBeat();
    }

    // Marks kept shared, as dominance dropped the state `dropped` of the same price for it (with
    // the item extra changed too at this step, none: no item), and lists that state; where it is
    // a new selection of the best price while ties are counted, it counts.
    void share(State& kept, const State& dropped, std::uint32_t extra) {
        kept.shared = 1;
        const std::int64_t heavier = dropped.weight - kept.weight;
        if (listing_ && heavier <= heaviest_) {
            if (heavier > std::numeric_limits<std::uint32_t>::max() ||
                alternatives_.size() * sizeof(Alternative) > limits_.memoryBudget / 4) {
                stopListing();
            } else {
                alternatives_.push_back({kept.change, dropped.change, steps_ - 1, extra != none,
                                         static_cast<std::uint32_t>(heavier)});
            }
        }
        if (ties_.counting && extra != none && dropped.weight <= c_ && dropped.price == best_)
            countTies(1 + dropped.shared);
    }

    // Lists no more selections, for good: ties are counted to two again.
    void stopListing() {
        listing_ = false;
        alternatives_ = {};
        reached_ = {};
        pauseCounting();
    }

    // Appends to selections those that the state of record top (with item extra changed too,
    // none: no item) stands for until step `until` (none: all along), with the items of above
    // changed too, weighing weight: its own, and those of the states dropped for it or for the
    // earlier states of its records, each with the changes made since. Returns false past
    // ExpandingCoreLimits::listTies selections.
    bool list(std::uint32_t top, std::uint32_t extra, std::uint32_t until, std::int64_t weight,
              std::vector<std::uint32_t>& above, std::vector<std::vector<char>>& selections) {
        // A dropped state weighs no less than the one kept for it.
        if (weight > c_)
            return true;
        if (selections.size() >= limits_.listTies)
            return false;
        const std::size_t aboveBefore = above.size();
        if (extra != none)
            above.push_back(extra);
        std::vector<char> taken(w_.size(), 0);
        std::fill(taken.begin(), taken.begin() + std::ptrdiff_t(break_), 1);
        for (const std::uint32_t item : above)
            taken[item] ^= 1;
        for (std::uint32_t u = top; u != 0; u = changes_.before(u))
            taken[changes_.item(u)] ^= 1;
        selections.push_back(std::move(taken));
        // The state that holds record u until step next (or the state with the records above).
        std::uint32_t next = until;
        for (std::uint32_t u = top;; u = changes_.before(u)) {
            auto it = std::lower_bound(
                alternatives_.begin(), alternatives_.end(), u,
                [](const Alternative& a, std::uint32_t record) { return a.kept < record; });
            for (; it != alternatives_.end() && it->kept == u; ++it) {
                const Alternative a = *it; // the list may not move, but copy before recursing
                if (a.step < next && !list(a.change, a.changed ? itemAt_[a.step] : none, a.step,
                                           weight + a.heavier, above, selections))
                    return false;
            }
            if (u == 0)
                break;
            next = stepOf_[changes_.item(u)];
            above.push_back(changes_.item(u));
        }
        above.resize(aboveBefore);
        return true;
    }

    // The lowest price a selection must reach to matter: above the best price, or, while ties
    // are counted, the best price itself.
    Wide aim() const { return Wide(best_) + (ties_.counting ? 0 : 1); }

    // Whether a run that looks for the highest price walks the change records of tied states
    // more than it merges states (past a start): where ties are that many, proving the price
    // first and comparing after it is cheaper.
    bool tiesTooDear() const {
        return Comparing && findFirst_ && walked_ > (work_ + (std::uint64_t{1} << 20)) / 4;
    }

    // Drops the change records that neither a state nor the best selection leads to, keeping
    // the others in their order (a record's earlier change comes before it); with shrink, gives
    // their memory back. The records kept are marked in a bit set, and a record's new place is
    // the number of marked records before it, plus one: no table as long as the records.
    // Returns false where it saw the stop flag.
    bool cleanUp(bool shrink = false) {
        // Every pass over records, states or listed states looks at the stop flag: a gigabyte of
        // records takes longer than a stop may. Until the records move, a stop leaves them as
        // they are.
        const std::size_t words = changes_.size() / 64 + 1;
        marks_.clear();
        while (marks_.size() < words) {
            if (stopped())
                return false;
            marks_.resize(std::min(words, marks_.size() + (std::size_t{1} << 20)));
        }
        const auto marked = [&](std::uint32_t u) { return marks_[u / 64] >> (u % 64) & 1; };
        const auto mark = [&](std::uint32_t u) {
            for (; u != 0 && !marked(u); u = changes_.before(u))
                marks_[u / 64] |= std::uint64_t{1} << (u % 64);
        };
        // Marking walks memory at random: it looks at the flag more often.
        for (std::size_t k = 0; k < states_.size(); ++k) {
            if (k % 4096 == 4095 && stopped())
                return false;
            mark(states_[k].change);
        }
        if (bestChange_ != none)
            mark(bestChange_);
        for (const Reached& r : reached_)
            mark(r.change);
        // A listed state dropped for a state whose records are kept keeps its records too, and
        // so do the states dropped before it for those: the list holds them in the order of their
        // steps, and the later ones go first. The others leave (none).
        for (std::size_t i = alternatives_.size(); i-- > 0;) {
            if (i % 65536 == 0 && stopped())
                return false;
            Alternative& a = alternatives_[i];
            if ((a.kept == 0 || marked(a.kept)) && a.heavier <= heaviest_)
                mark(a.change);
            else
                a.kept = none;
        }
        ranks_.resize(words);
        ranks_[0] = 0;
        for (std::size_t w = 1; w < words; ++w) {
            if (w % 65536 == 0 && stopped())
                return false;
            ranks_[w] = ranks_[w - 1] + bitCount(marks_[w - 1]);
        }
        const auto place = [&](std::uint32_t u) -> std::uint32_t {
            if (u == 0)
                return 0;
            const std::uint64_t below = marks_[u / 64] & ((std::uint64_t{1} << (u % 64)) - 1);
            return 1 + ranks_[u / 64] + bitCount(below);
        };
        // A stop while the records move leaves them, and the states, of no use: the best
        // selection's changes are kept aside first.
        bestItems_.clear();
        for (std::uint32_t u = bestChange_ == none ? 0 : bestChange_; u != 0;
             u = changes_.before(u))
            bestItems_.push_back(changes_.item(u));
        const std::optional<std::uint32_t> kept =
            changes_.keepOnly(marked, place, shrink, [&] { return stopped(); });
        if (bestChange_ != none)
            bestChange_ = place(bestChange_);
        for (std::size_t k = 0; kept && k < states_.size(); ++k) {
            if (k % 65536 == 0 && stopped())
                break;
            states_[k].change = place(states_[k].change);
        }
        for (Reached& r : reached_)
            r.change = place(r.change);
        // The listed states whose records are kept move up, in their order.
        std::size_t listed = 0;
        for (std::size_t i = 0; kept && i < alternatives_.size(); ++i) {
            if (i % 65536 == 0 && stopped())
                break;
            Alternative a = alternatives_[i];
            if (a.kept == none)
                continue;
            a.kept = place(a.kept);
            a.change = place(a.change);
            alternatives_[listed++] = a;
        }
        if (!kept || stopped()) {
            stoppedInCleanUp_ = true;
            return false;
        }
        alternatives_.resize(listed);
        cleanUpAt_ = std::max(limits_.firstCleanUp, std::size_t{4} * *kept);
        keptAtCleanUp_ = *kept;
        listedAtCleanUp_ = alternatives_.size();
        return true;
    }

    // Whether the search is to stop: the flag, or in tests the look at it that limits name.
    bool stopped() const {
        return stop_.load(std::memory_order_relaxed) ||
               (limits_.stopAtLook != 0 && ++looks_ >= limits_.stopAtLook);
    }

    std::vector<std::int64_t> w_;
    std::vector<Price> p_;
    std::int64_t c_;
    const std::atomic<bool>& stop_;
    mutable std::uint64_t looks_ = 0; // at the stop flag so far, counted for limits_.stopAtLook
    ExpandingCoreLimits limits_;
    std::optional<Price> target_;
    bool firstReaching_; // the search ends at the first selection reaching the target
    std::size_t cleanUpAt_;
    std::size_t keptAtCleanUp_ = 0; // the records the last clean-up kept
    // Set where a stop came while a clean-up moved the records; bestItems_ then holds the items
    // that the best selection changes.
    bool stoppedInCleanUp_ = false;
    bool droppedAtStop_ = false; // a stop came while states left (dropStatesThatCannotBeat)
    std::vector<std::uint32_t> bestItems_;
    std::uint64_t work_ = 0; // states merged
    std::vector<State> states_;
    std::vector<State> next_;
    // The most states each list has held since it was allocated (bytesHeld).
    std::size_t statesTouched_ = 0;
    std::size_t nextTouched_ = 0;
    ChangeRecords changes_;
    std::vector<std::uint64_t> marks_;
    std::vector<std::uint32_t> ranks_;
    Price best_ = 0;
    std::uint32_t bestChange_ = none;
    // Whether the selections of the best price are counted (ExpandingCoreLimits::countTies), how
    // many were found (countTies), and whether a better price counts them again (newBest). One
    // value, which a step that gives up puts back as it was.
    struct TieCount {
        bool counting = false;
        std::uint64_t found = 0;
        bool resume = false; // counting stopped at two selections of the best price
    };
    TieCount ties_;
    // Listing the selections of the best price (listed): the states that reached it, as their
    // records and weights, and the states that dominance dropped for one of the same price.
    struct Reached {
        std::uint32_t change;
        std::int64_t weight;
    };
    struct Alternative {
        std::uint32_t kept;        // the record of the state kept
        std::uint32_t change;      // its record
        std::uint32_t step : 31;   // the step that dropped it
        std::uint32_t changed : 1; // whether it changed that step's item too
        std::uint32_t heavier;     // its weight less that of the state kept
    };
    static_assert(sizeof(Alternative) == 16);
    bool listing_ = false;
    std::vector<Reached> reached_;
    std::deque<Alternative> alternatives_; // growing it never copies them
    std::size_t listedAtCleanUp_ = 0;
    std::uint32_t steps_ = 0;
    std::vector<std::uint32_t> stepOf_;      // by item: the step at which it joined the core
    std::vector<std::uint32_t> itemAt_;      // by step: the item that joined the core
    std::int64_t heaviest_ = 0;              // setHeaviest
    std::vector<std::int64_t> prefixWeight_; // of the items before each
    std::vector<Price> prefixPrice_;
    // Every selection's price is mu_ times its weight plus a multiple of g_; need_ is the lowest
    // price a rounded bound must reach (setNeed).
    Price mu_ = 0;
    Price g_ = 1;
    std::vector<Wide> residues_{0}; // of a price beyond mu times its weight, modulo g
    Wide need_ = 0;
    Wide needAfter_ = 0;
    Wide needBefore_ = 0;
    std::size_t ratioAtLeastMu_ = 0; // the items before it have a price per weight of mu_ or more
    std::vector<char> greedy_;
    Price greedyPrice_ = 0;
    bool unfinished_ = false;           // the last step gave up before it ended
    std::size_t pairedAt_ = 0;          // pairing runs again once the states reach this many
    std::vector<std::size_t> byWeight_; // the items by increasing weight, for pairing
    std::size_t break_ = 0;             // the break item, and the totals of the items before it
    std::int64_t breakWeight_ = 0;
    Price breakPrice_ = 0;
    std::ptrdiff_t removeNext_ = -1; // the next item before the break to join the core
    std::ptrdiff_t addNext_ = 0;     // the next item after it
    // The bound with the count of items: tried once, on when lambda is positive, valid for the
    // current core; the items outside the core with the best and the worst ratio.
    bool surrogateTried_ = false;
    bool surrogateOn_ = false;
    bool surrogateValid_ = false;
    std::int64_t count_ = 0; // the most items (lambda > 0) or the fewest (lambda < 0)
    std::int64_t lambda_ = 0;
    std::vector<char> uncounted_; // by item: not counted (chooseCounted); none: all counted
    // The counted weight and price of the items of the best ratio outside the core after it
    // and of the worst before it (any: there is one).
    struct Ratio {
        bool any = false;
        std::int64_t weight = 0;
        Price price = 0;
    };
    Ratio bestAdded_, worstRemoved_;
    std::vector<std::size_t> bestAdd_;     // at j: the best ratio from j to the last item
    std::vector<std::size_t> worstRemove_; // at j: the worst ratio from the first item to j
    // Comparing with a reference selection (compareWith): its flags, the items' places in item
    // order, the items where the selection before the break item differs from it (by place),
    // the first of those that may be outside the core, which items are in the core, and the
    // best selection reaching the target: its rank and price (its record is bestChange_).
    struct Difference {
        std::int32_t position;
        std::int32_t rank;
        std::size_t item;
    };
    std::vector<char> reference_;
    std::vector<std::int32_t> positions_;
    Rank rank_;
    std::vector<Difference> differences_;
    std::size_t nextDifference_ = 0;
    std::vector<char> inCore_;
    std::int32_t bestRank_ = 0;
    Price bestPrice_ = 0;
    bool aboveTarget_ = false;
    bool findFirst_ = false;   // the first selection of the highest price is wanted (compareWith)
    std::uint64_t walked_ = 0; // change records walked to compare tied states (comesFirst)
};

template <typename Price>
std::vector<std::size_t> byDecreasingRatio(const std::vector<WholeItem<Price>>& items) {
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        return Wide(items[i].Price) * items[j].Weight > Wide(items[j].Price) * items[i].Weight;
    });
    return order;
}

} // namespace

std::vector<std::size_t> byDecreasingPricePerWeight(const std::vector<IntegerItem>& items) {
    return byDecreasingRatio(items);
}

std::vector<std::size_t> byDecreasingPricePerWeight(const std::vector<WideItem>& items) {
    return byDecreasingRatio(items);
}

ExpandingCoreResult expandingCore(const std::vector<IntegerItem>& items, std::int64_t capacity,
                                  const std::atomic<bool>& stop, const ExpandingCoreLimits& limits,
                                  std::optional<std::int64_t> target) {
    return expandingCore(items, byDecreasingPricePerWeight(items), 0, capacity, stop, limits,
                         target, TargetUse::FirstReaching);
}

namespace {

// The items a search looks at, by price per weight, and its room; none where the items or the
// capacity are not supported (a weight of 0 or below, totals beyond 64 bits).
template <typename Price> struct CoreItems {
    std::vector<std::size_t> order; // their indices
    std::vector<std::int64_t> weights;
    std::vector<Price> prices;
    std::int64_t room = 0;
};

// The bits of v > 0.
int bitsOf(Wide v) {
    int bits = 0;
    for (; v > 0; v >>= 1)
        ++bits;
    return bits;
}

// Whether the search takes these wide prices: the magnitudes of the weights below 2^62 in all,
// and theirs and the prices' together of at most 120 bits, so that a price times a weight, and
// the sum of two such products, fit in 128 bits, with room for the weights that the bound that
// counts items adds to. Asked before anything multiplies them (the order by price per weight).
bool takesWidePrices(const std::vector<WideItem>& items) {
    const Wide most = Wide{1} << 120;
    Wide weights = 0;
    Wide prices = 0;
    for (const WideItem& item : items) {
        if (item.Price >= most || item.Price <= -most)
            return false;
        weights += item.Weight < 0 ? -Wide{item.Weight} : Wide{item.Weight};
        prices += item.Price < 0 ? -item.Price : item.Price;
        if (weights >= Wide{1} << 62 || prices >= most)
            return false;
    }
    return bitsOf(weights) + bitsOf(prices) <= 120;
}

template <typename Price>
std::optional<CoreItems<Price>> coreItems(const std::vector<WholeItem<Price>>& items,
                                          const std::vector<std::size_t>& byRatio, std::size_t from,
                                          std::int64_t capacity, bool withPricesOfZero) {
    if (capacity < 0)
        return std::nullopt;
    std::int64_t totalWeight = 0;
    Price totalPrice = 0;
    for (std::size_t i = from; i < items.size(); ++i) {
        if (items[i].Weight <= 0)
            return std::nullopt;
        if (__builtin_add_overflow(totalWeight, items[i].Weight, &totalWeight))
            return std::nullopt;
        if (items[i].Price > 0 && __builtin_add_overflow(totalPrice, items[i].Price, &totalPrice))
            return std::nullopt;
    }
    // The items that can be part of a better selection, by price per weight: a positive
    // price, a weight that fits. No selection fills the capacity beyond a multiple of their
    // weights' common divisor.
    CoreItems<Price> core;
    std::int64_t divisor = 0;
    for (const std::size_t i : byRatio) {
        if (i < from || items[i].Price < 0 || (items[i].Price == 0 && !withPricesOfZero) ||
            items[i].Weight > capacity)
            continue;
        core.order.push_back(i);
        divisor = std::gcd(divisor, items[i].Weight);
        core.weights.push_back(items[i].Weight);
        core.prices.push_back(items[i].Price);
    }
    core.room = divisor > 1 ? capacity / divisor * divisor : capacity;
    return core;
}

// Whether an item from `from` on has a price of 0 and fits, which the search for the highest
// price leaves out: a selection with it added ties.
template <typename Price>
bool fitsAtPriceZero(const std::vector<WholeItem<Price>>& items, std::size_t from,
                     std::int64_t capacity) {
    return std::any_of(
        items.begin() + std::ptrdiff_t(from), items.end(),
        [&](const WholeItem<Price>& item) { return item.Price == 0 && item.Weight <= capacity; });
}

// Selections of the core's items (by price per weight), one flag per item of n given order.
std::vector<std::vector<char>> inItemOrder(const std::vector<std::vector<char>>& selections,
                                           const std::vector<std::size_t>& order, std::size_t n) {
    std::vector<std::vector<char>> flags(selections.size(), std::vector<char>(n, 0));
    for (std::size_t s = 0; s < selections.size(); ++s)
        for (std::size_t k = 0; k < order.size(); ++k)
            flags[s][order[k]] = selections[s][k];
    return flags;
}

template <typename Price>
CoreResult<Price> runCore(const std::vector<WholeItem<Price>>& items,
                          const std::vector<std::size_t>& byRatio, std::size_t from,
                          std::int64_t capacity, const std::atomic<bool>& stop,
                          const ExpandingCoreLimits& limits, std::optional<Price> target,
                          TargetUse use, const std::vector<char>* reference, bool findFirst) {
    CoreResult<Price> result;
    result.chosen.assign(items.size(), 0);
    // An item of price 0 can be among the selections of the highest price, which a comparison
    // looks at; with a reference (one of them) it has none outside the items.
    auto prepared = coreItems(items, byRatio, from, capacity, reference != nullptr);
    if (!prepared)
        return result;
    auto& [order, weights, prices, room] = *prepared;
    std::vector<char> taken;
    const bool pricesOfZero = fitsAtPriceZero(items, from, capacity);
    const auto run = [&](auto core) {
        result.outcome = core->run(result.price, taken, result.peakStates);
        result.work = core->work();
        const bool proven = result.outcome == ExpandingCoreResult::Outcome::Proven;
        result.unique = proven && core->unique() && !pricesOfZero;
        if (proven && !pricesOfZero)
            result.selections = inItemOrder(core->listed(), prepared->order, items.size());
        if (result.outcome == ExpandingCoreResult::Outcome::Stopped)
            release(std::move(core));
    };
    if (reference) {
        std::vector<char> flags;
        std::vector<std::int32_t> positions;
        for (const std::size_t i : order) {
            flags.push_back((*reference)[i] != 0);
            positions.push_back(static_cast<std::int32_t>(i));
        }
        auto core = std::make_unique<ExpandingCore<true, Price>>(
            std::move(weights), std::move(prices), room, stop, limits, target, use);
        core->compareWith(std::move(flags), std::move(positions),
                          static_cast<std::int32_t>(items.size()), findFirst);
        run(std::move(core));
    } else {
        run(std::make_unique<ExpandingCore<false, Price>>(std::move(weights), std::move(prices),
                                                          room, stop, limits, target, use));
    }
    for (std::size_t k = 0; k < order.size(); ++k)
        result.chosen[order[k]] = taken[k];
    return result;
}

} // namespace

ExpandingCoreResult expandingCore(const std::vector<IntegerItem>& items,
                                  const std::vector<std::size_t>& byRatio, std::size_t from,
                                  std::int64_t capacity, const std::atomic<bool>& stop,
                                  const ExpandingCoreLimits& limits,
                                  std::optional<std::int64_t> target, TargetUse use) {
    return runCore(items, byRatio, from, capacity, stop, limits, target, use, nullptr, false);
}

ExpandingCoreResult greaterSelection(const std::vector<IntegerItem>& items,
                                     const std::vector<std::size_t>& byRatio, std::size_t from,
                                     std::int64_t capacity, const std::atomic<bool>& stop,
                                     const ExpandingCoreLimits& limits, std::int64_t highest,
                                     const std::vector<char>& reference) {
    return runCore(items, byRatio, from, capacity, stop, limits, std::optional{highest},
                   TargetUse::HighestFrom, &reference, false);
}

struct ResumableCore::Search {
    CoreItems<std::int64_t> items;
    std::size_t n = 0;
    const std::atomic<bool>* stop = nullptr;
    ExpandingCoreLimits limits;
    std::unique_ptr<ExpandingCore<false>> core;
    bool started = false;
    // An item of price 0 that fits, which the core leaves out: a selection with it added ties.
    bool pricesOfZero = false;
    // Whether the core lists (ExpandingCoreLimits::listAfter).
    bool listing = false;

    void start(bool withList) {
        ExpandingCoreLimits startLimits = limits;
        if (!withList)
            startLimits.listTies = 0;
        listing = withList;
        started = false;
        core = std::make_unique<ExpandingCore<false>>(items.weights, items.prices, items.room,
                                                      *stop, startLimits, std::nullopt,
                                                      TargetUse::FirstReaching);
    }
};

ResumableCore::ResumableCore(const std::vector<IntegerItem>& items, std::int64_t capacity,
                             const std::atomic<bool>& stop, const ExpandingCoreLimits& limits)
    : search_(std::make_unique<Search>()) {
    search_->n = items.size();
    search_->stop = &stop;
    search_->limits = limits;
    search_->pricesOfZero = fitsAtPriceZero(items, 0, capacity);
    if (auto prepared = coreItems(items, byDecreasingPricePerWeight(items), 0, capacity, false)) {
        search_->items = std::move(*prepared);
        search_->start(limits.listTies > 1 && limits.listAfter == 0);
    }
}

// A search paused where its work ran out still holds its states: after a stop, they go back on
// a thread of their own too.
ResumableCore::~ResumableCore() {
    if (search_->core && search_->stop->load(std::memory_order_relaxed))
        release(std::move(search_->core));
}

ExpandingCoreResult ResumableCore::run(std::uint64_t work) {
    ExpandingCoreResult result;
    result.chosen.assign(search_->n, 0);
    if (!search_->core)
        return result;
    std::vector<char> taken;
    const auto go = [&](std::uint64_t coreWork) {
        auto& core = *search_->core;
        core.setWork(coreWork);
        result.outcome = search_->started ? core.resume(result.price, taken, result.peakStates)
                                          : core.run(result.price, taken, result.peakStates);
        search_->started = true;
    };
    const ExpandingCoreLimits& limits = search_->limits;
    // Not proven within listAfter (and not out of memory): the search starts over, listing.
    const bool mayList =
        limits.listTies > 1 && !search_->listing && (work == 0 || work > limits.listAfter);
    go(mayList ? limits.listAfter : work);
    if (mayList && result.outcome == ExpandingCoreResult::Outcome::OverBudget &&
        !search_->core->overMemory()) {
        search_->start(true);
        go(work);
    }
    auto& core = *search_->core;
    result.work = core.work();
    const bool proven = result.outcome == ExpandingCoreResult::Outcome::Proven;
    result.unique = proven && core.unique() && !search_->pricesOfZero;
    if (proven && !search_->pricesOfZero)
        result.selections = inItemOrder(core.listed(), search_->items.order, search_->n);
    const auto& order = search_->items.order;
    for (std::size_t k = 0; k < order.size(); ++k)
        result.chosen[order[k]] = taken[k];
    if (result.outcome == ExpandingCoreResult::Outcome::Stopped)
        release(std::move(search_->core));
    return result;
}

std::size_t defaultMemoryBudget() {
    static const std::size_t budget = [] {
        constexpr std::size_t gib = std::size_t{1} << 30;
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        if (pages <= 0 || pageSize <= 0)
            return 2 * gib;
        return std::clamp(std::size_t(pages) / 4 * std::size_t(pageSize), gib, 4 * gib);
    }();
    return budget;
}

ExpandingCoreResult firstOfTheHighest(const std::vector<IntegerItem>& items,
                                      const std::vector<std::size_t>& byRatio,
                                      std::int64_t capacity, const std::atomic<bool>& stop,
                                      const ExpandingCoreLimits& limits, std::int64_t lowest,
                                      const std::vector<char>& reference) {
    return runCore(items, byRatio, 0, capacity, stop, limits, std::optional{lowest},
                   TargetUse::HighestFrom, &reference, true);
}

CoreResult<Int128> expandingCore(const std::vector<WideItem>& items, std::int64_t capacity,
                                 const std::atomic<bool>& stop, const ExpandingCoreLimits& limits) {
    if (!takesWidePrices(items))
        return {};
    return runCore(items, byDecreasingPricePerWeight(items), 0, capacity, stop, limits,
                   std::optional<Int128>{}, TargetUse::FirstReaching, nullptr, false);
}

CoreResult<Int128> firstOfTheHighest(const std::vector<WideItem>& items,
                                     const std::vector<std::size_t>& byRatio, std::int64_t capacity,
                                     const std::atomic<bool>& stop,
                                     const ExpandingCoreLimits& limits, Int128 lowest,
                                     const std::vector<char>& reference) {
    if (!takesWidePrices(items))
        return {};
    return runCore(items, byRatio, 0, capacity, stop, limits, std::optional{lowest},
                   TargetUse::HighestFrom, &reference, true);
}

} // namespace search
