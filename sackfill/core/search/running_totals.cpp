#include "search/running_totals.h"

#include "big_whole.h"
#include "wide_whole.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace search {

namespace {

// The type that holds a product of two numbers of type Int: 128 bits for 64-bit numbers below
// 2^53; 128-bit numbers are used only where their products fit them (see fitsWide).
template <typename Int> struct Wider { using type = Int; };
template <> struct Wider<std::int64_t> { using type = Int128; };

// floor(a x b / c) for a, b >= 0 and c > 0.
template <typename Int> Int mulDiv(const Int& a, const Int& b, const Int& c) {
    using W = typename Wider<Int>::type;
    return static_cast<Int>(W(a) * W(b) / W(c));
}

// Whether pa / wa > pb / wb, for positive wa and wb.
template <typename Int>
bool ratioAbove(const Int& pa, const Int& wa, const Int& pb, const Int& wb) {
    using W = typename Wider<Int>::type;
    return W(pa) * W(wb) > W(pb) * W(wa);
}

// A price as a double, for the progress display.
double asDouble(std::int64_t v) {
    return static_cast<double>(v);
}
double asDouble(const Int128& v) {
    return static_cast<double>(v);
}
double asDouble(const mpz_class& v) {
    return v.get_d();
}

template <typename Int> struct Outcome {
    TBatoh selection;
    Int price;
};

// The dynamic program over running totals (see running_totals.h).
//
// The relaxation that bounds a state: the items not yet decided with only the final total
// limited, which every selection that fits meets, and fractions allowed. An item of a weight
// of 0 or less and a price of 0 or more is taken in full; one of a positive weight and a price
// of 0 or less never; one of a negative weight and price is taken, and leaving it out again
// is an item of weight -w and price -p; the items of positive weight and price and these go
// into a Fenwick tree by decreasing price per weight, so the greedy fill is one descent.
//
// The enumeration's order among selections of the same price: after the same steps, the
// selection that holds an item where the other does not, at the first item they differ,
// comes first. Each state carries its rank in that order among the states of its step: a
// state that leaves the next item out ranks at twice its rank, one that takes it one above,
// then the ranks are numbered afresh. A state that weighs no more than another and has a
// higher price, or the same price and a higher rank, is at least as good after any items that
// follow, so the other is dropped.
template <typename Int> class RunningTotals {
  public:
    RunningTotals(const std::vector<Int>& weights, const std::vector<Int>& prices,
                  const Int& capacity, const std::atomic<bool>& stopRequested,
                  std::size_t stateLimit, SearchProgress* progress)
        : m_weights(weights), m_prices(prices), m_capacity(capacity), m_stop(stopRequested),
          m_stateLimit(stateLimit), m_progress(progress), m_n(weights.size()) {}

    // The winning selection; after a stop, the best one held so far. Nothing when the states
    // would pass the limit.
    std::optional<Outcome<Int>> run() {
        buildRelaxation();
        greedyStart();
        m_best = std::max(Int(1), m_greedy.price);
        if (m_greedy.price > 0)
            reportBest(m_progress, asDouble(m_greedy.price));
        std::vector<State> front{{Int(0), Int(0), 0, none}};
        std::vector<State> next;
        std::vector<std::uint32_t> renumber;
        for (std::size_t i = 0; i < m_n; ++i) {
            // After a stop, the best state so far: a selection that fits.
            if (m_stop.load(std::memory_order_relaxed)) {
                m_stopped = true;
                break;
            }
            leaveRelaxation(i);
            if (!step(i, front, next))
                return std::nullopt;
            if (m_stopped)
                break;
            // Ranks afresh: 2 x rank + taken is below twice the old count.
            renumber.assign(2 * front.size() + 2, 0);
            for (const State& s : next)
                renumber[s.rank + 1] = 1;
            std::partial_sum(renumber.begin(), renumber.end(), renumber.begin());
            for (State& s : next)
                s.rank = renumber[s.rank];
            front.swap(next);
            if (front.empty())
                break;
        }
        Outcome<Int> outcome{{}, Int(0)};
        // Stopped early, the greedy selection may still be better than every state.
        if (m_stopped && (front.empty() || m_greedy.price > front.back().price))
            return m_greedy;
        if (front.empty() || !(front.back().price > 0))
            return outcome;
        outcome.price = front.back().price;
        for (std::uint32_t node = front.back().node; node != none; node = m_nodes[node].parent)
            outcome.selection.push_back(static_cast<std::uint16_t>(m_nodes[node].item));
        std::reverse(outcome.selection.begin(), outcome.selection.end());
        return outcome;
    }

  private:
    static constexpr std::uint32_t none = UINT32_MAX;

    struct State {
        Int weight;
        Int price;
        std::uint32_t rank;
        std::uint32_t node; // the last item taken, in m_nodes; none for no item
    };
    struct Node {
        std::uint32_t parent;
        std::uint32_t item;
    };

    // Whether a is better than b where it weighs no more: a higher price, or the same price
    // and a higher rank.
    static bool better(const State& a, const State& b) {
        return a.price > b.price || (a.price == b.price && a.rank > b.rank);
    }

    // The states after item i from those before it, in front; the result in next, by
    // increasing weight, each better than every lighter one.
    bool step(std::size_t i, const std::vector<State>& front, std::vector<State>& next) {
        const Int& w = m_weights[i];
        const Int& p = m_prices[i];
        next.clear();
        // Leaving item i keeps the order of weights; taking it shifts every weight by w. The
        // two lists are merged by weight, the better first where weights are equal.
        std::size_t a = 0;
        std::size_t b = 0;
        const State* last = nullptr;
        const auto offer = [&](const State& s) {
            if (last && !better(s, *last))
                return;
            if (!(m_capacity - s.weight + m_relaxRoom >= 0) || bound(s.weight, s.price) < m_best)
                return;
            next.push_back(s);
            last = &next.back();
        };
        next.reserve(2 * front.size());
        for (std::size_t visits = 1; a < front.size() || b < front.size(); ++visits) {
            // A long step heeds a stop too; the states before it stay the result.
            if (visits % 65536 == 0 && m_stop.load(std::memory_order_relaxed)) {
                m_stopped = true;
                return true;
            }
            if (b < front.size() && !(front[b].weight + w <= m_capacity)) {
                ++b;
                continue;
            }
            bool takeFirst = false;
            if (b < front.size() && a < front.size()) {
                const Int taken = front[b].weight + w;
                takeFirst =
                    taken < front[a].weight ||
                    (taken == front[a].weight &&
                     (front[b].price + p > front[a].price ||
                      (front[b].price + p == front[a].price && front[b].rank >= front[a].rank)));
            } else {
                takeFirst = b < front.size();
            }
            if (takeFirst) {
                const State& s = front[b++];
                State t{s.weight + w, s.price + p, 2 * s.rank + 1, none};
                if (last && !better(t, *last))
                    continue;
                if (m_nodes.size() >= m_stateLimit || next.size() >= m_stateLimit / 8)
                    return false;
                t.node = static_cast<std::uint32_t>(m_nodes.size());
                const std::size_t before = next.size();
                offer(t);
                if (next.size() != before) {
                    m_nodes.push_back({s.node, static_cast<std::uint32_t>(i)});
                    if (t.price > m_best) {
                        m_best = t.price;
                        reportBest(m_progress, asDouble(m_best));
                    }
                }
            } else {
                const State& s = front[a++];
                offer(State{s.weight, s.price, 2 * s.rank, s.node});
            }
        }
        return true;
    }

    // The relaxation's pieces: the items it takes in full (their total price, and the room
    // their negative weights add), and the tree of the others by decreasing price per weight.
    void buildRelaxation() {
        m_slot.assign(m_n, 0);
        std::vector<std::uint32_t> order;
        for (std::size_t i = 0; i < m_n; ++i) {
            const Int& w = m_weights[i];
            const Int& p = m_prices[i];
            if (w < 0 || (w == 0 && p >= 0)) {
                m_relaxRoom -= w;
                m_relaxPrice += p;
            }
            if ((w > 0 && p > 0) || (w < 0 && p < 0))
                order.push_back(static_cast<std::uint32_t>(i));
        }
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
            return ratioAbove(treePrice(x), treeWeight(x), treePrice(y), treeWeight(y));
        });
        m_order = order;
        m_treeWeight.assign(order.size() + 1, Int(0));
        m_treePrice.assign(order.size() + 1, Int(0));
        for (std::size_t k = 0; k < order.size(); ++k) {
            m_slot[order[k]] = static_cast<std::uint32_t>(k + 1);
            add(k + 1, treeWeight(order[k]), treePrice(order[k]));
        }
        m_top = 1;
        while (m_top * 2 <= order.size())
            m_top *= 2;
    }

    Int treeWeight(std::size_t i) const {
        return m_weights[i] < 0 ? Int(-m_weights[i]) : m_weights[i];
    }
    Int treePrice(std::size_t i) const { return m_prices[i] < 0 ? Int(-m_prices[i]) : m_prices[i]; }

    void add(std::size_t slot, const Int& weight, const Int& price) {
        for (; slot < m_treeWeight.size(); slot += slot & (~slot + 1)) {
            m_treeWeight[slot] += weight;
            m_treePrice[slot] += price;
        }
    }

    // Item i is decided from now on: out of the relaxation.
    void leaveRelaxation(std::size_t i) {
        const Int& w = m_weights[i];
        const Int& p = m_prices[i];
        if (w < 0 || (w == 0 && p >= 0)) {
            m_relaxRoom += w;
            m_relaxPrice -= p;
        }
        if (m_slot[i] != 0)
            add(m_slot[i], Int(-treeWeight(i)), Int(-treePrice(i)));
    }

    // The highest price the relaxation reaches from a state, rounded down (every price is
    // whole). The room is at least 0.
    Int bound(const Int& weight, const Int& price) const {
        Int room = m_capacity - weight + m_relaxRoom;
        Int total = price + m_relaxPrice;
        std::size_t pos = 0;
        for (std::size_t step = m_top; step > 0; step /= 2) {
            if (pos + step < m_treeWeight.size() && m_treeWeight[pos + step] <= room) {
                pos += step;
                room -= m_treeWeight[pos];
                total += m_treePrice[pos];
            }
        }
        // The next slot holds more weight than is left: the item that fills the room in part.
        if (pos < m_order.size()) {
            const std::uint32_t item = m_order[pos];
            total += mulDiv(room, treePrice(item), treeWeight(item));
        }
        return total;
    }

    // A selection that fits, to prune from the start and to show after an early stop: the
    // relaxation's greedy fill from the empty selection, less the items whose prefix would not
    // fit in item order.
    void greedyStart() {
        std::vector<char> taken(m_n, 0);
        Int room = m_capacity + m_relaxRoom;
        for (std::size_t i = 0; i < m_n; ++i)
            taken[i] = m_weights[i] < 0 || (m_weights[i] == 0 && m_prices[i] >= 0);
        for (const std::uint32_t item : m_order) {
            if (treeWeight(item) <= room) {
                room -= treeWeight(item);
                taken[item] = !taken[item];
            }
        }
        // In item order, an item whose prefix would not fit is left out.
        Int weight = 0;
        Outcome<Int> greedy{{}, Int(0)};
        for (std::size_t i = 0; i < m_n; ++i) {
            if (!taken[i] || weight + m_weights[i] > m_capacity)
                continue;
            weight += m_weights[i];
            greedy.price += m_prices[i];
            greedy.selection.push_back(static_cast<std::uint16_t>(i));
        }
        if (greedy.price > 0)
            m_greedy = std::move(greedy);
    }

    const std::vector<Int>& m_weights;
    const std::vector<Int>& m_prices;
    Int m_capacity;
    const std::atomic<bool>& m_stop;
    std::size_t m_stateLimit;
    bool m_stopped = false;
    Outcome<Int> m_greedy{{}, Int(0)}; // a selection that fits, empty where none is known
    SearchProgress* m_progress;
    std::size_t m_n;
    Int m_best = 0; // the best price reached, at least 1: a price of 0 or less chooses nothing
    std::vector<Node> m_nodes;
    Int m_relaxRoom = 0;
    Int m_relaxPrice = 0;
    std::vector<std::uint32_t> m_order; // the tree's items by decreasing price per weight
    std::vector<std::uint32_t> m_slot;  // an item's 1-based place in m_order, 0 for none
    std::vector<Int> m_treeWeight;
    std::vector<Int> m_treePrice;
    std::size_t m_top = 1;
};

