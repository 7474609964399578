#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <limits>
#include <locale>
#include <string>
#include <vector>

namespace {

// Runs each test under the C library and C++ locale named by the parameter: the texts must
// come out the same whatever the process's locale, with only the separator passed in.
class TextsInLocale : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        saved = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr)
            << GetParam() << " is not installed: scripts/install-deps.sh generates it";
        previous = std::locale::global(std::locale(GetParam()));
    }
    void TearDown() override {
        std::setlocale(LC_ALL, saved.c_str());
        std::locale::global(previous);
    }

  private:
    std::string saved;
    std::locale previous;
};

std::string withComma(std::string text) {
    std::ranges::replace(text, '.', ',');
    return text;
}

struct NumberCase {
    double value;
    const char* price;   // status bar, "." locale
    const char* general; // summary, "." locale
};

TEST_P(TextsInLocale, Numbers) {
    const std::vector<NumberCase> cases = {
        {70, "70.000", "70"},
        {1234.5678, "1234.570", "1234.5678"},
        {0.5, "0.500", "0.5"},
        {12.25, "12.250", "12.25"},
        {1234567.8, "1.23457E6", "1234567.8"},
        {2.5e-7, "0.000", "2.5E-7"},
        {1.25e20, "1.25E20", "1.25E20"},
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

TEST_P(TextsInLocale, WorkedExample) {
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

    const SearchResult many{{0, 9, 10, 999, 65535}, 1234567.8, 0};
    EXPECT_EQ(summaryText(many, ","), "Hotovo\rPředměty: 0,9,10,999,65535,\rCena: 1234567,8");
    EXPECT_EQ(itemCountText(many), "5");
}

TEST_P(TextsInLocale, Progress) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double best, bound;
        const char* text; // "." locale
    };
    const std::vector<Case> cases = {
        {1234.5, nan, "Nejlepší cena zatím: 1234.5"},
        {0, std::numeric_limits<double>::infinity(), "Nejlepší cena zatím: 0"},
        {950, 1000, "Nejlepší cena zatím: 950\nHorní mez: 1000\nOdstup: 5.00 %"},
        {2, 3, "Nejlepší cena zatím: 2\nHorní mez: 3\nOdstup: 33.33 %"},
        {70, 70, "Nejlepší cena zatím: 70\nHorní mez: 70\nOdstup: 0.00 %"},
        {0, 12.5, "Nejlepší cena zatím: 0\nHorní mez: 12.5\nOdstup: 100.00 %"},
        {999.99, 1000, "Nejlepší cena zatím: 999.99\nHorní mez: 1000\nOdstup: < 0.01 %"},
        {999.9, 1000, "Nejlepší cena zatím: 999.9\nHorní mez: 1000\nOdstup: 0.01 %"},
        {0, 0, "Nejlepší cena zatím: 0\nHorní mez: 0\nOdstup: 0.00 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(progressText(c.best, c.bound, "."), c.text);
        EXPECT_EQ(progressText(c.best, c.bound, ","), withComma(c.text));
    }
    EXPECT_EQ(clockText(0.4), "0:00:00");
    EXPECT_EQ(clockText(59.9), "0:00:59");
    EXPECT_EQ(clockText(3723), "1:02:03");
    EXPECT_EQ(clockText(100 * 3600 + 60), "100:01:00");
    EXPECT_EQ(clockText(nan), "0:00:00");
}

// C, then a comma locale of each kind the users have.
INSTANTIATE_TEST_SUITE_P(Locales, TextsInLocale, testing::Values("C", "cs_CZ.UTF-8", "de_DE.UTF-8"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase_if(name, [](char c) {
                                 return !std::isalnum(static_cast<unsigned char>(c));
                             });
                             return name;
                         });

} // namespace
