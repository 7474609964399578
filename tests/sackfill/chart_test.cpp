#include "chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

Problem problemOf(std::vector<TItem> items, double minRatio, double maxRatio) {
    Problem p;
    p.Items = std::make_shared<const std::vector<TItem>>(std::move(items));
    p.MinRatio = minRatio;
    p.MaxRatio = maxRatio;
    return p;
}

TEST(Chart, RoundsHalvesToEven) {
    EXPECT_EQ(roundEven(0.5), 0);
    EXPECT_EQ(roundEven(1.5), 2);
    EXPECT_EQ(roundEven(2.5), 2);
    EXPECT_EQ(roundEven(-0.5), 0);
    EXPECT_EQ(roundEven(2.6), 3);
}

TEST(Chart, ColourRamp) {
    EXPECT_EQ(rampColour(2, 2, 10), (Rgb{80, 255, 80}));  // smallest ratio
    EXPECT_EQ(rampColour(6, 2, 10), (Rgb{255, 255, 80})); // middle
    EXPECT_EQ(rampColour(10, 2, 10), (Rgb{255, 80, 80})); // largest
    EXPECT_EQ(rampColour(5, 2, 10), (Rgb{211, 255, 80})); // 80 + Round(131.25)
    EXPECT_EQ(rampColour(8, 2, 10), (Rgb{255, 168, 80})); // 80 + Round(87.5), half to even
    EXPECT_EQ(rampColour(3, 3, 3), (Rgb{80, 255, 80}));   // all equal
    EXPECT_EQ(rampColour(1, 1, 1 + 1e-31), (Rgb{80, 255, 80}));
}

TEST(Chart, WorkedExampleBars) {
    const Problem p = problemOf({{5, 10}, {4, 40}, {6, 30}}, 2, 10);
    const auto bars = chartBars(p, {1, 2}, 10.5, 415);
    ASSERT_EQ(bars.size(), 2u);
    // 4 / 10.5 * 415 = 158.095...; 6 / 10.5 * 415 = 237.14...
    EXPECT_EQ(bars[0].index, 1);
    EXPECT_EQ(bars[0].bottom, 415);
    EXPECT_EQ(bars[0].top, 415 - 158);
    EXPECT_EQ(bars[0].colour, (Rgb{255, 80, 80}));
    EXPECT_EQ(bars[1].index, 2);
    EXPECT_EQ(bars[1].bottom, 257);
    EXPECT_EQ(bars[1].top, 257 - 237);
    EXPECT_EQ(bars[1].colour, (Rgb{211, 255, 80}));

    const LabelPos label = labelPosition(318, bars[0], 7, 13);
    EXPECT_EQ(label.x, 159 - 4); // Round(3.5) = 4
    EXPECT_EQ(label.y, 336 - 6); // Round((257 + 415) / 2) = 336, Round(6.5) = 6
}

TEST(Chart, FullCapacityReachesTheTop) {
    const Problem p = problemOf({{1, 1}, {1, 1}, {2, 1}}, 0.5, 1);
    const auto bars = chartBars(p, {0, 1, 2}, 4, 400);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars.back().top, 0);
}

// Heights rounded by themselves, until the stack drifts two rows from the running total.
TEST(Chart, ThinItemsFollowTheRunningTotal) {
    const Problem p = problemOf(std::vector<TItem>(10, {4, 1}), 0.25, 0.25);
    const auto bars = chartBars(p, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 100, 10); // 0.4 rows each
    std::vector<int> tops;
    for (const auto& bar : bars)
        tops.push_back(bar.top);
    EXPECT_EQ(tops, (std::vector<int>{10, 10, 10, 10, 8, 8, 8, 8, 8, 6}));
}

// 2000 items of weights 1 to 100 filling the capacity: most are under half a row.
TEST(Chart, ManyItemsStackToTheirShare) {
    std::mt19937 random(2025);
    std::uniform_int_distribution<int> number(1, 100);
    std::vector<TItem> items;
    TBatoh all;
    double capacity = 0;
    for (int i = 0; i < 2000; ++i) {
        items.push_back({double(number(random)), double(number(random))});
        capacity += items.back().Weight;
        all.push_back(static_cast<std::uint16_t>(i));
    }
    const Problem p = problemOf(items, 0.01, 100);
    const auto bars = chartBars(p, all, capacity, 415);
    double used = 0;
    int bottom = 415;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        SCOPED_TRACE(k);
        used += items[k].Weight;
        EXPECT_EQ(bars[k].bottom, bottom); // no gap between the bars
        EXPECT_LT(std::fabs(bars[k].top - (415 - used / capacity * 415)), 2);
        bottom = bars[k].top;
    }
    EXPECT_LE(bottom, 1); // under the outline
}

