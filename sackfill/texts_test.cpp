#include "texts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QLocale point(QLocale::English, QLocale::UnitedStates);
const QLocale comma(QLocale::Czech, QLocale::CzechRepublic);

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
        EXPECT_EQ(priceText(c.value, point), QString::fromLatin1(c.price));
        EXPECT_EQ(generalText(c.value, point), QString::fromLatin1(c.general));
        EXPECT_EQ(priceText(c.value, comma),
                  QString::fromLatin1(c.price).replace(QLatin1Char('.'), QLatin1Char(',')));
        EXPECT_EQ(generalText(c.value, comma),
                  QString::fromLatin1(c.general).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
}

TEST(Texts, WorkedExample) {
    const SearchResult result{{1, 2}, 70, 0};
    EXPECT_EQ(summaryText(result, point), QStringLiteral("Hotovo\rPředměty: 1,2,\rCena: 70"));
    EXPECT_EQ(priceText(result.BestPrice, point), QStringLiteral("70.000"));
    EXPECT_EQ(itemCountText(result), QStringLiteral("2"));

    const SearchResult fraction{{0}, 1234.5678, 0};
    EXPECT_EQ(summaryText(fraction, comma),
              QStringLiteral("Hotovo\rPředměty: 0,\rCena: 1234,5678"));
    EXPECT_EQ(itemCountText(fraction), QStringLiteral("1"));

    const SearchResult nothing{{}, 0, 0};
    EXPECT_EQ(summaryText(nothing, point), QStringLiteral("Hotovo\rPředměty: \rCena: 0"));
    EXPECT_EQ(itemCountText(nothing), QStringLiteral("0"));
}

TEST(Texts, ElapsedTimeIsHoursMinutesSeconds) {
    const double second = 1.0 / 86400;
    const QLocale c = QLocale::c();
    EXPECT_EQ(elapsedText(0, c), QStringLiteral("00:00:00"));
    EXPECT_EQ(elapsedText(0.4 * second, c), QStringLiteral("00:00:00"));
    EXPECT_EQ(elapsedText(3.9 * second, c), QStringLiteral("00:00:03"));
    EXPECT_EQ(elapsedText(3 * second, c), QStringLiteral("00:00:03"));
    EXPECT_EQ(elapsedText(1 + 3723 * second, c), QStringLiteral("01:02:03"));
    // A 12-hour locale keeps its AM/PM marker but drops the time zone.
    const QString us = elapsedText(3.9 * second, point);
    EXPECT_TRUE(us.startsWith(QStringLiteral("12:00:03"))) << us.toStdString();
    EXPECT_FALSE(us.contains(QStringLiteral("UTC"))) << us.toStdString();
    EXPECT_EQ(elapsedText(3723 * second, comma), QStringLiteral("1:02:03"));
}

} // namespace
