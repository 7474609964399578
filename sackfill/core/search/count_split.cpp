#include "search/count_split.h"

#include "search/exact_fill.h"
#include "search/lagrangian.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace search {

namespace {

std::int64_t clampDown(Wide value) {
    return static_cast<std::int64_t>(
        std::clamp<Wide>(value, CountSplitBound::noFit, std::numeric_limits<std::int64_t>::max()));
}

// Items sorted by decreasing ratio of (price - lambda) to weight.
std::vector<std::uint32_t> byLoweredRatio(std::span<const IntegerItem> items, std::int64_t lambda) {
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return Wide{items[a].Price - lambda} * items[b].Weight >
               Wide{items[b].Price - lambda} * items[a].Weight;
    });
    return order;
}

// count items of the given ones (indices into items, sorted by weight) weighing exactly
// target, or nothing when the exchanges do not find such a selection. It starts from the
// lightest ones and closes the gap to the target by exchanges, each an item out and another in:
// the one that closes the gap, or two that do together, or else the one that adds the most of
// half the gap, and again. As the gap halves it passes the sums that two exchanges reach most
// often.
std::optional<std::vector<std::size_t>>
fixedCountSubsetSum(std::span<const IntegerItem> items, const std::vector<std::size_t>& pool,
                    std::size_t count, std::int64_t target,
                    const std::atomic<bool>& stopRequested) {
    if (count > pool.size())
        return std::nullopt;
    const auto weight = [&](std::size_t k) { return items[pool[k]].Weight; };
    std::vector<char> in(pool.size(), 0);
    std::int64_t gap = target;
    for (std::size_t k = 0; k < count; ++k) {
        in[k] = 1;
        gap -= weight(k);
    }
    if (gap < 0)
        return std::nullopt;

    const auto apply = [&](const Exchange& e) {
        in[e.out] = 0;
        in[e.in] = 1;
        gap -= e.gain;
    };
    std::vector<std::size_t> inside;  // by weight
    std::vector<std::size_t> outside; // by weight
    // The exchange that adds the most weight, at most limit.
    const auto largestUpTo = [&](std::int64_t limit) {
        Exchange best;
        std::size_t a = 0;
        for (const std::size_t b : outside) {
            while (a < inside.size() && weight(inside[a]) < weight(b) - limit)
                ++a;
            if (a == inside.size())
                break;
            if (weight(b) - weight(inside[a]) > best.gain)
                best = {weight(b) - weight(inside[a]), inside[a], b};
        }
        return best;
    };
    // Two exchanges that add exactly the gap, among those of the heaviest chosen items and the
    // lightest others, which add little each.
    constexpr std::size_t reach = 250;
    std::vector<Exchange> small;
    const auto closeByTwo = [&] {
        small.clear();
        for (std::size_t o = 0; o < std::min(reach, inside.size()); ++o)
            for (std::size_t i = 0; i < std::min(reach, outside.size()); ++i) {
                const std::size_t out = inside[inside.size() - 1 - o];
                small.push_back({weight(outside[i]) - weight(out), out, outside[i]});
            }
        const auto two = twoAddingUpTo(small, gap);
        if (two) {
            apply(two->first);
            apply(two->second);
        }
        return two.has_value();
    };
    for (int round = 0, searches = 0; round < 40 && gap > 0; ++round) {
        if (stopRequested.load(std::memory_order_relaxed))
            return std::nullopt;
        inside.clear();
        outside.clear();
        for (std::size_t k = 0; k < pool.size(); ++k)
            (in[k] ? inside : outside).push_back(k);
        if (inside.empty() || outside.empty())
            break;
        const Exchange closing = largestUpTo(gap);
        if (closing.gain == gap) {
            apply(closing);
            break;
        }
        // Two small exchanges add at most twice the largest of them.
        const std::int64_t largestSmall =
            weight(outside[std::min(reach, outside.size()) - 1]) -
            weight(inside[inside.size() - std::min(reach, inside.size())]);
        if (gap <= 2 * largestSmall && searches++ < 3 && closeByTwo())
            break;
        const Exchange half = largestUpTo(gap / 2);
        if (half.gain == 0)
            break;
        apply(half);
    }
    if (gap != 0)
        return std::nullopt;
    std::vector<std::size_t> chosen;
    for (std::size_t k = 0; k < pool.size(); ++k)
        if (in[k])
            chosen.push_back(pool[k]);
    return chosen;
}

} // namespace

