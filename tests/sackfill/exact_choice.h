#pragma once

// Test support: the winning selection of whole-number problems too large to enumerate, by a
// table over the room.

#include "search/solve.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// The winning selection by a dynamic program over the room, written independently of the
// search: best[i][c] is the highest price of the items from i on within room c, and walking
// the items in order takes each one whenever an optimal completion with it exists.
inline TBatoh exactChoice(const std::vector<TItem>& items, long capacity) {
    const std::size_t n = items.size();
    const std::size_t width = std::size_t(capacity) + 1;
    std::vector<std::int64_t> best((n + 1) * width, 0);
    for (std::size_t i = n; i-- > 0;) {
        const auto w = std::size_t(items[i].Weight);
        const auto p = std::int64_t(items[i].Price);
        for (std::size_t c = 0; c < width; ++c) {
            std::int64_t value = best[(i + 1) * width + c];
            if (w <= c)
                value = std::max(value, p + best[(i + 1) * width + c - w]);
            best[i * width + c] = value;
        }
    }
    TBatoh chosen;
    std::size_t c = width - 1;
    std::int64_t needed = best[c];
    if (needed <= 0)
        return chosen;
    for (std::size_t i = 0; i < n; ++i) {
        const auto w = std::size_t(items[i].Weight);
        const auto p = std::int64_t(items[i].Price);
        if (w <= c && p + best[(i + 1) * width + c - w] >= needed) {
            chosen.push_back(std::uint16_t(i));
            c -= w;
            needed -= p;
        }
    }
    return chosen;
}
