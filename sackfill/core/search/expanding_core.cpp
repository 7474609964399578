#include "search/expanding_core.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace search {

namespace {

__extension__ typedef __int128 Wide;

// A selection as the greedy one changed on the core: its totals and the last of its changes.
struct State {
    std::int64_t weight;
    std::int64_t price;
    std::uint32_t change; // 0: no change
};

// One change of a selection (an item added after the break item or removed before it) and the
// change made before it; the changes of all states form a tree whose root is record 0.
struct Change {
    std::uint32_t item; // position in the order by price per weight
    std::uint32_t before;
};

using Outcome = ExpandingCoreResult::Outcome;

class ExpandingCore {
  public:
    ExpandingCore(std::vector<std::int64_t> weights, std::vector<std::int64_t> prices,
                  std::int64_t capacity, const std::atomic<bool>& stop,
                  const ExpandingCoreLimits& limits)
        : w_(std::move(weights)), p_(std::move(prices)), c_(capacity), stop_(stop), limits_(limits),
          cleanUpAt_(std::max<std::size_t>(limits.firstCleanUp, 2)) {}

    // Runs the search; taken receives the best selection, one flag per item in the order by
    // price per weight.
    Outcome run(std::int64_t& price, std::vector<char>& taken, std::size_t& peakStates) {
        const auto n = static_cast<std::ptrdiff_t>(w_.size());
        std::int64_t weight = 0;
        std::int64_t breakPrice = 0;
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
        if (b == n)
            return Outcome::Proven;
        greedy_ = taken;
        bestChange_ = none;
        removeNext_ = b - 1;
        addNext_ = b;
        changes_.push_back({0, 0});
        states_.push_back({weight, breakPrice, 0});
        if (!keep(states_.front()))
            states_.clear();
        bool add = true;
        Outcome outcome = Outcome::Proven;
        while (!states_.empty()) {
            peakStates = std::max(peakStates, states_.size());
            const bool canAdd = addNext_ < n;
            const bool canRemove = removeNext_ >= 0;
            if (!canAdd && !canRemove)
                break;
            if (!canAdd || (canRemove && !add)) {
                outcome = step(removeNext_--, false);
                add = true;
            } else {
                outcome = step(addNext_++, true);
                add = false;
            }
            if (outcome != Outcome::Proven)
                break;
        }
        price = best_;
        if (bestChange_ != none) {
            taken.assign(w_.size(), 0);
            std::fill(taken.begin(), taken.begin() + b, 1);
            for (std::uint32_t u = bestChange_; u != 0; u = changes_[u].before)
                taken[changes_[u].item] ^= 1;
        } else {
            taken = greedy_;
        }
        return outcome;
    }

  private:
    static constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();

    // Whether a completion of the state might beat the best price: its weight beyond the
    // capacity removed, or its room filled, at the price per weight of the next item outside
    // the core on that side (the items farther out have no more price per weight after the
    // break and no less before it).
    bool keep(const State& s) const {
        const Wide gain = Wide(s.price) - best_ - 1;
        if (s.weight <= c_) {
            if (addNext_ >= static_cast<std::ptrdiff_t>(w_.size()))
                return gain >= 0;
            const auto k = std::size_t(addNext_);
            return gain * w_[k] + Wide(c_ - s.weight) * p_[k] >= 0;
        }
        if (removeNext_ < 0)
            return false;
        const auto k = std::size_t(removeNext_);
        return gain * w_[k] + Wide(c_ - s.weight) * p_[k] >= 0;
    }

    std::size_t bytesHeld() const {
        return (states_.capacity() + next_.capacity()) * sizeof(State) +
               changes_.capacity() * sizeof(Change);
    }

