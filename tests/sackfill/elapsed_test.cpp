#include "elapsed.h"

#include <gtest/gtest.h>

namespace {

TEST(ElapsedText, IsHoursMinutesSeconds) {
    const double second = 1.0 / 86400;
    const QLocale c = QLocale::c();
    EXPECT_EQ(elapsedText(0, c), QStringLiteral("00:00:00"));
    EXPECT_EQ(elapsedText(0.4 * second, c), QStringLiteral("00:00:00"));
    EXPECT_EQ(elapsedText(3.9 * second, c), QStringLiteral("00:00:03"));
    EXPECT_EQ(elapsedText(3 * second, c), QStringLiteral("00:00:03"));
    EXPECT_EQ(elapsedText(1 + 3723 * second, c), QStringLiteral("01:02:03"));
    // A 12-hour locale keeps its AM/PM marker but drops the time zone.
    const QString us = elapsedText(3.9 * second, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(us.startsWith(QStringLiteral("12:00:03"))) << us.toStdString();
    EXPECT_FALSE(us.contains(QStringLiteral("UTC"))) << us.toStdString();
    EXPECT_EQ(elapsedText(3723 * second, QLocale(QLocale::Czech, QLocale::CzechRepublic)),
              QStringLiteral("1:02:03"));
}

} // namespace