CountSplitBound::CountSplitBound(std::span<const IntegerItem> items, std::int64_t capacity,
                                 const std::atomic<bool>& stopRequested)
    : m_items(items), m_capacity(capacity) {
    const auto n = static_cast<std::int64_t>(items.size());
    std::int64_t maxPrice = 0;
    std::int64_t maxWeight = 0;
    for (const IntegerItem& item : items) {
        maxPrice = std::max(maxPrice, item.Price);
        maxWeight = std::max(maxWeight, item.Weight);
    }
    m_lightest.resize(items.size());
    std::iota(m_lightest.begin(), m_lightest.end(), 0u);
    std::sort(m_lightest.begin(), m_lightest.end(),
              [&](std::uint32_t a, std::uint32_t b) { return items[a].Weight < items[b].Weight; });
    // Most items that fit together, and the number the plain relaxation takes whole. Sorting
    // tens of thousands of items takes milliseconds: a stop leaves the rest undone (the caller
    // then uses nothing of it).
    const std::int64_t most = mostItemsFrom(0, capacity);
    if (stopRequested.load(std::memory_order_relaxed))
        return;
    std::int64_t relaxed = 0;
    {
        const auto order = byLoweredRatio(items, 0);
        std::int64_t room = capacity;
        for (; relaxed < n && items[order[relaxed]].Weight <= room; ++relaxed)
            room -= items[order[relaxed]].Weight;
    }

    std::vector<IntegerItem> scratch;
    scratch.reserve(items.size());
    // The bounds of each side as functions of its multiplier, and their lowest.
    const auto lowered = [&](std::int64_t count) {
        return [&, count](std::int64_t lambda) {
            return lagrangianBound(items, capacity, std::min(count, most), lambda, scratch);
        };
    };
    const auto raised = [&](std::int64_t count) {
        return [&, count](std::int64_t raise) {
            return lagrangianBound(items, capacity, count, -raise, scratch);
        };
    };
    const auto atMost = [&](std::int64_t count) -> std::pair<Wide, std::int64_t> {
        if (count < 0)
            return {noFit, 0};
        return lowestOver(0, maxPrice, lowered(count), stopRequested);
    };
    const auto atLeast = [&](std::int64_t count) -> std::pair<Wide, std::int64_t> {
        if (count > most)
            return {noFit, 0};
        return lowestOver(0, maxPrice + maxWeight, raised(count), stopRequested);
    };
    // The split after the items the plain relaxation takes whole (where the highest price of
    // problems like the inverse strongly correlated ones changes), and the one after the most
    // items that fit (all selections on one side, as in the strongly correlated ones).
    Wide best = 0;
    const std::int64_t splits[] = {relaxed + 1, most + 1};
    for (std::size_t k = 0; k < (splits[1] == splits[0] ? 1 : 2); ++k) {
        const std::int64_t split = splits[k];
        const auto [below, lowering] = atMost(split - 1);
        const auto [above, raising] = atLeast(split);
        const Wide bound = std::max(below, above);
        if (k == 0 || bound < best) {
            best = bound;
            m_split = split;
            m_atMost = lowering;
            m_atLeast = raising;
        }
    }
    // Rounding makes the lowest bound flat over a few multipliers; at the highest of them the
    // moved prices of the tied classes tie exactly, which is what deciding needs.
    const auto highestTie = [&](std::int64_t lambda, std::int64_t high, auto bound) {
        const Wide at = bound(lambda);
        for (int steps = 0; steps < 64 && lambda < high && bound(lambda + 1) == at &&
                            !stopRequested.load(std::memory_order_relaxed);
             ++steps)
            ++lambda;
        return lambda;
    };
    if (m_split >= 1)
        m_atMost = highestTie(m_atMost, maxPrice, lowered(m_split - 1));
    if (m_split <= most)
        m_atLeast = highestTie(m_atLeast, maxPrice + maxWeight, raised(m_split));
    m_bound = clampDown(best);
    if (stopRequested.load(std::memory_order_relaxed))
        return;
    m_lowered = byLoweredRatio(items, m_atMost);
    m_raised = byLoweredRatio(items, -m_atLeast);
}

