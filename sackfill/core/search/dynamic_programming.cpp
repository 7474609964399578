#include "search/dynamic_programming.h"

#include "search/common.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace search {

std::optional<Table> tableFor(const std::vector<TItem>& items, double capacity,
                              const SearchLimits& limits) {
    if (!allWeightsPositiveAndFinite(items, capacity) || capacity < 0 ||
        !exactInWholeNumbers(items))
        return std::nullopt;
    const auto room = static_cast<double>(wholeRoom(items, capacity));
    if (room >= limits.tableRoom ||
        (room + 1) * static_cast<double>(items.size()) > limits.tableCells)
        return std::nullopt;
    double absolutePrices = 0;
    for (const TItem& item : items)
        absolutePrices += std::fabs(item.Price);
    return Table{static_cast<std::uint64_t>(room), absolutePrices < 2147483647.0};
}

namespace {

// An array that the system hands out zeroed and that is touched only where it is used. A
// std::vector would write every element first: for the dynamic program's table and rows,
// tens of megabytes written before the first check for a stop.
struct FreeMemory {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using ZeroedArray = std::unique_ptr<T[], FreeMemory>;
template <typename T> ZeroedArray<T> zeroedArray(std::size_t size) {
    auto* p = static_cast<T*>(std::calloc(size, sizeof(T)));
    if (!p)
        throw std::bad_alloc();
    return ZeroedArray<T>(p);
}

// Cells begin .. end - 1 (begin a multiple of 64) of one row of the dynamic program for an
// item of weight w and price p: next[c] is the better of leaving it (best[c]) and taking it
// (best[c - w] + p), and bit c of row marks where taking it reaches that (ties count as
// taking). The bits go into a register 64 at a time.
template <typename Value>
void tableRow(const Value* best, Value* next, std::uint64_t* row, std::size_t begin,
              std::size_t end, std::size_t w, Value p) {
    const std::size_t split = std::clamp(w, begin, end);
    std::copy(best + begin, best + split, next + begin);
    const auto cell = [&](std::size_t c) {
        const Value take = best[c - w] + p;
        const Value keep = best[c];
        next[c] = take >= keep ? take : keep;
        return take >= keep;
    };
    std::size_t c = split;
    for (; c < end && c % 64 != 0; ++c)
        row[c / 64] |= std::uint64_t{cell(c)} << (c % 64);
    for (; c + 64 <= end; c += 64) {
        std::uint64_t mask = 0;
        for (std::size_t j = 0; j < 64; ++j)
            mask |= std::uint64_t{cell(c + j)} << j;
        row[c / 64] = mask;
    }
    for (; c < end; ++c)
        row[c / 64] |= std::uint64_t{cell(c)} << (c % 64);
}

// Dynamic programming over the room for integer problems. best[c] is the highest price of the
// items from i on within room c; row i of the table marks the rooms where taking item i still
// reaches that price. Walking the items forward and taking each item whenever its mark allows
// gives the lexicographically greatest optimal selection. A row is computed in parts, with a
// check for a stop before each. Returns nothing after a stop.
template <typename Value>
std::optional<SearchResult> dynamicProgramming(const std::vector<TItem>& items, std::uint64_t room,
                                               const std::atomic<bool>& stopRequested) {
    constexpr std::size_t part = std::size_t{1} << 16;
    const std::size_t n = items.size();
    const std::size_t width = room + 1;
    const std::size_t words = (width + 63) / 64;
    const auto table = zeroedArray<std::uint64_t>(n * words);
    auto best = zeroedArray<Value>(width);
    auto next = zeroedArray<Value>(width);
    for (std::size_t i = n; i-- > 0;) {
        const auto w = static_cast<std::size_t>(items[i].Weight);
        const auto p = static_cast<Value>(items[i].Price);
        for (std::size_t begin = 0; begin < width; begin += part) {
            if (stopRequested.load(std::memory_order_relaxed))
                return std::nullopt;
            tableRow(best.get(), next.get(), table.get() + i * words, begin,
                     std::min(width, begin + part), w, p);
        }
        best.swap(next);
    }
    SearchResult result;
    if (best[room] <= 0)
        return result;
    std::size_t c = room;
    for (std::size_t i = 0; i < n; ++i) {
        if (table[i * words + c / 64] >> (c % 64) & 1) {
            result.Selection.push_back(static_cast<std::uint16_t>(i));
            c -= static_cast<std::size_t>(items[i].Weight);
        }
    }
    result.BestPrice = priceOf(items, result.Selection);
    return result;
}

} // namespace

std::optional<SearchResult> dynamicProgramming(const std::vector<TItem>& items, const Table& table,
                                               const std::atomic<bool>& stopRequested) {
    if (table.narrow)
        return dynamicProgramming<std::int32_t>(items, table.room, stopRequested);
    return dynamicProgramming<std::int64_t>(items, table.room, stopRequested);
}

} // namespace search
