#pragma once

// Whole numbers of 128 bits: totals of scaled decimals past the whole numbers of a double, but
// far below what needs whole numbers of any size.

#include "decimal.h"

#include <optional>
#include <string>

__extension__ typedef __int128 Int128;

// 10^36: a 128-bit whole number holds any sum of 65535 magnitudes below 10^33, and any
// product of two below 10^19.
inline constexpr int wideDigits = 36;

// d x 10^decimals rounded down, when its magnitude is below 10^36.
std::optional<Int128> scaledWide(const Decimal& d, long long decimals);

// The decimal digits of v, with a "-" in front when it is negative.
std::string wideText(Int128 v);

// The greatest common divisor of a and b, of any sign but not the lowest (0 where both are 0).
Int128 wideGcd(Int128 a, Int128 b);
