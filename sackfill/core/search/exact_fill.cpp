#include "search/exact_fill.h"

#include <algorithm>

namespace search {

namespace {

// The first fit in index order of the items of pool not skipped, closed by exchanges as
// exactFill says; in is the working mask, with the chosen items set on success.
bool closeTheFirstFit(std::span<const IntegerItem> items, std::span<const std::size_t> pool,
                      const std::vector<char>& skipped, std::int64_t target,
                      std::vector<char>& in) {
    const std::size_t m = pool.size();
    const auto weight = [&](std::size_t k) { return items[pool[k]].Weight; };
    in.assign(m, 0);
    std::int64_t gap = target;
    for (std::size_t k = 0; k < m; ++k) {
        if (!skipped[k] && weight(k) <= gap) {
            in[k] = 1;
            gap -= weight(k);
        }
    }
    if (gap == 0)
        return true;

    // The places in pool of the chosen items and of the others, each by weight.
    std::vector<std::size_t> inside;
    std::vector<std::size_t> outside;
    for (std::size_t k = 0; k < m; ++k)
        (in[k] ? inside : outside).push_back(k);
    if (inside.empty() || outside.empty())
        return false;
    const auto lighter = [&](std::size_t a, std::size_t b) { return weight(a) < weight(b); };
    std::stable_sort(inside.begin(), inside.end(), lighter);
    std::stable_sort(outside.begin(), outside.end(), lighter);
    const auto firstOutsideFrom = [&](std::int64_t w) {
        return std::partition_point(outside.begin(), outside.end(),
                                    [&](std::size_t k) { return weight(k) < w; });
    };

    // One exchange: a chosen item out, one heavier by the gap in; the latest chosen first, so
    // that the selection keeps the first fit's choice as far as it can.
    for (auto a = inside.rbegin(); a != inside.rend(); ++a) {
        const auto b = firstOutsideFrom(weight(*a) + gap);
        if (b != outside.end() && weight(*b) == weight(*a) + gap) {
            in[*a] = 0;
            in[*b] = 1;
            return true;
        }
    }

    // Two exchanges whose gains add up to the gap, among those between a chosen item and the
    // others nearest to it in weight, whose gains are small and many: some 20,000 of them.
    const auto neighbours =
        std::clamp<std::ptrdiff_t>(10000 / static_cast<std::ptrdiff_t>(inside.size()), 4, 256);
    std::vector<Exchange> small;
    for (const std::size_t a : inside) {
        const auto at = firstOutsideFrom(weight(a)) - outside.begin();
        const auto size = static_cast<std::ptrdiff_t>(outside.size());
        for (auto j = std::max<std::ptrdiff_t>(0, at - neighbours);
             j < std::min(size, at + neighbours); ++j)
            small.push_back({weight(outside[j]) - weight(a), a, outside[j]});
    }
    const auto two = twoAddingUpTo(small, gap);
    if (!two)
        return false;
    for (const Exchange& e : {two->first, two->second}) {
        in[e.out] = 0;
        in[e.in] = 1;
    }
    return true;
}

} // namespace

std::optional<std::pair<Exchange, Exchange>> twoAddingUpTo(std::vector<Exchange>& exchanges,
                                                           std::int64_t gap) {
    const auto byGain = [](const Exchange& x, const Exchange& y) { return x.gain < y.gain; };
    std::sort(exchanges.begin(), exchanges.end(), byGain);
    for (const Exchange& first : exchanges) {
        auto it = std::lower_bound(exchanges.begin(), exchanges.end(), Exchange{gap - first.gain},
                                   byGain);
        // Equal gains are passed over only while they share an item with the first.
        for (int tries = 0; it != exchanges.end() && it->gain == gap - first.gain && tries < 8;
             ++it, ++tries)
            if (it->out != first.out && it->in != first.in)
                return std::pair{first, *it};
    }
    return std::nullopt;
}

namespace {

// At most four items of pool that weigh exactly target together, found by pairing the sums
// of all pairs; nothing where there are none, or too many items for that. The first fit leaves
// room for few items where the target is a few weights, and there the exchanges often fail.
std::optional<std::vector<std::size_t>> fewItemsFill(std::span<const IntegerItem> items,
                                                     std::span<const std::size_t> pool,
                                                     std::int64_t target,
                                                     const std::atomic<bool>& stopRequested) {
    constexpr std::size_t mostCandidates = 512; // some 130,000 pairs
    std::vector<std::size_t> candidates;        // indices into items, by weight
    for (const std::size_t k : pool)
        if (items[k].Weight <= target)
            candidates.push_back(k);
    if (candidates.size() > mostCandidates)
        return std::nullopt;
    const auto weight = [&](std::size_t k) { return items[k].Weight; };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](std::size_t a, std::size_t b) { return weight(a) < weight(b); });
    const auto sorted = [](std::vector<std::size_t> selection) {
        std::sort(selection.begin(), selection.end());
        return selection;
    };
    struct Pair {
        std::int64_t sum;
        std::size_t a;
        std::size_t b;
    };
    std::vector<Pair> pairs;
    for (std::size_t x = 0; x < candidates.size(); ++x) {
        if (weight(candidates[x]) == target)
            return std::vector<std::size_t>{candidates[x]};
        for (std::size_t y = x + 1; y < candidates.size(); ++y) {
            const std::int64_t sum = weight(candidates[x]) + weight(candidates[y]);
            if (sum > target)
                break;
            pairs.push_back({sum, candidates[x], candidates[y]});
        }
    }
    const auto bySum = [](const Pair& p, const Pair& q) { return p.sum < q.sum; };
    std::sort(pairs.begin(), pairs.end(), bySum);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (k % 4096 == 0 && stopRequested.load(std::memory_order_relaxed))
            return std::nullopt;
        const Pair& p = pairs[k];
        const std::int64_t rest = target - p.sum;
        if (rest == 0)
            return sorted({p.a, p.b});
        // A third item of the rest's weight, other than the pair's own.
        auto c = std::partition_point(candidates.begin(), candidates.end(),
                                      [&](std::size_t j) { return weight(j) < rest; });
        for (; c != candidates.end() && weight(*c) == rest; ++c)
            if (*c != p.a && *c != p.b)
                return sorted({p.a, p.b, *c});
        // A second pair of the rest's sum, apart from the first.
        auto q = std::lower_bound(pairs.begin(), pairs.end(), Pair{rest, 0, 0}, bySum);
        for (int tries = 0; q != pairs.end() && q->sum == rest && tries < 8; ++q, ++tries)
            if (q->a != p.a && q->a != p.b && q->b != p.a && q->b != p.b)
                return sorted({p.a, p.b, q->a, q->b});
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::size_t>> exactFill(std::span<const IntegerItem> items,
                                                  std::span<const std::size_t> pool,
                                                  std::int64_t target,
                                                  const std::atomic<bool>& stopRequested) {
    if (target < 0)
        return std::nullopt;
    // Where the exchanges find nothing, the first fit passes over the last item it chose and
    // tries again: another gap, other exchanges.
    std::vector<char> skipped(pool.size(), 0);
    std::vector<char> in;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (stopRequested.load(std::memory_order_relaxed))
            return std::nullopt;
        if (closeTheFirstFit(items, pool, skipped, target, in)) {
            std::vector<std::size_t> selection;
            for (std::size_t k = 0; k < pool.size(); ++k)
                if (in[k])
                    selection.push_back(pool[k]);
            return selection;
        }
        const auto last = std::find(in.rbegin(), in.rend(), 1);
        if (last == in.rend())
            break;
        skipped[static_cast<std::size_t>(in.rend() - last) - 1] = 1;
    }
    return fewItemsFill(items, pool, target, stopRequested);
}