namespace {

// count of the given items (indices into items, sorted by weight) weighing exactly target: the
// depth-first search that takes lighter items first and cuts where the lightest or the
// heaviest items still open cannot make up the rest. Items of equal weight are interchangeable,
// so after leaving one the search passes over its equals. Nothing when the budget runs out.
std::optional<bool> exactCount(std::span<const IntegerItem> items,
                               const std::vector<std::size_t>& pool, std::int64_t count,
                               std::int64_t target, std::uint64_t nodeBudget,
                               const std::atomic<bool>& stopRequested,
                               std::vector<std::size_t>& found) {
    const std::size_t m = pool.size();
    std::vector<std::int64_t> sums(m + 1, 0);
    for (std::size_t k = 0; k < m; ++k)
        sums[k + 1] = sums[k] + items[pool[k]].Weight;
    const auto weight = [&](std::size_t k) { return items[pool[k]].Weight; };
    std::vector<std::size_t> path; // positions taken on the way down
    std::size_t pos = 0;
    std::int64_t left = count;
    std::int64_t rest = target;
    for (std::uint64_t nodes = 0;; ++nodes) {
        if (nodes > nodeBudget ||
            (nodes % 4096 == 0 && stopRequested.load(std::memory_order_relaxed)))
            return std::nullopt;
        bool dead = true;
        std::optional<std::size_t> fillFrom;
        const auto q = static_cast<std::size_t>(left);
        if (left == 0) {
            if (rest == 0)
                fillFrom = pos;
        } else if (left > 0 && pos + q <= m) {
            const std::int64_t lightest = sums[pos + q] - sums[pos];
            const std::int64_t heaviest = sums[m] - sums[m - q];
            if (lightest == rest)
                fillFrom = pos;
            else if (heaviest == rest)
                fillFrom = m - q;
            else
                dead = lightest > rest || heaviest < rest;
        }
        if (fillFrom) {
            found.clear();
            for (const std::size_t k : path)
                found.push_back(pool[k]);
            for (std::size_t k = *fillFrom; k < *fillFrom + q; ++k)
                found.push_back(pool[k]);
            return true;
        }
        if (!dead) {
            path.push_back(pos);
            rest -= weight(pos);
            --left;
            ++pos;
            continue;
        }
        // Back to the last item taken, which is now left, with its equals.
        if (path.empty())
            return false;
        const std::size_t last = path.back();
        path.pop_back();
        rest += weight(last);
        ++left;
        pos = last + 1;
        while (pos < m && weight(pos) == weight(last))
            ++pos;
    }
}

} // namespace

std::int64_t CountSplitBound::mostItemsFrom(std::size_t from, std::int64_t room) const {
    std::int64_t most = 0;
    for (const std::uint32_t k : m_lightest) {
        if (k < from)
            continue;
        room -= m_items[k].Weight;
        if (room < 0)
            break;
        ++most;
    }
    return most;
}