template <typename Int>
std::optional<Outcome<Int>> solveIn(const std::vector<Int>& weights, const std::vector<Int>& prices,
                                    const Int& capacity, const std::atomic<bool>& stopRequested,
                                    std::size_t stateLimit, SearchProgress* progress) {
    // Every prefix weighs between minus and plus the total of the weights' magnitudes, so a
    // capacity beyond either end acts as that end.
    Int total = 0;
    for (const Int& w : weights)
        total += w < 0 ? Int(-w) : w;
    const Int room = capacity > total ? total : capacity < -total - 1 ? Int(-total - 1) : capacity;
    return RunningTotals<Int>(weights, prices, room, stopRequested, stateLimit, progress).run();
}

// The number of bits of a magnitude.
int bitsOf(Int128 v) {
    if (v < 0)
        v = -v;
    int bits = 0;
    for (; v != 0; v >>= 1)
        ++bits;
    return bits;
}

} // namespace

std::optional<SearchResult> runningTotals(const std::vector<TItem>& items, double capacity,
                                          const std::atomic<bool>& stopRequested,
                                          std::size_t stateLimit, SearchProgress* progress) {
    std::vector<std::int64_t> weights;
    std::vector<std::int64_t> prices;
    for (const TItem& item : items) {
        weights.push_back(static_cast<std::int64_t>(item.Weight));
        prices.push_back(static_cast<std::int64_t>(item.Price));
    }
    // Within 2^62 either way: solveIn clamps it to the total weight, which is below 2^53.
    const double room = std::clamp(std::floor(capacity), -0x1p62, 0x1p62);
    const auto outcome = solveIn<std::int64_t>(weights, prices, static_cast<std::int64_t>(room),
                                               stopRequested, stateLimit, progress);
    if (!outcome)
        return std::nullopt;
    SearchResult result;
    result.Selection = outcome->selection;
    result.BestPrice = static_cast<double>(outcome->price);
    return result;
}

