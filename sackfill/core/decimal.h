#pragma once

// The numbers of a problem as decimals, exactly as written, and the whole-number problem that
// scaling them by a power of ten gives. Totals of decimals are compared exactly: 0.1 + 0.2
// weighs exactly 0.3.

#include "item.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A decimal number: (-1)^negative x digits x 10^exponent, the digits without leading or
// trailing zeros ("" for 0, which is never negative).
struct Decimal {
    bool negative = false;
    std::string digits;
    long long exponent = 0;

    bool operator==(const Decimal&) const = default;
};

// The value of a real number token: optional sign, digits with an optional fraction after
// ".", optional exponent after "E" or "e". The text must be valid.
Decimal decimalFromText(std::string_view text);

// The shortest decimal that reads back as value (finite): the number as a user would write it.
Decimal decimalOf(double value);

// The exact numbers of a problem: weight and price of each item, and the capacity.
struct ExactNumbers {
    std::vector<Decimal> weights;
    std::vector<Decimal> prices;
    Decimal capacity;
};

// The decimals the weights and prices need at most: times 10 to that power they are all whole.
long long decimalsNeeded(const ExactNumbers& numbers);

// The smallest power of ten that makes every weight and price whole: common factors of ten are
// divided out (1e13 and 2e13 become 1 and 2), so it can be below 0; 0 when every number is 0.
long long smallestDecimals(const ExactNumbers& numbers);

// The exact numbers of items and capacity given as doubles: the shortest decimal of each.
ExactNumbers exactNumbersOf(const std::vector<TItem>& items, double capacity);

// A problem in whole numbers: every weight and price times 10^decimals, held exactly in
// doubles; the capacity times 10^decimals rounded down, at most the total of the weights'
// magnitudes and at least one below its negation (the same selections fit).
struct ScaledProblem {
    std::vector<TItem> items;
    double capacity = 0;
    int decimals = 0;
};

// The scaled problem, when every scaled weight and price is a whole number and the totals of
// their magnitudes are below 2^53, so that every sum is exact; of exact numbers, or of doubles
// taken as their shortest decimals (without keeping a decimal per number).
std::optional<ScaledProblem> scaleToWholeNumbers(const ExactNumbers& numbers);
std::optional<ScaledProblem> scaleToWholeNumbers(const std::vector<TItem>& items, double capacity);

// digits x 10^-decimals (digits an optional "-" and decimal digits) rounded once to the nearest
// double.
double roundedDecimal(std::string_view digits, long long decimals);

// The exact sum of decimals, rounded once to the nearest double.
double exactSum(const std::vector<Decimal>& terms);
