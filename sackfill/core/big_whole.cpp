#include "big_whole.h"

#include <cstdlib>

mpz_class scaledExactly(const Decimal& d, long long decimals) {
    if (d.digits.empty())
        return 0;
    mpz_class value(d.digits);
    if (d.negative)
        value = -value;
    mpz_class power;
    const long long shift = d.exponent + decimals;
    mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(std::llabs(shift)));
    if (shift >= 0)
        return value * power;
    mpz_class quotient;
    mpz_fdiv_q(quotient.get_mpz_t(), value.get_mpz_t(), power.get_mpz_t());
    return quotient;
}
