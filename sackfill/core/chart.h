#pragma once

#include "problem.h"
#include "search_result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An RGB colour, components 0 to 255.
struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Rounds to the nearest integer, halves to even.
int roundEven(double value);

// The colour of an item of the given ratio: light green at minRatio, yellow at the middle,
// light red at maxRatio; light green for every item when all ratios are equal.
Rgb rampColour(double ratio, double minRatio, double maxRatio);

// One chosen item on the chart: rows top to bottom (bottom excluded), drawn in colour and
// labelled with its item index.
struct ChartBar {
    int index;
    int top;
    int bottom;
    Rgb colour;
};

// The chosen items stacked from the bottom of a surface of the given height upwards, each as
// tall as its weight's share of the capacity. Each height is rounded by itself while the top of
// the stack so built stays less than two rows from the share of the capacity used up to there
// (heights rounded by themselves drift up to 1.8 rows on the examples); where it would not
// (many thin items, each rounded to 0 or 1 row), that top is the rounded share of the running
// total instead. Rows are clamped to the surface, so odd weights or capacities can
// never reach outside it.
std::vector<ChartBar> chartBars(const Problem& problem, const TBatoh& selection, double capacity,
                                int height);

// The top-left corner of an item's label of the given text size, centred on its bar.
struct LabelPos {
    int x, y;
};
LabelPos labelPosition(int width, const ChartBar& bar, int textWidth, int textHeight);

// The labels of the bars in their drawing order, given the text width of each bar's label: a
// label that would overprint the last one drawn is left out (nothing in its place).
std::vector<std::optional<LabelPos>> chartLabels(int width, const std::vector<ChartBar>& bars,
                                                 const std::vector<int>& textWidths,
                                                 int textHeight);

// The bar that covers row y, or null where none does (the free part, or off the surface). Where
// bars overlap (negative weights), the one drawn last.
const ChartBar* barAt(const std::vector<ChartBar>& bars, int y);

// The tooltip at row y of a chart of the given height, in UTF-8 with lines separated by "\n" and
// numbers in the general format with decimalPoint: the number, weight, price and price per unit
// of weight of the item whose bar covers the row; elsewhere on the chart the capacity that the
// chosen items leave; empty off the chart.
std::string chartTip(const std::vector<TItem>& items, const std::vector<ChartBar>& bars,
                     double capacity, int height, int y, std::string_view decimalPoint);
