#pragma once

// The standard generated classes of knapsack problems, for tests and benchmarks: one item drawn
// at a time from a seeded generator, in whole numbers.

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

enum class Kind {
    Uncorrelated,  // price uniform in 1 .. range
    Weak,          // price = weight +- range / 10, at least 1
    Strong,        // price = weight + range / 10
    Inverse,       // weight = price + range / 10
    Almost,        // price = weight + range / 10 +- range / 500 (at least +- 2)
    SubsetSum,     // price = weight
    EvenSubsetSum, // price = weight, both even
    StrongBelow,   // price = weight - range / 10, at least 1
};

// The six classes of the literature's benchmarks.
inline constexpr Kind standardKinds[] = {Kind::Uncorrelated, Kind::Weak,   Kind::Strong,
                                         Kind::Inverse,      Kind::Almost, Kind::SubsetSum};

inline const char* kindName(Kind k) {
    switch (k) {
    case Kind::Uncorrelated:
        return "uncorrelated";
    case Kind::Weak:
        return "weakly corr.";
    case Kind::Strong:
        return "strongly corr.";
    case Kind::Inverse:
        return "inverse strongly";
    case Kind::Almost:
        return "almost strongly";
    case Kind::SubsetSum:
        return "subset-sum";
    case Kind::EvenSubsetSum:
        return "even subset-sum";
    case Kind::StrongBelow:
        return "strongly below";
    }
    return "";
}

// A weight and a price of the class with coefficients from 1 to range, in units of 1 / unit:
// with unit 1000, every coefficient has three random decimals.
inline std::pair<std::int64_t, std::int64_t> drawItem(Kind kind, std::int64_t range,
                                                      std::mt19937& random, std::int64_t unit = 1) {
    const auto draw = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low * unit,
                                                           high * unit + unit - 1)(random);
    };
    const std::int64_t step = range / 10 * unit;
    std::int64_t w = draw(1, range);
    std::int64_t p = w;
    switch (kind) {
    case Kind::Uncorrelated:
        p = draw(1, range);
        break;
    case Kind::Weak:
        p = std::max(unit, w + draw(-range / 10, range / 10));
        break;
    case Kind::Strong:
        p = w + step;
        break;
    case Kind::Inverse:
        w = p + step;
        break;
    case Kind::Almost: {
        const std::int64_t noise = std::max<std::int64_t>(2, range / 500);
        p = w + step + draw(-noise, noise);
        break;
    }
    case Kind::SubsetSum:
        break;
    case Kind::EvenSubsetSum:
        p = w = 2 * draw(1, std::max<std::int64_t>(1, range / 2));
        break;
    case Kind::StrongBelow:
        p = std::max(unit, w - step);
        break;
    }
    return {w, p};
}
