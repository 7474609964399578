// Problems of the shapes that once sent the search to the plain enumeration (totals past 2^53,
// numbers sharing a power of ten, items that never fit or never pay, negative weights, a
// negative capacity), each solved by `sackfill --solve` as a process and checked against a
// reference written here straight from the result's definition, in exact whole numbers:
//   table  - a table over the running total before each item, filled from the last item back;
//            walking it forward and taking every item that still reaches the best price gives
//            the first selection of the highest price in the enumeration's order (every prefix
//            must fit, so negative weights and capacities are covered);
//   dfs    - a depth-first search in item order, "take" before "leave", that records only a
//            strictly higher price and skips a subtree whose linear relaxation cannot beat the
//            best (positive weights; 128-bit totals).
// Then the time of problems of the standard classes with and without an item that can never
// be chosen appended.
//
//   shapes_bench SACKFILL [--limit S]      (S: seconds per run, 10 by default)

#include "decimal.h"
#include "enumerator.h"
#include "generate.h"
#include "reader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

__extension__ typedef __int128 Wide;

double limit = 10;

std::int64_t narrow(const mpz_class& v) {
    return v.get_si();
}

// The table over running totals. Nothing when it would be too large.
std::optional<TBatoh> tableReference(const WholeNumbers& numbers) {
    const std::size_t n = numbers.weights.size();
    mpz_class lowest = 0;
    mpz_class magnitude = 0;
    for (const mpz_class& w : numbers.weights) {
        if (w < 0)
            lowest += w;
        magnitude += abs(w);
    }
    const mpz_class highest = std::max(mpz_class(0), std::min(numbers.capacity, magnitude));
    const mpz_class width = highest - lowest + 1;
    if (width * n > mpz_class(8'000'000'000UL))
        return std::nullopt;
    const std::int64_t low = narrow(lowest);
    const std::int64_t capacity = narrow(std::max(numbers.capacity, mpz_class(lowest - 1)));
    const std::size_t cells = width.get_ui();
    const std::size_t words = (cells + 63) / 64;
    std::vector<std::uint64_t> take(n * words, 0);
    std::vector<std::int64_t> best(cells, 0), next(cells, 0);
    for (std::size_t i = n; i-- > 0;) {
        const std::int64_t w = narrow(numbers.weights[i]);
        const std::int64_t p = narrow(numbers.prices[i]);
        for (std::size_t c = 0; c < cells; ++c) {
            const std::int64_t total = low + static_cast<std::int64_t>(c) + w;
            next[c] = best[c];
            if (total > capacity || total < low)
                continue;
            const std::int64_t taken = p + best[static_cast<std::size_t>(total - low)];
            if (taken >= best[c]) {
                next[c] = taken;
                take[i * words + c / 64] |= std::uint64_t{1} << (c % 64);
            }
        }
        best.swap(next);
    }
    TBatoh selection;
    if (best[static_cast<std::size_t>(-low)] <= 0)
        return selection;
    std::int64_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<std::size_t>(total - low);
        if (take[i * words + c / 64] >> (c % 64) & 1) {
            selection.push_back(static_cast<std::uint16_t>(i));
            total += narrow(numbers.weights[i]);
        }
    }
    return selection;
}

// The depth-first search in item order, for positive weights. Nothing past the time limit.
class DepthFirst {
  public:
    explicit DepthFirst(const WholeNumbers& numbers) : m_n(numbers.weights.size()) {
        for (std::size_t i = 0; i < m_n; ++i) {
            m_w.push_back(toWide(numbers.weights[i]));
            m_p.push_back(toWide(numbers.prices[i]));
        }
        m_capacity = toWide(numbers.capacity);
        for (std::size_t i = 0; i < m_n; ++i)
            if (m_p[i] > 0 && m_w[i] <= m_capacity)
                m_byRatio.push_back(i);
        std::sort(m_byRatio.begin(), m_byRatio.end(), [&](std::size_t a, std::size_t b) {
            return static_cast<long double>(m_p[a]) / static_cast<long double>(m_w[a]) >
                   static_cast<long double>(m_p[b]) / static_cast<long double>(m_w[b]);
        });
        m_taken.assign(m_n, 0);
    }

    std::optional<TBatoh> run() {
        m_start = std::chrono::steady_clock::now();
        // Greedy by ratio: anything at or above its price, less one, is recorded.
        Wide room = m_capacity;
        Wide greedy = 0;
        for (const std::size_t i : m_byRatio)
            if (m_w[i] <= room) {
                room -= m_w[i];
                greedy += m_p[i];
            }
        m_best = greedy > 0 ? greedy - 1 : 0;
        visit(0, 0, 0);
        if (m_over)
            return std::nullopt;
        return m_bestSelection;
    }

  private:
    static Wide toWide(const mpz_class& v) {
        const bool negative = v < 0;
        const std::string digits = mpz_class(abs(v)).get_str();
        Wide value = 0;
        for (const char d : digits)
            value = value * 10 + (d - '0');
        return negative ? -value : value;
    }

    // At least the highest price of the items from `from` on within room, fractions allowed.
    Wide bound(std::size_t from, Wide room) const {
        Wide total = 0;
        for (const std::size_t i : m_byRatio) {
            if (i < from)
                continue;
            if (m_w[i] <= room) {
                room -= m_w[i];
                total += m_p[i];
            } else {
                const long double part = static_cast<long double>(room) *
                                         static_cast<long double>(m_p[i]) /
                                         static_cast<long double>(m_w[i]);
                return total + static_cast<Wide>(part * (1 + 1e-15L)) + 1;
            }
        }
        return total;
    }

    void visit(std::size_t i, Wide weight, Wide price) {
        if (m_over ||
            (++m_nodes % 4096 == 0 &&
             std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count() >
                 limit)) {
            m_over = true;
            return;
        }
        if (i == m_n) {
            if (price > m_best) {
                m_best = price;
                m_bestSelection.clear();
                for (std::size_t k = 0; k < m_n; ++k)
                    if (m_taken[k])
                        m_bestSelection.push_back(static_cast<std::uint16_t>(k));
            }
            return;
        }
        if (price + bound(i, m_capacity - weight) <= m_best)
            return;
        if (weight + m_w[i] <= m_capacity) {
            m_taken[i] = 1;
            visit(i + 1, weight + m_w[i], price + m_p[i]);
            m_taken[i] = 0;
        }
        visit(i + 1, weight, price);
    }

    std::size_t m_n;
    std::vector<Wide> m_w, m_p;
    Wide m_capacity = 0;
    std::vector<std::size_t> m_byRatio;
    std::vector<char> m_taken;
    Wide m_best = 0;
    TBatoh m_bestSelection;
    std::uint64_t m_nodes = 0;
    bool m_over = false;
    std::chrono::steady_clock::time_point m_start;
};

struct Run {
    bool finished = false;
    double seconds = 0;
    TBatoh selection;
    std::string price;
};

// `sackfill --solve file` under a time limit, its output read back.
Run runSackfill(const std::string& sackfill, const std::string& file) {
    const std::string command = "LC_ALL=C.UTF-8 timeout -s KILL " + std::to_string(limit) + " " +
                                sackfill + " --solve " + file + " 2>&1";
    Run run;
    const auto start = std::chrono::steady_clock::now();
    FILE* out = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    for (std::size_t got; out && (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, got);
    const int status = out ? pclose(out) : -1;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    if (status != 0 || line != "Hotovo")
        return run;
    std::getline(lines, line);
    std::istringstream indices(line.substr(line.find(':') + 1));
    for (std::string index; std::getline(indices, index, ',');)
        if (index.find_first_not_of(' ') != std::string::npos)
            run.selection.push_back(static_cast<std::uint16_t>(std::stoul(index)));
    std::getline(lines, line);
    run.price = line.substr(line.find(':') + 2);
    run.finished = true;
    return run;
}

enum class Method { Table, DepthFirst };

std::string folder;
std::string sackfillPath;

// One problem given as the lines of its file: sackfill against the reference.
void measure(const char* name, const std::string& text, Method method) {
    const std::string file = folder + "/problem.txt";
    std::ofstream(file) << text;
    const Problem problem = loadProblem(file);
    // The numbers as the file writes them, also where a double would round them.
    const WholeNumbers numbers = problem.Exact ? WholeNumbers(*problem.Exact)
                                               : WholeNumbers(*problem.Items, problem.Capacity);
    const Run run = runSackfill(sackfillPath, file);
    const auto start = std::chrono::steady_clock::now();
    std::optional<TBatoh> selection =
        method == Method::Table ? tableReference(numbers) : DepthFirst(numbers).run();
    const double referenceSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string verdict;
    if (!run.finished)
        verdict = "SACKFILL FAILED OR OVER THE LIMIT";
    else if (!selection)
        verdict = "reference over its limit";
    else if (*selection != run.selection)
        verdict = "DIFFERENT CHOICE";
    else if (!numbers.fits(run.selection))
        verdict = "DOES NOT FIT";
    else
        verdict = "same choice and price";
    std::printf("%-52s %5zu %9.3f %9.3f %-6s %s  (price %s)\n", name, numbers.weights.size(),
                run.seconds, referenceSeconds, method == Method::Table ? "table" : "dfs",
                verdict.c_str(), run.price.c_str());
}

// A problem file from items (weight, price texts) and a capacity text.
std::string problemText(const std::vector<std::pair<std::string, std::string>>& items,
                        const std::string& capacity) {
    std::string text = std::to_string(items.size()) + "\n" + capacity + "\n";
    for (const auto& [w, p] : items)
        text += w + " " + p + "\n";
    return text;
}

std::string twelveDigits(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", v);
    return text;
}

using Items = std::vector<std::pair<std::string, std::string>>;

// n items of twelve significant digits from 0.001 to 1000, capacity half their weight.
std::string significantDigits(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(0.001, 1000);
    Items items;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const std::string w = twelveDigits(value(random));
        items.push_back({w, twelveDigits(value(random))});
        total += std::stod(w);
    }
    return problemText(items, twelveDigits(total / 2));
}

// n items of 25 significant digits from 1 to 1000, capacity half their weight: past what a
// double holds, so the file's numbers count exactly as written.
std::string longDigits(int n, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> before(1, 3);
    const auto number = [&] {
        const int point = before(random);
        std::string text;
        for (int k = 0; k < 25; ++k) {
            if (k == point)
                text += '.';
            text += k == 0 ? char('1' + digit(random) % 9) : char('0' + digit(random));
        }
        return text;
    };
    Items items;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        items.push_back({number(), number()});
        total += std::stod(items.back().first);
    }
    return problemText(items, twelveDigits(total / 2));
}

