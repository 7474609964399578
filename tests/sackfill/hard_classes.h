#pragma once

// Generated families of knapsack problems on which bounds from the linear relaxation say little,
// as Pisinger describes them ("Where are the hard knapsack problems?", 2005), and one of our own
// where nearly every selection of the highest price ties with many others, seeded, in whole
// numbers: for the benchmarks and for the tests' small problems.

#include "problem_classes.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

enum class HardKind {
    SpannerUncorrelated, // spanner(2, 10) drawn from the uncorrelated class
    SpannerWeak,         // ... from the weakly correlated class
    SpannerStrong,       // ... from the strongly correlated class
    MultipleStrong,      // price w + 3R/10 where 6 divides w, else w + 2R/10
    ProfitCeiling,       // price 3 * ceil(w / 3)
    Circle,              // price 2/3 * sqrt(4R^2 - (w - 2R)^2), rounded down
    SimilarWeights,      // weights 100000 .. 100100, prices 1 .. 1000 (R is not used)
    SquareRootAbove,     // price w + floor(sqrt(w)): a bonus that grows ever slower, many ties
};

inline constexpr HardKind hardKinds[] = {HardKind::SpannerUncorrelated, HardKind::SpannerWeak,
                                         HardKind::SpannerStrong,       HardKind::MultipleStrong,
                                         HardKind::ProfitCeiling,       HardKind::Circle,
                                         HardKind::SimilarWeights,      HardKind::SquareRootAbove};

inline const char* hardKindName(HardKind k) {
    switch (k) {
    case HardKind::SpannerUncorrelated:
        return "spanner-unc";
    case HardKind::SpannerWeak:
        return "spanner-weak";
    case HardKind::SpannerStrong:
        return "spanner-strong";
    case HardKind::MultipleStrong:
        return "mstr";
    case HardKind::ProfitCeiling:
        return "pceil";
    case HardKind::Circle:
        return "circle";
    case HardKind::SimilarWeights:
        return "similar";
    case HardKind::SquareRootAbove:
        return "sqrt-above";
    }
    return "";
}

struct HardProblem {
    std::vector<std::pair<std::int64_t, std::int64_t>> items; // weight, price
    std::int64_t capacity = 0;
};

// n items of the family with coefficients up to range; the capacity is percent of the total
// weight, rounded down.
inline HardProblem drawHardProblem(HardKind kind, int n, std::int64_t range, int percent,
                                   unsigned seed) {
    std::mt19937 random(seed);
    const auto uniform = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    HardProblem problem;
    if (kind == HardKind::SpannerUncorrelated || kind == HardKind::SpannerWeak ||
        kind == HardKind::SpannerStrong) {
        // Two spanner items, scaled down by 2/m; every item is one of them times 1 .. m.
        constexpr int spanners = 2;
        constexpr std::int64_t m = 10;
        const Kind base = kind == HardKind::SpannerUncorrelated ? Kind::Uncorrelated
                          : kind == HardKind::SpannerWeak       ? Kind::Weak
                                                                : Kind::Strong;
        std::vector<std::pair<std::int64_t, std::int64_t>> span;
        for (int i = 0; i < spanners; ++i) {
            const auto [w, p] = drawItem(base, range, random);
            span.push_back({(2 * w + m - 1) / m, (2 * p + m - 1) / m});
        }
        for (int i = 0; i < n; ++i) {
            const auto& [w, p] = span[static_cast<std::size_t>(uniform(0, spanners - 1))];
            const std::int64_t a = uniform(1, m);
            problem.items.push_back({a * w, a * p});
        }
    } else {
        for (int i = 0; i < n; ++i) {
            std::int64_t w = uniform(1, range);
            std::int64_t p = w;
            switch (kind) {
            case HardKind::MultipleStrong:
                p = w + (w % 6 == 0 ? 3 * range / 10 : 2 * range / 10);
                break;
            case HardKind::ProfitCeiling:
                p = 3 * ((w + 2) / 3);
                break;
            case HardKind::Circle: {
                const double r = double(range);
                const double d = double(w) - 2 * r;
                p = static_cast<std::int64_t>(std::floor(2.0 / 3.0 * std::sqrt(4 * r * r - d * d)));
                break;
            }
            case HardKind::SimilarWeights:
                w = uniform(100000, 100100);
                p = uniform(1, 1000);
                break;
            case HardKind::SquareRootAbove:
                p = w + static_cast<std::int64_t>(std::floor(std::sqrt(double(w))));
                break;
            default:
                break;
            }
            problem.items.push_back({w, std::max<std::int64_t>(p, 1)});
        }
    }
    std::int64_t total = 0;
    for (const auto& item : problem.items)
        total += item.first;
    problem.capacity = total * percent / 100;
    return problem;
}