    // Adds item k to every state (or removes it), keeps the states no other dominates and whose
    // bound beats the best price, and records a better fitting state.
    Outcome step(std::ptrdiff_t position, bool add) {
        if (changes_.size() >= cleanUpAt_ ||
            changes_.size() + states_.size() >= std::numeric_limits<std::uint32_t>::max() / 2)
            cleanUp();
        // The merged list holds at most twice the states, and every new state may need a change.
        const std::size_t needed =
            bytesHeld() + 2 * states_.size() * sizeof(State) + states_.size() * sizeof(Change);
        if (needed > limits_.memoryBudget) {
            cleanUp();
            if (bytesHeld() + 2 * states_.size() * (sizeof(State) + sizeof(Change)) >
                limits_.memoryBudget)
                return Outcome::OverBudget;
        }
        const auto k = std::size_t(position);
        const std::int64_t dw = add ? w_[k] : -w_[k];
        const std::int64_t dp = add ? p_[k] : -p_[k];
        next_.clear();
        next_.reserve(2 * states_.size());
        const std::size_t count = states_.size();
        std::size_t a = 0;
        std::size_t b = 0;
        std::int64_t lastPrice = std::numeric_limits<std::int64_t>::min();
        std::size_t sinceCheck = 0;
        while (a < count || b < count) {
            if (++sinceCheck == 4096) {
                sinceCheck = 0;
                if (stop_.load(std::memory_order_relaxed))
                    return Outcome::Stopped;
            }
            State s;
            bool changed = false;
            if (b == count || (a < count && (states_[a].weight < states_[b].weight + dw ||
                                             (states_[a].weight == states_[b].weight + dw &&
                                              states_[a].price >= states_[b].price + dp)))) {
                s = states_[a++];
            } else {
                s = {states_[b].weight + dw, states_[b].price + dp, states_[b].change};
                ++b;
                changed = true;
            }
            if (s.price <= lastPrice)
                continue; // a state of no more weight has at least this price
            lastPrice = s.price;
            const bool better = s.weight <= c_ && s.price > best_;
            if (better)
                best_ = s.price;
            const bool kept = keep(s);
            if (changed && (better || kept)) {
                changes_.push_back({static_cast<std::uint32_t>(k), s.change});
                s.change = static_cast<std::uint32_t>(changes_.size() - 1);
            }
            if (better)
                bestChange_ = s.change;
            if (kept)
                next_.push_back(s);
        }
        states_.swap(next_);
        return Outcome::Proven;
    }

    // Drops the change records that neither a state nor the best selection leads to, keeping
    // the others in their order (a record's earlier change comes before it).
    void cleanUp() {
        std::vector<std::uint32_t> index(changes_.size(), 0);
        const auto mark = [&](std::uint32_t u) {
            for (; u != 0 && index[u] == 0; u = changes_[u].before)
                index[u] = 1;
        };
        for (const auto& s : states_)
            mark(s.change);
        if (bestChange_ != none)
            mark(bestChange_);
        std::uint32_t kept = 1;
        for (std::size_t u = 1; u < changes_.size(); ++u) {
            if (index[u] == 0)
                continue;
            index[u] = kept;
            changes_[kept] = {changes_[u].item, index[changes_[u].before]};
            ++kept;
        }
        changes_.resize(kept);
        changes_.shrink_to_fit();
        for (auto& s : states_)
            s.change = index[s.change];
        if (bestChange_ != none)
            bestChange_ = index[bestChange_];
        cleanUpAt_ = std::max(limits_.firstCleanUp, std::size_t{2} * kept);
    }

    std::vector<std::int64_t> w_;
    std::vector<std::int64_t> p_;
    std::int64_t c_;
    const std::atomic<bool>& stop_;
    ExpandingCoreLimits limits_;
    std::size_t cleanUpAt_;
    std::vector<State> states_;
    std::vector<State> next_;
    std::vector<Change> changes_;
    std::int64_t best_ = 0;
    std::uint32_t bestChange_ = none;
    std::vector<char> greedy_;
    std::ptrdiff_t removeNext_ = -1; // the next item before the break to join the core
    std::ptrdiff_t addNext_ = 0;     // the next item after it
};

} // namespace

ExpandingCoreResult expandingCore(const std::vector<IntegerItem>& items, std::int64_t capacity,
                                  const std::atomic<bool>& stop,
                                  const ExpandingCoreLimits& limits) {
    ExpandingCoreResult result;
    result.chosen.assign(items.size(), 0);
    if (capacity < 0)
        return result;
    // The items that can be part of a better selection: a positive price, a weight that fits.
    std::vector<std::size_t> order;
    std::int64_t totalWeight = 0;
    std::int64_t totalPrice = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].Weight <= 0)
            return result;
        if (__builtin_add_overflow(totalWeight, items[i].Weight, &totalWeight))
            return result;
        if (items[i].Price > 0 && __builtin_add_overflow(totalPrice, items[i].Price, &totalPrice))
            return result;
        if (items[i].Price > 0 && items[i].Weight <= capacity)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        return Wide(items[i].Price) * items[j].Weight > Wide(items[j].Price) * items[i].Weight;
    });
    // No selection fills the capacity beyond a multiple of the weights' common divisor.
    std::int64_t divisor = 0;
    std::vector<std::int64_t> weights, prices;
    for (const std::size_t i : order) {
        divisor = std::gcd(divisor, items[i].Weight);
        weights.push_back(items[i].Weight);
        prices.push_back(items[i].Price);
    }
    const std::int64_t room = divisor > 1 ? capacity / divisor * divisor : capacity;
    std::vector<char> taken;
    ExpandingCore core(std::move(weights), std::move(prices), room, stop, limits);
    result.outcome = core.run(result.price, taken, result.peakStates);
    for (std::size_t k = 0; k < order.size(); ++k)
        result.chosen[order[k]] = taken[k];
    return result;
}

} // namespace search
