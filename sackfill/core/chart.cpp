#include "chart.h"

#include "decimal.h"
#include "texts.h"

#include <algorithm>
#include <cmath>

int roundEven(double value) {
    // The default floating-point rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(value));
}

Rgb rampColour(double ratio, double minRatio, double maxRatio) {
    constexpr int low = 80;
    constexpr int span = 175;
    const double mid = (minRatio + maxRatio) / 2;
    if (mid - minRatio <= 1e-30)
        return {low, 255, low};
    if (ratio < mid) {
        const double t = std::clamp((ratio - minRatio) / (mid - minRatio), 0.0, 1.0);
        return {low + roundEven(span * t), 255, low};
    }
    const double t = std::clamp((maxRatio - ratio) / (maxRatio - mid), 0.0, 1.0);
    return {255, low + roundEven(span * t), low};
}

// How far, in rows, the top of the stack may drift from the running total before that decides it.
constexpr double maxDrift = 2;

std::vector<ChartBar> chartBars(const Problem& problem, const TBatoh& selection, double capacity,
                                int height) {
    std::vector<ChartBar> bars;
    bars.reserve(selection.size());
    const auto& items = *problem.Items;
    const auto row = [height](double y) {
        return static_cast<int>(std::clamp(y, 0.0, double(height)));
    };
    // bottom runs in doubles so that no sum of heights can overflow an int.
    double bottom = height;
    double used = 0; // the chosen weights so far
    for (const auto index : selection) {
        const TItem& item = items.at(index);
        double share = item.Weight / capacity * height;
        if (!std::isfinite(share))
            share = share > 0 ? height : (share < 0 ? -height : 0);
        double top = bottom - roundEven(std::clamp(share, -2.0 * height, 2.0 * height));
        used += item.Weight;
        const double trueTop = height - used / capacity * height;
        if (std::isfinite(trueTop) && !(std::fabs(top - trueTop) < maxDrift))
            top = roundEven(std::clamp(trueTop, -2.0 * height, 3.0 * height));
        bars.push_back({index, row(top), row(bottom),
                        rampColour(item.Price / item.Weight, problem.MinRatio, problem.MaxRatio)});
        bottom = std::clamp(top, -2.0 * height, 3.0 * height);
    }
    return bars;
}

LabelPos labelPosition(int width, const ChartBar& bar, int textWidth, int textHeight) {
    return {roundEven(width / 2.0) - roundEven(textWidth / 2.0),
            roundEven((bar.top + bar.bottom) / 2.0) - roundEven(textHeight / 2.0)};
}

std::vector<std::optional<LabelPos>> chartLabels(int width, const std::vector<ChartBar>& bars,
                                                 const std::vector<int>& textWidths,
                                                 int textHeight) {
    std::vector<std::optional<LabelPos>> labels(bars.size());
    std::optional<LabelPos> last;
    int lastWidth = 0;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const LabelPos pos = labelPosition(width, bars[k], textWidths.at(k), textHeight);
        if (last && pos.x < last->x + lastWidth && last->x < pos.x + textWidths[k] &&
            pos.y < last->y + textHeight && last->y < pos.y + textHeight)
            continue;
        labels[k] = pos;
        last = pos;
        lastWidth = textWidths[k];
    }
    return labels;
}

const ChartBar* barAt(const std::vector<ChartBar>& bars, int y) {
    for (auto bar = bars.rbegin(); bar != bars.rend(); ++bar)
        if (bar->top <= y && y < bar->bottom)
            return &*bar;
    return nullptr;
}

std::string chartTip(const std::vector<TItem>& items, const std::vector<ChartBar>& bars,
                     double capacity, int height, int y, std::string_view decimalPoint) {
    if (y < 0 || y >= height)
        return {};
    if (const ChartBar* bar = barAt(bars, y)) {
        const TItem& item = items.at(bar->index);
        return "Předmět " + std::to_string(bar->index) +
               "\nHmotnost: " + generalText(item.Weight, decimalPoint) +
               "\nCena: " + generalText(item.Price, decimalPoint) +
               "\nCena za jednotku hmotnosti: " +
               generalText(item.Price / item.Weight, decimalPoint);
    }
    // Exactly, as the search compares totals: 0.3 less 0.1 and 0.2 leaves 0.
    std::vector<Decimal> terms{decimalOf(capacity)};
    for (const ChartBar& bar : bars) {
        terms.push_back(decimalOf(items.at(bar.index).Weight));
        terms.back().negative = !terms.back().negative && !terms.back().digits.empty();
    }
    const double left = exactSum(terms);
    // The general format has no form for an overflow; rather no tip than a wrong number.
    if (!std::isfinite(left))
        return {};
    return "Volná kapacita: " + generalText(left, decimalPoint);
}