CountSplitBound::Relaxation CountSplitBound::relaxation(const std::vector<std::uint32_t>& order,
                                                        std::int64_t lambda, std::size_t from,
                                                        std::int64_t room) const {
    Relaxation r{0, room, nullptr};
    for (const std::uint32_t k : order) {
        const IntegerItem& item = m_items[k];
        if (k < from)
            continue;
        if (item.Price <= lambda)
            break;
        if (item.Weight > r.left) {
            r.breaking = &item;
            break;
        }
        r.left -= item.Weight;
        r.whole += item.Price - lambda;
    }
    return r;
}

// Word operations of the table of sums for one question: up to some 50 ms.
constexpr std::uint64_t tableWords = std::uint64_t{1} << 27;

std::optional<bool> CountSplitBound::decide(std::size_t from, std::int64_t room,
                                            std::int64_t chosen, std::int64_t needed,
                                            std::vector<std::size_t>& witness,
                                            std::uint64_t nodeBudget,
                                            const std::atomic<bool>& stopRequested) const {
    if (room < 0)
        return false;
    if (needed <= 0) {
        witness.clear();
        return true;
    }
    const std::int64_t most = mostItemsFrom(from, room);
    const auto reaches = [&](const std::vector<std::size_t>& found) {
        std::int64_t weight = 0;
        std::int64_t price = 0;
        for (const std::size_t j : found) {
            weight += m_items[j].Weight;
            price += m_items[j].Price;
        }
        return weight <= room && price >= needed;
    };
    bool unknown = false;
    bool triedFill = false;
    for (const bool lowered : {true, false}) {
        // The side's multiplier and the number of items its bound counts.
        const std::int64_t lambda = lowered ? m_atMost : -m_atLeast;
        std::int64_t count = lowered ? std::min(m_split - 1 - chosen, most) : m_split - chosen;
        // No completion has fewer than none, or more than fit together.
        if (lowered ? count < 0 : count > most)
            continue;
        count = std::max<std::int64_t>(count, 0);
        const auto [whole, left, breaking] =
            relaxation(lowered ? m_lowered : m_raised, lambda, from, room);
        // The bound minus needed, times the break item's weight.
        const Wide over = breaking ? (Wide{lambda} * count + whole - needed) * breaking->Weight +
                                         Wide{breaking->Price - lambda} * left
                                   : Wide{lambda} * count + whole - needed;
        if (over < 0)
            continue; // no selection on this side reaches needed
        // Without a break item, the weight of a selection that meets the bound is open: the
        // state search does better there.
        if (!breaking) {
            unknown = true;
            continue;
        }
        // Captured by a name of its own: clang (before 16) cannot capture a structured binding.
        const auto compare = [lambda, breakItem = breaking](const IntegerItem& item) {
            const Wide a = Wide{item.Price - lambda} * breakItem->Weight;
            const Wide b = Wide{breakItem->Price - lambda} * item.Weight;
            return a < b ? -1 : a > b ? 1 : 0;
        };
        std::vector<std::size_t> taken;
        std::vector<std::size_t> pool; // the tied items, by weight
        std::int64_t target = room;
        for (const std::uint32_t k : m_lightest) {
            if (k < from)
                continue;
            const int c = compare(m_items[k]);
            if (c == 0) {
                pool.push_back(k);
            } else if (c > 0) {
                taken.push_back(k);
                target -= m_items[k].Weight;
            }
        }
        const auto want = count - static_cast<std::int64_t>(taken.size());
        const auto complete = [&](std::vector<std::size_t> found) {
            found.insert(found.end(), taken.begin(), taken.end());
            std::sort(found.begin(), found.end());
            if (!reaches(found))
                return false;
            witness = std::move(found);
            return true;
        };
        if (lambda == 0) {
            // Without a multiplier the number of items is open. Exactly at the bound a
            // selection takes the items above the break ratio and fills the room with tied
            // items: exchanges may find one, and the table of the sums that the tied items
            // reach decides it where it is small (once: both sides may be without one).
            if (over != 0 || triedFill) {
                unknown = unknown || over != 0;
                continue;
            }
            triedFill = true;
            std::sort(pool.begin(), pool.end());
            auto found = exactFill(m_items, pool, target, stopRequested);
            if (found && complete(std::move(*found)))
                return true;
            const auto fills = fillsExactly(m_items, pool, target, tableWords, stopRequested);
            if (fills && *fills) {
                witness.clear(); // there is one, but the table does not spell it out
                return true;
            }
            unknown = unknown || !fills;
            continue;
        }
        if (over == 0) {
            // Exactly at the bound: the selection is fixed but for which tied items.
            if (target < 0 || want < 0)
                continue;
            // The search over the tied items within a budget; a selection it finds that did
            // not check out would leave the answer open.
            const auto search = [&](std::uint64_t budget) -> std::optional<bool> {
                std::vector<std::size_t> found;
                const auto exact =
                    exactCount(m_items, pool, want, target, budget, stopRequested, found);
                if (exact && *exact && !complete(std::move(found)))
                    return std::nullopt;
                return exact;
            };
            // The search settles the questions near the lightest and the heaviest selections
            // at once; exchanges find a selection quickly where there are many; the search
            // proves that there is none.
            auto exact = search(2000);
            if (!exact) {
                auto quick = fixedCountSubsetSum(m_items, pool, static_cast<std::size_t>(want),
                                                 target, stopRequested);
                exact =
                    quick && complete(std::move(*quick)) ? std::optional(true) : search(nodeBudget);
            }
            if (exact && *exact)
                return true;
            unknown = unknown || !exact;
            continue;
        }
        unknown = true;
        if (target < 0 || want < 0)
            continue;
        auto found = fixedCountSubsetSum(m_items, pool, static_cast<std::size_t>(want), target,
                                         stopRequested);
        if (found && complete(std::move(*found)))
            return true;
    }
    if (unknown)
        return std::nullopt;
    return false;
}

