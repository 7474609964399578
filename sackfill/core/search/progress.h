#pragma once

// How far a running search has come, for a display on another thread. The search stores with
// relaxed atomics only where its best selection improves or a bound is proven, never per node;
// readers load them whenever they like and never hold the search up.

#include <atomic>
#include <limits>

struct SearchProgress {
    // The price of the best selection found so far, in the search's units (0 before any).
    std::atomic<double> bestPrice{0};
    // A price that no selection exceeds, in the search's units, once a search has proven one;
    // NaN while none is known.
    std::atomic<double> upperBound{std::numeric_limits<double>::quiet_NaN()};
    // The search's units per unit of the problem: it may search the prices times a power of ten.
    std::atomic<double> scale{1};

    // The best price so far and the bound, in the problem's units.
    double best() const {
        return bestPrice.load(std::memory_order_relaxed) / scale.load(std::memory_order_relaxed);
    }
    double bound() const {
        return upperBound.load(std::memory_order_relaxed) / scale.load(std::memory_order_relaxed);
    }
};

// Records the price of a selection found, where it beats the best so far; progress may be null.
// Only the search writes, so the load and the store need not be one step.
inline void reportBest(SearchProgress* progress, double price) {
    if (progress && price > progress->bestPrice.load(std::memory_order_relaxed))
        progress->bestPrice.store(price, std::memory_order_relaxed);
}

// Records a proven upper bound of the price, where it is lower than the one known; progress may
// be null.
inline void reportBound(SearchProgress* progress, double bound) {
    if (!progress)
        return;
    const double known = progress->upperBound.load(std::memory_order_relaxed);
    if (!(known <= bound))
        progress->upperBound.store(bound, std::memory_order_relaxed);
}