TEST(Chart, LabelsThatWouldOverprintAreLeftOut) {
    // Bars of 5 rows, labels 13 rows tall: the first, then each one clear of the last drawn.
    std::vector<ChartBar> bars;
    for (int k = 0; k < 12; ++k)
        bars.push_back({k, 410 - 5 * k, 415 - 5 * k, {}});
    const auto labels = chartLabels(318, bars, std::vector<int>(12, 7), 13);
    std::vector<int> drawn;
    for (std::size_t k = 0; k < labels.size(); ++k)
        if (labels[k])
            drawn.push_back(static_cast<int>(k));
    // Centres 5 rows apart: the next clear one is three bars on.
    EXPECT_EQ(drawn, (std::vector<int>{0, 3, 6, 9}));
    EXPECT_EQ(labels[3]->y, roundEven((395 + 400) / 2.0) - 6);

    // Tall bars keep every label.
    const Problem p = problemOf({{5, 10}, {4, 40}, {6, 30}}, 2, 10);
    const auto tall = chartBars(p, {1, 2}, 10.5, 415);
    for (const auto& label : chartLabels(318, tall, {7, 7}, 13))
        EXPECT_TRUE(label.has_value());
}

TEST(Chart, OddWeightsAndCapacitiesStayOnTheSurface) {
    const Problem p = problemOf({{-5, 1}, {1e300, 1}, {3, 1}}, -0.2, 1);
    for (const double capacity : {0.0, -4.0, 1e-300, 10.0}) {
        SCOPED_TRACE(capacity);
        for (const auto& bar : chartBars(p, {0, 1, 2}, capacity, 415)) {
            EXPECT_GE(bar.top, 0);
            EXPECT_LE(bar.top, 415);
            EXPECT_GE(bar.bottom, 0);
            EXPECT_LE(bar.bottom, 415);
        }
    }
}

TEST(Chart, BarAtARow) {
    const Problem p = problemOf({{5, 10}, {4, 40}, {6, 30}}, 2, 10);
    const auto bars = chartBars(p, {1, 2}, 10.5, 415); // item 1: rows 257-414, item 2: 20-256
    const std::vector<std::pair<int, int>> cases = {
        {-1, -1}, {0, -1}, {19, -1}, {20, 2}, {256, 2}, {257, 1}, {336, 1}, {414, 1}, {415, -1},
    };
    for (const auto& [y, index] : cases) {
        SCOPED_TRACE(y);
        const ChartBar* bar = barAt(bars, y);
        EXPECT_EQ(bar ? bar->index : -1, index);
    }

    // A bar of no rows is never under the pointer; where bars overlap, the one drawn last is.
    const std::vector<ChartBar> odd = {{0, 100, 100, {}}, {1, 50, 200, {}}, {2, 150, 300, {}}};
    EXPECT_EQ(barAt(odd, 100)->index, 1);
    EXPECT_EQ(barAt(odd, 160)->index, 2);
    EXPECT_EQ(barAt(odd, 299)->index, 2);
    EXPECT_EQ(barAt(odd, 300), nullptr);
}

TEST(Chart, Tips) {
    const Problem p = problemOf({{5, 10}, {4, 40}, {6, 30}, {0.25, 0.1}}, 0.4, 10);
    const auto& items = *p.Items;
    const auto bars = chartBars(p, {1, 2}, 10.5, 415);
    struct Case {
        std::vector<ChartBar> bars;
        int y;
        const char* decimalPoint;
        std::string tip;
    };
    const std::vector<Case> cases = {
        {bars, 336, ".", "Předmět 1\nHmotnost: 4\nCena: 40\nCena za jednotku hmotnosti: 10"},
        {bars, 100, ",", "Předmět 2\nHmotnost: 6\nCena: 30\nCena za jednotku hmotnosti: 5"},
        {bars, 10, ".", "Volná kapacita: 0.5"},
        {bars, 0, ",", "Volná kapacita: 0,5"},
        {bars, -1, ".", ""},
        {bars, 415, ".", ""},
        {{}, 200, ",", "Volná kapacita: 10,5"},
        {chartBars(p, {3}, 10.5, 415), 414, ",",
         "Předmět 3\nHmotnost: 0,25\nCena: 0,1\nCena za jednotku hmotnosti: 0,4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(chartTip(items, c.bars, 10.5, 415, c.y, c.decimalPoint), c.tip);
    }

    // The capacity left is exact: 0.35 less 0.1 and 0.2 is 0.05, though the doubles of 0.1 and
    // 0.2 add up to more than 0.3.
    const Problem tenths = problemOf({{0.1, 1}, {0.2, 1}}, 10, 10);
    const auto bars35 = chartBars(tenths, {0, 1}, 0.35, 415);
    EXPECT_EQ(chartTip(*tenths.Items, bars35, 0.35, 415, 0, ","), "Volná kapacita: 0,05");
}

} // namespace