std::optional<SearchResult> runningTotalsExactly(const ExactNumbers& numbers, bool anySize,
                                                 const std::atomic<bool>& stopRequested,
                                                 std::size_t stateLimit, SearchProgress* progress) {
    const long long decimals = smallestDecimals(numbers);
    if (progress)
        progress->scale.store(std::pow(10.0, static_cast<double>(decimals)),
                              std::memory_order_relaxed);
    const std::size_t n = numbers.weights.size();
    SearchResult result;
    std::string price;
    if (!anySize) {
        // 128 bits hold every number below 2^100 and every sum of 65535 of them; the search
        // also multiplies a weight by a price, so their largest magnitudes must leave room.
        std::vector<Int128> weights(n);
        std::vector<Int128> prices(n);
        const Int128 limit = Int128{1} << 100;
        bool fits = true;
        int weightBits = 0;
        int priceBits = 0;
        for (std::size_t i = 0; i < n && fits; ++i) {
            const auto w = scaledWide(numbers.weights[i], decimals);
            const auto p = scaledWide(numbers.prices[i], decimals);
            const auto within = [&](const std::optional<Int128>& v) {
                return v && -limit < *v && *v < limit;
            };
            fits = within(w) && within(p);
            if (fits) {
                weights[i] = *w;
                prices[i] = *p;
                weightBits = std::max(weightBits, bitsOf(*w));
                priceBits = std::max(priceBits, bitsOf(*p));
            }
        }
        if (fits && weightBits + priceBits <= 125) {
            const Int128 beyond = Int128{1} << 120;
            const Int128 capacity = scaledWide(numbers.capacity, decimals)
                                        .value_or(numbers.capacity.negative ? -beyond : beyond);
            const auto outcome =
                solveIn<Int128>(weights, prices, capacity, stopRequested, stateLimit, progress);
            if (!outcome)
                return std::nullopt;
            result.Selection = outcome->selection;
            result.BestPrice = roundedDecimal(wideText(outcome->price), decimals);
            return result;
        }
    }
    std::vector<mpz_class> weights(n);
    std::vector<mpz_class> prices(n);
    for (std::size_t i = 0; i < n; ++i) {
        weights[i] = scaledExactly(numbers.weights[i], decimals);
        prices[i] = scaledExactly(numbers.prices[i], decimals);
    }
    const auto outcome =
        solveIn<mpz_class>(weights, prices, scaledExactly(numbers.capacity, decimals),
                           stopRequested, stateLimit, progress);
    if (!outcome)
        return std::nullopt;
    result.Selection = outcome->selection;
    result.BestPrice = roundedDecimal(outcome->price.get_str(), decimals);
    return result;
}

} // namespace search
