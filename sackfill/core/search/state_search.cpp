#include "search/state_search.h"

#include "search/lagrangian.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

// The search starts from the greedy selection: items by decreasing price per weight, up to the
// first one that does not fit (the break item). The best selections differ from it in few
// items near the break item, so the search widens a window of undecided items around it, one
// item at a time on alternate sides. It keeps the partial selections that differ from the
// greedy one inside the window only, as a list of (weight, price) states without dominated
// ones (a state is dominated by one that weighs no more and is worth no less). A state stays
// while its bound, which allows for every change outside the window, beats the best price
// found; when no state is left, the best price is the highest.

namespace search {

namespace {

__extension__ typedef unsigned __int128 Mask;
constexpr std::size_t maskBits = 128;

struct State {
    std::int64_t weight;
    std::int64_t price;
    // Bit k: the k-th item brought into the window is changed (for the first maskBits items).
    Mask changes;
};

// Merges the states with the same states changed by an item (weight and price added, or
// taken away) into out, dropping dominated ones. Both inputs are sorted by weight with rising
// prices, and so is out.
void mergeWithChange(const std::vector<State>& states, std::int64_t weight, std::int64_t price,
                     Mask change, std::vector<State>& out) {
    out.clear();
    const std::size_t n = states.size();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n || j < n) {
        State next;
        if (j == n) {
            next = states[i++];
        } else {
            const State changed{states[j].weight + weight, states[j].price + price,
                                states[j].changes | change};
            if (i < n &&
                (states[i].weight < changed.weight ||
                 (states[i].weight == changed.weight && states[i].price >= changed.price))) {
                next = states[i++];
            } else {
                next = changed;
                ++j;
            }
        }
        if (out.empty() || next.price > out.back().price)
            out.push_back(next);
    }
}

// The bound of cardinalityBound, unclamped.
Wide wideCardinalityBound(std::span<const IntegerItem> items, std::int64_t capacity,
                          const std::atomic<bool>& stopRequested) {
    const std::int64_t count = mostItems(items, capacity);
    std::int64_t highest = 0;
    for (const IntegerItem& item : items)
        highest = std::max(highest, item.Price);
    std::vector<IntegerItem> scratch;
    scratch.reserve(items.size());
    return lowestOver(
               0, highest,
               [&](std::int64_t lambda) {
                   return lagrangianBound(items, capacity, count, lambda, scratch);
               },
               stopRequested)
        .first;
}

bool higherRatio(const IntegerItem& a, const IntegerItem& b) {
    return Wide{a.Price} * b.Weight > Wide{b.Price} * a.Weight;
}

// The state search over order: the items that can be in a best selection (price above 0,
// fitting on their own), by decreasing price per weight. With a target, it looks only for a
// selection worth at least the target: it starts as if one worth target - 1 were known, so
// that every state that cannot reach the target is dropped at once, and it ends at the first
// selection that reaches it. The result is then target - 1 when none does, and at least target
// when one does; witness, when given, then receives the places in order of the items of such a
// selection, or stays empty when the window grew too wide to tell. It gives up past stateLimit
// states at once, or past workLimit states merged in all (0: no limit).
std::optional<std::int64_t> stateSearch(std::span<const IntegerItem> order, std::int64_t capacity,
                                        const std::atomic<bool>& stopRequested,
                                        std::size_t stateLimit, std::uint64_t workLimit,
                                        std::optional<std::int64_t> target,
                                        std::vector<std::size_t>* witness = nullptr) {
    if (witness)
        witness->clear();
    if (stopRequested.load(std::memory_order_relaxed))
        return std::nullopt;
    const std::size_t m = order.size();

    std::size_t breakItem = 0;
    std::int64_t weight = 0;
    std::int64_t price = 0;
    for (; breakItem < m && weight + order[breakItem].Weight <= capacity; ++breakItem) {
        weight += order[breakItem].Weight;
        price += order[breakItem].Price;
    }
    if (breakItem == m)
        return target ? std::max(price, *target - 1) : price;

    // The greedy selection also takes the later items that still fit.
    std::int64_t best = price;
    std::int64_t spare = capacity - weight;
    std::vector<std::size_t> laterItems;
    for (std::size_t j = breakItem + 1; j < m; ++j) {
        if (order[j].Weight <= spare) {
            spare -= order[j].Weight;
            best += order[j].Price;
            laterItems.push_back(j);
        }
    }
    if (target && best >= *target) {
        if (witness) {
            for (std::size_t k = 0; k < breakItem; ++k)
                witness->push_back(k);
            witness->insert(witness->end(), laterItems.begin(), laterItems.end());
        }
        return best;
    }
    if (target)
        best = std::max(best, *target - 1);

    // No selection beats the linear relaxation, rounded down. Once the search grows large it
    // also works out the tighter bound that counts how many items fit. It stops once the best
    // price reaches the bound.
    const IntegerItem& breaking = order[breakItem];
    Wide upper = price + Wide{capacity - weight} * breaking.Price / breaking.Weight;
    bool countedItems = false;
    std::uint64_t work = 0; // the states merged

    // The window holds the items first .. last - 1; those before it are taken, those from last
    // on are left.
    std::size_t first = breakItem;
    std::size_t last = breakItem;
    std::vector<State> states{{weight, price, 0}};
    std::vector<std::size_t> changed; // the places of the items brought into the window, in turn
    std::vector<State> merged;

    // A state that fits can only gain by adding items from last on, at no more than their
    // ratio; one that does not fit must give up weight taken before first, at no less than
    // theirs. Both tests are the bounds rounded to whole prices, multiplied out.
    const auto mayImprove = [&](const State& s) {
        if (s.weight <= capacity) {
            if (last == m)
                return false;
            const IntegerItem& next = order[last];
            // price + floor(room * p / w) > best
            return Wide{capacity - s.weight} * next.Price >= Wide{best - s.price + 1} * next.Weight;
        }
        if (first == 0)
            return false;
        const IntegerItem& prev = order[first - 1];
        // price - ceil(excess * p / w) > best
        return Wide{s.weight - capacity} * prev.Price <= Wide{s.price - best - 1} * prev.Weight;
    };

    for (bool addNext = true;;) {
        // Prices rise with weights, so the last state that fits is the best one.
        const auto fitting = std::partition_point(
            states.begin(), states.end(), [&](const State& s) { return s.weight <= capacity; });
        if (fitting != states.begin() && std::prev(fitting)->price > best) {
            const State& top = *std::prev(fitting);
            best = top.price;
            // The greedy items before the break item with the state's changes flipped.
            if (witness && target && best >= *target && changed.size() <= maskBits) {
                std::vector<char> taken(m, 0);
                std::fill(taken.begin(), taken.begin() + static_cast<long>(breakItem), 1);
                for (std::size_t k = 0; k < changed.size(); ++k)
                    if (top.changes >> k & 1)
                        taken[changed[k]] ^= 1;
                for (std::size_t k = 0; k < m; ++k)
                    if (taken[k])
                        witness->push_back(k);
            }
        }
        if (best >= upper || (target && best >= *target))
            return best;
        std::erase_if(states, [&](const State& s) { return !mayImprove(s); });
        if (states.empty())
            return best;
        if (stopRequested.load(std::memory_order_relaxed))
            return std::nullopt;

        // The next item to change: the one after the window or the one before it, in turn.
        // An item is passed over, keeping its greedy value, when even the bound of changing it
        // alone (the greedy price with it changed, the room filled at the break item's ratio)
        // cannot beat the best price.
        const IntegerItem* item = nullptr;
        std::int64_t sign = 0;
        while (!item && (last < m || first > 0)) {
            const bool add = last < m && (addNext || first == 0);
            addNext = !addNext;
            const IntegerItem& candidate = add ? order[last++] : order[--first];
            sign = add ? 1 : -1;
            const Wide room = Wide{capacity - weight} - sign * Wide{candidate.Weight};
            const Wide needed = Wide{best} - price - sign * Wide{candidate.Price} + 1;
            if (room * breaking.Price >= needed * breaking.Weight)
                item = &candidate;
        }
        if (!item)
            continue;
        const Mask change = changed.size() < maskBits ? Mask{1} << changed.size() : 0;
        changed.push_back(static_cast<std::size_t>(item - order.data()));
        mergeWithChange(states, sign * item->Weight, sign * item->Price, change, merged);
        states.swap(merged);
        if (states.size() > stateLimit)
            return std::nullopt;
        // The tighter bound costs some 40 passes over the items: worked out only once the
        // search has done more work than that, so that easy problems never pay for it. A search
        // for a target works it out sooner: there the bound is what ends the searches whose
        // answer is no, which deciding in order asks about one item after another.
        work += states.size();
        if (workLimit != 0 && work > workLimit)
            return std::nullopt;
        if (!countedItems && work > (target ? 2 : 64) * m) {
            upper = std::min(upper, wideCardinalityBound(order, capacity, stopRequested));
            countedItems = true;
        }
    }
}

// Items that cost price or do not fit on their own are never in a best selection; the others
// by decreasing price per weight.
std::vector<IntegerItem> candidates(std::span<const IntegerItem> items, std::int64_t capacity) {
    std::vector<IntegerItem> order;
    for (const IntegerItem& item : items)
        if (item.Price > 0 && item.Weight <= capacity)
            order.push_back(item);
    std::sort(order.begin(), order.end(), higherRatio);
    return order;
}

} // namespace

