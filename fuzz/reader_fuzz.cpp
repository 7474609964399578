// Fuzzes the problem reader. Every problem it accepts must be sound, and on small problems the
// search must agree exactly with the plain enumeration. Each exact value must agree with its
// double.

#include "chart.h"
#include "decimal.h"
#include "enumerator.h"
#include "problem.h"
#include "search/solve.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Problem problem;
    try {
        problem = readProblem(in);
    } catch (const ProblemError&) {
        return 0;
    }
    const auto& items = *problem.Items;
    if (items.empty() || items.size() > 65535 || !(problem.MinRatio <= problem.MaxRatio))
        std::abort();
    for (const TItem& item : items)
        if (item.Weight == 0 || !std::isfinite(item.Weight) || !std::isfinite(item.Price) ||
            !std::isfinite(item.Price / item.Weight))
            std::abort();
    // Each exact value, rounded to a double, is the double read; a whole exact value that a
    // double holds is the double's own. (A fraction can round to a whole double: 2^51 + 0.1
    // reads as 2^51, and its exact value keeps the fraction.)
    const auto agrees = [](const Decimal& exact, double value) {
        const std::string digits = (exact.negative ? "-" : "") + exact.digits;
        if (exact.digits.empty() ? value != 0 : roundedDecimal(digits, -exact.exponent) != value)
            return false;
        return exact.exponent < 0 || std::fabs(value) >= exactWholeLimit ||
               exact == decimalOf(value);
    };
    const ExactNumbers exact =
        problem.Exact ? *problem.Exact : exactNumbersOf(items, problem.Capacity);
    if (!agrees(exact.capacity, problem.Capacity))
        std::abort();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!agrees(exact.weights[i], items[i].Weight) || !agrees(exact.prices[i], items[i].Price))
            std::abort();

    if (items.size() <= 12) {
        const std::atomic<bool> never{false};
        const SearchResult expected = Enumerator(items, problem.Capacity).run();
        for (const auto method :
             {SearchMethod::Auto, SearchMethod::BranchAndBound, SearchMethod::DynamicProgramming,
              SearchMethod::MeetInTheMiddle}) {
            const SearchResult actual = SolveWith(method, items, problem.Capacity, never);
            if (actual.Selection != expected.Selection || actual.BestPrice != expected.BestPrice)
                std::abort();
        }
        for (const ChartBar& bar : chartBars(problem, expected.Selection, problem.Capacity, 415))
            if (bar.top < 0 || bar.top > 415 || bar.bottom < 0 || bar.bottom > 415)
                std::abort();
    }
    return 0;
}
