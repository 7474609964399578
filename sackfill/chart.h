#pragma once

#include "problem.h"
#include "search.h"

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
// tall as its weight's share of the capacity. Rows are clamped to the surface, so odd weights
// or capacities can never reach outside it.
std::vector<ChartBar> chartBars(const Problem& problem, const TBatoh& selection, double capacity,
                                int height);

// The top-left corner of an item's label of the given text size, centred on its bar.
struct LabelPos {
    int x, y;
};
LabelPos labelPosition(int width, const ChartBar& bar, int textWidth, int textHeight);
