#pragma once

// Decimals as whole numbers of any size (GMP), for numbers with more digits than a double holds.

#include "decimal.h"

#include <gmpxx.h>

// d x 10^decimals rounded down, as a whole number of any size.
mpz_class scaledExactly(const Decimal& d, long long decimals);
