#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string withComma(std::string text) {
    std::ranges::replace(text, '.', ',');
    return text;
}

struct NumberCase {
    double value;
    const char* price;   // status bar, "." locale
    const char* general; // summary, "." locale
};

TEST(Texts, Numbers) {
    const std::vector<NumberCase> cases = {
        {70, "70.000", "70"},
        {1234.5678, "1234.570", "1234.5678"},
        {0, "0.000", "0"},
        {-2.5, "-2.500", "-2.5"},
        {0.0004, "0.000", "0.0004"},
        {0.0005, "0.001", "0.0005"},
        {999999.5, "1E6", "999999.5"},
        {999999.4, "999999.000", "999999.4"},
        {1234567, "1.23457E6", "1234567"},
        {0.1 + 0.2, "0.300", "0.3"},
        {123456789012345, "1.23457E14", "123456789012345"},
        {1234567890123456, "1.23457E15", "1.23456789012346E15"},
        {0.00001, "0.000", "0.00001"},
        {0.000001, "0.000", "1E-6"},
        {-0.000012345, "0.000", "-0.000012345"},
        {1e300, "1E300", "1E300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(priceText(c.value, "."), c.price);
        EXPECT_EQ(generalText(c.value, "."), c.general);
        EXPECT_EQ(priceText(c.value, ","), withComma(c.price));
        EXPECT_EQ(generalText(c.value, ","), withComma(c.general));
    }
}

TEST(Texts, WorkedExample) {
    const SearchResult result{{1, 2}, 70, 0};
    EXPECT_EQ(summaryText(result, "."), "Hotovo\rPředměty: 1,2,\rCena: 70");
    EXPECT_EQ(priceText(result.BestPrice, "."), "70.000");
    EXPECT_EQ(itemCountText(result), "2");

    const SearchResult fraction{{0}, 1234.5678, 0};
    EXPECT_EQ(summaryText(fraction, ","), "Hotovo\rPředměty: 0,\rCena: 1234,5678");
    EXPECT_EQ(itemCountText(fraction), "1");

    const SearchResult nothing{{}, 0, 0};
    EXPECT_EQ(summaryText(nothing, "."), "Hotovo\rPředměty: \rCena: 0");
    EXPECT_EQ(itemCountText(nothing), "0");
}

} // namespace