std::optional<std::int64_t> highestPrice(std::span<const IntegerItem> items, std::int64_t capacity,
                                         const std::atomic<bool>& stopRequested,
                                         std::size_t stateLimit, std::uint64_t workLimit) {
    return stateSearch(candidates(items, capacity), capacity, stopRequested, stateLimit, workLimit,
                       std::nullopt);
}

SuffixSearch::SuffixSearch(std::span<const IntegerItem> items) : m_items(items) {
    m_byRatio.resize(items.size());
    for (std::uint32_t i = 0; i < items.size(); ++i)
        m_byRatio[i] = i;
    std::stable_sort(m_byRatio.begin(), m_byRatio.end(), [&](std::uint32_t a, std::uint32_t b) {
        return higherRatio(m_items[a], m_items[b]);
    });
}

std::optional<bool> SuffixSearch::reaches(std::size_t from, std::int64_t capacity,
                                          std::int64_t target,
                                          const std::atomic<bool>& stopRequested,
                                          std::size_t stateLimit,
                                          std::vector<std::size_t>* witness) {
    if (witness)
        witness->clear();
    if (target <= 0)
        return true;
    // The items from `from` on keep the order sorted once for all queries.
    m_order.clear();
    m_orderIndex.clear();
    for (const std::uint32_t i : m_byRatio) {
        const IntegerItem& item = m_items[i];
        if (i >= from && item.Price > 0 && item.Weight <= capacity) {
            m_order.push_back(item);
            m_orderIndex.push_back(i);
        }
    }
    const auto best = stateSearch(m_order, capacity, stopRequested, stateLimit, 0, target, witness);
    if (!best)
        return std::nullopt;
    if (witness) {
        for (std::size_t& k : *witness)
            k = m_orderIndex[k];
        std::sort(witness->begin(), witness->end());
    }
    return *best >= target;
}

std::int64_t cardinalityBound(std::span<const IntegerItem> items, std::int64_t capacity,
                              const std::atomic<bool>& stopRequested) {
    const Wide bound = wideCardinalityBound(items, capacity, stopRequested);
    return static_cast<std::int64_t>(std::clamp<Wide>(
        bound, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
}

} // namespace search