// n uncorrelated whole-number items from low to high, capacity half their weight.
Items wholeItems(int n, long low, long high, unsigned seed, long long* total) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<long> value(low, high);
    Items items;
    *total = 0;
    for (int i = 0; i < n; ++i) {
        const long w = value(random);
        items.push_back({std::to_string(w), std::to_string(value(random))});
        *total += w;
    }
    return items;
}

// n even weights, each its own price (a subset sum), an odd capacity near half their total.
Items evenWeights(int n, long high, unsigned seed, long long* capacity) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> value(1, high / 2);
    Items items;
    long long total = 0;
    for (int i = 0; i < n; ++i) {
        const long w = 2 * value(random);
        items.push_back({std::to_string(w), std::to_string(w)});
        total += w;
    }
    *capacity = total / 2 | 1;
    return items;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--limit" && i + 1 < argc)
            limit = std::atof(argv[++i]);
        else
            sackfillPath = argv[i];
    }
    if (sackfillPath.empty()) {
        std::fprintf(stderr, "usage: shapes_bench SACKFILL [--limit S]\n");
        return 2;
    }
    folder = (std::filesystem::temp_directory_path() / "shapes-bench").string();
    std::filesystem::create_directories(folder);

    std::printf("Shapes that once fell to the enumeration (seconds as processes; limit %g s)\n",
                limit);
    std::printf("%-52s %5s %9s %9s %-6s %s\n", "problem", "n", "sackfill", "reference", "by",
                "verdict");
    for (const int n : {150, 200, 1000})
        measure("twelve significant digits, values up to 1000", significantDigits(n, 12u + n),
                Method::DepthFirst);
    for (const int n : {200, 1000})
        measure("25 significant digits (whole numbers of any size)", longDigits(n, 25u + n),
                Method::DepthFirst);
    {
        std::mt19937 random(13);
        Items items;
        long total = 0;
        for (int i = 0; i < 60; ++i) {
            const int w = std::uniform_int_distribution(10, 99)(random);
            items.push_back(
                {std::to_string(w) + "e13",
                 std::to_string(std::uniform_int_distribution(10, 99)(random)) + "e13"});
            total += w;
        }
        measure("numbers written as NNe13", problemText(items, std::to_string(total / 2) + "e13"),
                Method::DepthFirst);
    }
    long long total = 0;
    {
        Items items = wholeItems(60, 100'000'000, 999'999'999, 7u, &total);
        items.insert(items.begin() + 20, {"1", "0.0000001"});
        measure("60 nine-digit items and one '1 0.0000001'",
                problemText(items, std::to_string(total / 2)), Method::DepthFirst);
    }
    {
        Items items = wholeItems(60, 100'000'000, 999'999'999, 8u, &total);
        items.insert(items.begin() + 30, {"10000000000000000", "5"});
        measure("60 nine-digit items and one of weight 10^16",
                problemText(items, std::to_string(total / 2)), Method::DepthFirst);
    }
    long long capacity = 0;
    {
        Items items = evenWeights(50, 200'000, 9u, &capacity);
        items.insert(items.begin() + 10, {std::to_string(capacity + 2), std::to_string(capacity)});
        measure("50 even weights, odd capacity, an odd item above it",
                problemText(items, std::to_string(capacity)), Method::Table);
    }
    for (const int n : {50, 200, 1000}) {
        Items items = evenWeights(n, 2000, 10u + n, &capacity);
        items.insert(items.begin() + n / 2, {"1", "-1"});
        measure("even weights, odd capacity and an item '1 -1'",
                problemText(items, std::to_string(capacity)), Method::Table);
    }
    for (const int n : {30, 35, 1000}) {
        Items items = wholeItems(n, 1, 1000, 11u + n, &total);
        items.insert(items.begin() + n / 3, {"-1", "0"});
        measure("whole items up to 1000 and one '-1 0'",
                problemText(items, std::to_string(total / 2)), Method::Table);
    }
    // Weights from -1000 to 1000: prices from 1, capacity a quarter of the positive weights;
    // prices from -1000 as well, capacity 0.
    for (const bool negativePrices : {false, true}) {
        std::mt19937 random(14);
        Items items;
        long positive = 0;
        for (int i = 0; i < 1000; ++i) {
            int w = std::uniform_int_distribution(-1000, 1000)(random);
            w = w == 0 ? 1 : w;
            items.push_back({std::to_string(w), std::to_string(std::uniform_int_distribution(
                                                    negativePrices ? -1000 : 1, 1000)(random))});
            positive += std::max(w, 0);
        }
        measure(negativePrices ? "weights and prices from -1000 to 1000, capacity 0"
                               : "weights from -1000 to 1000, prices 1 to 1000",
                problemText(items, std::to_string(negativePrices ? 0 : positive / 4)),
                Method::Table);
    }
    measure("a negative capacity: '1 -1  1 1'", "1 -1 1 1\n", Method::Table);

    // The same problems with an item appended that never fits, or never pays: the time
    // should not change beyond noise.
    std::printf("\nAn unusable item appended (seconds as processes, the best of three)\n");
    std::printf("%-18s %6s %10s %12s %12s\n", "class", "n", "as is", "never fits", "never pays");
    const auto best = [&](const Instance& in) {
        const std::string file = folder + "/class.txt";
        writeProblem(in, file);
        double fastest = 1e9;
        for (int k = 0; k < 3; ++k) {
            const Run run = runSackfill(sackfillPath, file);
            fastest = std::min(fastest, run.finished ? run.seconds : 1e9);
        }
        return fastest;
    };
    for (const Kind kind : standardKinds) {
        const int n = kind == Kind::Uncorrelated || kind == Kind::Weak ? 10000 : 1000;
        const Instance in = generate(kind, n, false, 7u);
        Instance heavy = in;
        heavy.items.insert(heavy.items.begin() + n / 2, {in.capacity * 2 + 1, 1e6});
        Instance losing = in;
        losing.items.insert(losing.items.begin() + n / 2, {1, -1});
        std::printf("%-18s %6d %10.3f %12.3f %12.3f\n", kindName(kind), n, best(in), best(heavy),
                    best(losing));
    }
    std::filesystem::remove_all(folder);
}