std::optional<bool> fillsExactly(std::span<const IntegerItem> items,
                                 std::span<const std::size_t> pool, std::int64_t target,
                                 std::uint64_t wordBudget, const std::atomic<bool>& stopRequested) {
    if (target < 0)
        return false;
    constexpr std::uint64_t largestTable = std::uint64_t{1} << 27; // bits
    const auto words = static_cast<std::uint64_t>(target) / 64 + 1;
    std::uint64_t fitting = 0;
    for (const std::size_t k : pool)
        fitting += items[k].Weight <= target;
    if (words * 64 > largestTable || fitting * words > wordBudget)
        return std::nullopt;
    // Bit s of reach: some of the items so far weigh s together. Each item shifts the table
    // onto itself, from the top down, so that it counts once.
    std::vector<std::uint64_t> reach(words, 0);
    reach[0] = 1;
    const auto at = [&](std::int64_t sum) { return reach[sum / 64] >> (sum % 64) & 1; };
    for (const std::size_t k : pool) {
        const std::int64_t w = items[k].Weight;
        if (w > target)
            continue;
        if (stopRequested.load(std::memory_order_relaxed))
            return std::nullopt;
        const auto shift = static_cast<std::uint64_t>(w) / 64;
        const auto bits = static_cast<unsigned>(w % 64);
        for (std::uint64_t j = words; j-- > shift;) {
            std::uint64_t moved = reach[j - shift] << bits;
            if (bits != 0 && j > shift)
                moved |= reach[j - shift - 1] >> (64 - bits);
            reach[j] |= moved;
        }
        if (at(target))
            return true;
    }
    return at(target) != 0;
}

} // namespace search