std::vector<std::int8_t> CountSplitBound::fixedItems(std::int64_t needed) const {
    const std::size_t n = m_items.size();
    // Whether some side may hold a selection reaching needed with the item taken, or left.
    std::vector<char> mayTake(n, 0);
    std::vector<char> mayLeave(n, 0);
    const std::int64_t most = mostItemsFrom(0, m_capacity);
    std::vector<Wide> gain(n);
    for (const bool lowered : {true, false}) {
        const std::int64_t lambda = lowered ? m_atMost : -m_atLeast;
        const std::int64_t count = lowered ? std::min(m_split - 1, most) : m_split;
        if (lowered ? count < 0 : count > most)
            continue; // no selection has that many items
        const IntegerItem* breaking =
            relaxation(lowered ? m_lowered : m_raised, lambda, 0, m_capacity).breaking;
        // The dual of the side's relaxation at the break ratio r = num / den: lambda * count
        // + r * capacity + the sum of each item's gain max(0, price - lambda - r * weight)
        // bounds every selection of the side; an item's decision against the sign of its gain
        // lowers it by the gain's magnitude. All times den.
        const Wide num = breaking ? breaking->Price - lambda : 0;
        const Wide den = breaking ? breaking->Weight : 1;
        Wide total = Wide{lambda} * count * den + num * m_capacity;
        for (std::size_t j = 0; j < n; ++j) {
            gain[j] = Wide{m_items[j].Price - lambda} * den - num * m_items[j].Weight;
            total += std::max<Wide>(gain[j], 0);
        }
        const Wide target = Wide{needed} * den;
        for (std::size_t j = 0; j < n; ++j) {
            mayTake[j] |= total - std::max<Wide>(-gain[j], 0) >= target;
            mayLeave[j] |= total - std::max<Wide>(gain[j], 0) >= target;
        }
    }
    std::vector<std::int8_t> fixed(n, 0);
    for (std::size_t j = 0; j < n; ++j)
        fixed[j] = mayTake[j] == mayLeave[j] ? 0 : mayTake[j] ? 1 : -1;
    return fixed;
}

} // namespace search
