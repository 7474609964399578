#include "decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Decimal, ReadsTheNumberAsWritten) {
    const struct {
        const char* text;
        Decimal value;
    } cases[] = {
        {"0.1", {false, "1", -1}},
        {"-12.50", {true, "125", -1}},
        {"+007", {false, "7", 0}},
        {"1200", {false, "12", 2}},
        {"2.5E-7", {false, "25", -8}},
        {"0.30000000000000004", {false, "30000000000000004", -17}},
        {"-0.000", {}},
        {"1e99999999999999999999", {false, "1", 1'000'000'000'000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decimalFromText(c.text), c.value);
    }
    // A double as a user writes it: its shortest form.
    EXPECT_EQ(decimalOf(0.1), (Decimal{false, "1", -1}));
    EXPECT_EQ(decimalOf(0.1 + 0.2), (Decimal{false, "30000000000000004", -17}));
    EXPECT_EQ(decimalOf(-1e20), (Decimal{true, "1", 20}));
}

TEST(Decimal, ScalesToWholeNumbersWhereSumsStayExact) {
    const auto numbers = [](double capacity, std::vector<double> weights,
                            std::vector<double> prices) {
        ExactNumbers n;
        for (double w : weights)
            n.weights.push_back(decimalOf(w));
        for (double p : prices)
            n.prices.push_back(decimalOf(p));
        n.capacity = decimalOf(capacity);
        return n;
    };
    const auto scaled = scaleToWholeNumbers(numbers(0.35, {0.1, 0.25}, {1.5, -2}));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->decimals, 2);
    EXPECT_EQ(scaled->items[1].Weight, 25);
    EXPECT_EQ(scaled->items[1].Price, -200);
    EXPECT_EQ(scaled->capacity, 35);

    // The capacity is rounded down, also below 0, and clamped to what any prefix can weigh.
    EXPECT_EQ(scaleToWholeNumbers(numbers(0.355, {0.1, 0.5}, {1, 1}))->capacity, 3);
    EXPECT_EQ(scaleToWholeNumbers(numbers(-0.001, {0.1, -0.2}, {1, 1}))->capacity, -1);
    EXPECT_EQ(scaleToWholeNumbers(numbers(1e300, {0.1, -0.2}, {1, 1}))->capacity, 3);
    EXPECT_EQ(scaleToWholeNumbers(numbers(-1e300, {0.1, -0.2}, {1, 1}))->capacity, -4);

    // Common factors of ten are divided out: 60 such numbers of 1e13 would pass 2^53.
    const auto shared = scaleToWholeNumbers(numbers(5.5e13, {2e13, 3e14}, {7e13, 1e13}));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->decimals, -13);
    EXPECT_EQ(shared->items[1].Weight, 30);
    EXPECT_EQ(shared->items[1].Price, 1);
    EXPECT_EQ(shared->capacity, 5);

    // Too many digits, or values too far apart, for the whole numbers of a double.
    EXPECT_FALSE(scaleToWholeNumbers(numbers(1, {0.1 + 0.2}, {1})));
    EXPECT_FALSE(scaleToWholeNumbers(numbers(1, {1e-20, 1}, {1e20, 1})));
    EXPECT_FALSE(scaleToWholeNumbers(numbers(1, {4e15, 4e15, 4e15}, {1, 1, 1})));
}

TEST(Decimal, RoundsExactTotalsOnce) {
    EXPECT_EQ(roundedDecimal("8", 1), 0.8);
    EXPECT_EQ(roundedDecimal("-30000000000000000000000000000001", 32), -0.3);
    EXPECT_EQ(roundedDecimal("1", 400), 0);
    EXPECT_EQ(roundedDecimal("1", -400), std::numeric_limits<double>::infinity());
    EXPECT_EQ(exactSum({decimalOf(0.1), decimalOf(0.2), decimalFromText("-0.3")}), 0);
    EXPECT_EQ(exactSum({decimalOf(0.1), decimalOf(0.7)}), 0.8);
    EXPECT_EQ(exactSum({decimalOf(1e20), decimalOf(1e-20)}), 1e20);
}

} // namespace
