// Times `sackfill --solve` as a process on the hard families: the published instances of Jooken,
// Leyman and De Causmaecker (2022), read from a folder with their optima, and the generated
// families of Pisinger (2005): spanner(2, 10) from the uncorrelated, weakly and strongly
// correlated classes, mstr(3R/10, 2R/10, 6), pceil(3), circle(2/3) and similar weights, and
// prices w + floor(sqrt(w)), where the selections of the highest price are many, for n items,
// coefficients up to R and the capacity at a percentage of the total weight, seeded; and Todd's
// subset sums of 30 and 40 items (in Chvátal, "Hard knapsack problems", 1980).
// One row per problem: sackfill's time and peak resident MB, and whether its selection fits and
// reaches the highest price: the published optimum, or the price of a dynamic program over the
// capacity in a child process when that is affordable, or else the expanding core's proven
// price; then the expanding core alone in process (seconds, the most states it held, in
// thousands, and its price checked the same way). A summary per family follows: the solved
// count, the total and the median time of the solved problems, the peak memory (for the core:
// its states only) and the published solver's total and median where known. Where GLPK and
// CBC are installed (glpk-utils, coinor-cbc), each also gets the problem as a 0/1 program, and a
// column of its time (not its price: both round to a tolerance).
//
//   families [--limit S] [--seed N] [--family PREFIX] [--sizes N,N] [--ranges E,E]
//            [--percents P,P] [--jooken DIR] [--no-process] [--no-core] [--others-limit S]
//            SACKFILL
//
// --limit: seconds before sackfill is killed (default 60); --family: only the families whose
// name starts with PREFIX ("jooken", "spanner", "mstr", "pceil", "circle", "similar",
// "sqrt-above", "todd");
// --sizes: item counts (default 1000,10000); --ranges: exponents of R (default 3,4,5,6,7);
// --percents: capacities (default 30,50,70); --jooken: the folder of the published instances
// with optima.tsv (without it, that family is skipped); --no-process, --no-core: leave out
// sackfill or the expanding core; --others-limit: seconds before glpsol and cbc are killed
// (default 10; 0 leaves them out).

#include "hard_classes.h"
#include "processes.h"
#include "search/expanding_core.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Items = std::vector<std::pair<std::int64_t, std::int64_t>>;

struct Case {
    std::string family;
    std::string name;
    Items items;
    std::int64_t capacity = 0;
    std::int64_t optimum = -1;    // published, -1 when unknown
    double publishedSeconds = -1; // the published solver's time, -1 when unknown
    std::filesystem::path file;   // the problem file, when it is one already
};

std::vector<int> numberList(const char* text) {
    std::vector<int> values;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        values.push_back(std::atoi(part.c_str()));
    return values;
}

bool readProblem(const std::filesystem::path& path, Case& c) {
    std::ifstream in(path);
    std::size_t n = 0;
    if (!(in >> n >> c.capacity))
        return false;
    c.items.resize(n);
    for (auto& [w, p] : c.items)
        if (!(in >> w >> p))
            return false;
    return true;
}

void writeWhole(const Case& c, const std::filesystem::path& path) {
    std::ofstream out(path);
    out << c.items.size() << '\n' << c.capacity << '\n';
    for (const auto& [w, p] : c.items)
        out << w << ' ' << p << '\n';
}

// The price of the selection sackfill printed, or nothing when it printed none or the
// selection does not fit.
std::optional<std::int64_t> selectionPrice(const Case& c, const std::filesystem::path& output) {
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view head = "Předměty: ";
        if (!line.starts_with(head))
            continue;
        std::stringstream list(line.substr(head.size()));
        std::string index;
        std::int64_t weight = 0;
        std::int64_t price = 0;
        while (std::getline(list, index, ',')) {
            const auto i = static_cast<std::size_t>(std::atol(index.c_str()));
            if (i >= c.items.size())
                return std::nullopt;
            weight += c.items[i].first;
            price += c.items[i].second;
        }
        if (weight > c.capacity)
            return std::nullopt;
        return price;
    }
    return std::nullopt;
}

// The highest price by a dynamic program over the capacity, in a forked child (so that its
// memory is not carried into the processes started later), or nothing when the table would be
// too large or the child does not finish within limit seconds.
std::optional<std::int64_t> tablePrice(const Case& c, double limit) {
    const double cells = double(c.items.size()) * double(c.capacity + 1);
    if (c.capacity > 50'000'000 || cells > 5e9)
        return std::nullopt;
    return inForkedChild<std::int64_t>(limit, [&] {
        std::vector<std::int64_t> best(static_cast<std::size_t>(c.capacity) + 1, 0);
        for (const auto& [w, p] : c.items)
            for (std::int64_t room = c.capacity; room >= w; --room)
                best[std::size_t(room)] =
                    std::max(best[std::size_t(room)], best[std::size_t(room - w)] + p);
        return best.back();
    });
}

struct CoreRun {
    search::ExpandingCoreResult::Outcome outcome;
    std::int64_t price;
    double seconds;
    std::size_t peakStates;
};

// The expanding core in a forked child, stopped at limit seconds; nothing when the child failed.
std::optional<CoreRun> coreInChild(const Case& c, double limit) {
    return inForkedChild<CoreRun>(limit + 10, [&] {
        std::vector<search::IntegerItem> items;
        for (const auto& [w, p] : c.items)
            items.push_back({w, p});
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        std::thread timer([&] {
            const auto end =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
            while (!done && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            stop = true;
        });
        const auto start = std::chrono::steady_clock::now();
        const auto result = search::expandingCore(items, c.capacity, stop);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        done = true;
        timer.join();
        return CoreRun{result.outcome, result.price, seconds, result.peakStates};
    });
}

struct Row {
    bool solved = false; // finished with a selection that fits
    double seconds = 0;
    double peakMb = 0;
    bool wrong = false;
};

struct Summary {
    std::vector<Row> rows;      // sackfill as a process
    std::vector<Row> coreRows;  // the expanding core in process (peak MB: its states only)
    std::vector<Row> others[2]; // glpsol and cbc, where installed
    std::vector<double> published;
};

std::string format(const char* form, double value) {
    char text[32];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    double limit = 60;
    unsigned seed = 1;
    std::string only;
    std::string sackfill;
    std::filesystem::path jooken;
    std::vector<int> sizes = {1000, 10000};
    std::vector<int> ranges = {3, 4, 5, 6, 7};
    std::vector<int> percents = {30, 50, 70};
    bool withProcess = true;
    bool withCore = true;
    double othersLimit = 10;
    for (int i = 1; i < argc; ++i) {
        const bool value = i + 1 < argc;
        if (std::strcmp(argv[i], "--limit") == 0 && value)
            limit = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && value)
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        else if (std::strcmp(argv[i], "--family") == 0 && value)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--sizes") == 0 && value)
            sizes = numberList(argv[++i]);
        else if (std::strcmp(argv[i], "--ranges") == 0 && value)
            ranges = numberList(argv[++i]);
        else if (std::strcmp(argv[i], "--percents") == 0 && value)
            percents = numberList(argv[++i]);
        else if (std::strcmp(argv[i], "--no-process") == 0)
            withProcess = false;
        else if (std::strcmp(argv[i], "--no-core") == 0)
            withCore = false;
        else if (std::strcmp(argv[i], "--others-limit") == 0 && value)
            othersLimit = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--jooken") == 0 && value)
            jooken = argv[++i];
        else
            sackfill = argv[i];
    }
    if (sackfill.empty() && withProcess) {
        std::fprintf(stderr, "usage: families [--limit S] [--seed N] [--family PREFIX] "
                             "[--sizes N,N] [--ranges E,E] [--percents P,P] [--jooken DIR] "
                             "[--no-process] [--no-core] [--others-limit S] SACKFILL\n");
        return 2;
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("families-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto problemFile = folder / "problem.txt";
    const auto outputFile = folder / "output.txt";
    const auto lpFile = (folder / "problem.lp").string();
    // The other solvers, where installed and not left out: name, command.
    std::vector<std::pair<std::string, std::vector<std::string>>> others;
    if (othersLimit > 0 && onPath("glpsol"))
        others.push_back({"glpsol", {"glpsol", "--lp", lpFile}});
    if (othersLimit > 0 && onPath("cbc"))
        others.push_back({"cbc", {"cbc", lpFile, "solve", "quit"}});

    std::printf("sackfill --solve killed at %g s; seed %u. check: '=opt' the published optimum, "
                "'=dp' a dynamic program over the capacity,\n'=core' the expanding core's proven "
                "price, '-' no reference, 'WRONG' a price other than the reference or a "
                "selection that does not fit;\ncore: the expanding core in process, 'over' "
                "stopped at the limit, 'budget' out of memory.\n",
                limit, seed);
    if (others.empty())
        std::printf("GLPK and CBC left out or not installed.\n");
    else
        std::printf("%s killed at %g s (time only).\n",
                    others.size() == 2 ? "glpsol and cbc" : others.front().first.c_str(),
                    othersLimit);
    std::printf("%-14s %-44s", "family", "problem");
    if (withProcess)
        std::printf(" %9s %7s %6s", "sackfill", "MB", "check");
    if (withCore)
        std::printf(" | %9s %9s %6s", "core", "kstates", "check");
    std::printf(" %10s", "published");
    for (const auto& [name, command] : others)
        std::printf(" %9s", name.c_str());
    std::printf("\n");
    std::map<std::string, Summary> summaries;
    std::vector<std::string> order;
    const auto run = [&](const Case& c) {
        std::printf("%-14s %-44s", c.family.c_str(), c.name.c_str());
        std::fflush(stdout);
        std::optional<CoreRun> core;
        if (withCore)
            core = coreInChild(c, limit);
        const bool coreProven =
            core && core->outcome == search::ExpandingCoreResult::Outcome::Proven;
        std::optional<std::int64_t> reference;
        std::string how;
        if (c.optimum >= 0) {
            reference = c.optimum;
            how = "=opt";
        } else if (c.file.empty() && (reference = tablePrice(c, limit))) {
            how = "=dp";
        } else if (coreProven) {
            reference = core->price;
            how = "=core";
        }
        Row row;
        if (withProcess) {
            if (c.file.empty())
                writeWhole(c, problemFile);
            const auto process =
                runProcess({sackfill, "--solve", (c.file.empty() ? problemFile : c.file).string()},
                           limit, outputFile.string());
            std::string check = "-";
            if (process.finished()) {
                const auto price = selectionPrice(c, outputFile);
                row.solved = price.has_value();
                row.wrong = !price || (reference && *price != *reference);
                check = row.wrong ? "WRONG" : reference ? how : "-";
                row.seconds = process.seconds;
                row.peakMb = process.peakMb;
                std::printf(" %9.4f %7.1f", process.seconds, process.peakMb);
            } else {
                std::printf(" %9s %7s",
                            process.outcome == ProcessRun::Outcome::Over ? "over" : "failed", "");
            }
            std::printf(" %6s", check.c_str());
        }
        Row coreRow;
        if (withCore) {
            std::string check = "-";
            if (!core) {
                std::printf(" | %9s %9s", "failed", "");
            } else {
                coreRow.solved = coreProven;
                coreRow.seconds = core->seconds;
                coreRow.peakMb = double(core->peakStates) * 24 / 1e6;
                coreRow.wrong = coreProven && reference && core->price != *reference;
                check = coreRow.wrong ? "WRONG" : !coreProven ? "" : how == "=core" ? "-" : how;
                std::printf(" | %9s %9.0f",
                            coreProven ? format("%.4f", core->seconds).c_str()
                            : core->outcome == search::ExpandingCoreResult::Outcome::Stopped
                                ? "over"
                                : "budget",
                            double(core->peakStates) / 1000);
            }
            std::printf(" %6s", check.c_str());
        }
        std::printf(" %10s",
                    c.publishedSeconds >= 0 ? format("%.4f", c.publishedSeconds).c_str() : "");
        std::vector<Row> otherRows;
        if (!others.empty()) {
            Instance instance{{}, double(c.capacity)};
            for (const auto& [w, p] : c.items)
                instance.items.push_back({double(w), double(p)});
            writeLp(instance, lpFile);
        }
        for (const auto& [name, command] : others) {
            std::fflush(stdout);
            const auto other = runProcess(command, othersLimit);
            otherRows.push_back({other.finished(), other.seconds, other.peakMb, false});
            std::printf(" %9s", secondsCell(other).c_str());
        }
        std::printf("\n");
        if (!summaries.contains(c.family))
            order.push_back(c.family);
        auto& summary = summaries[c.family];
        summary.rows.push_back(row);
        summary.coreRows.push_back(coreRow);
        for (std::size_t k = 0; k < otherRows.size(); ++k)
            summary.others[k].push_back(otherRows[k]);
        if (c.publishedSeconds >= 0)
            summary.published.push_back(c.publishedSeconds);
    };

    if (!jooken.empty() && std::string_view("jooken").starts_with(only)) {
        std::map<std::string, std::pair<std::int64_t, double>> optima;
        std::ifstream table(jooken / "optima.tsv");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::stringstream fields(line);
            std::string name;
            std::int64_t optimum = -1;
            double seconds = -1;
            if (fields >> name >> optimum >> seconds)
                optima[name] = {optimum, seconds};
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(jooken))
            if (entry.path().extension() == ".txt")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            Case c;
            c.family = "jooken";
            c.name = file.stem().string();
            c.file = file;
            if (!readProblem(file, c))
                continue;
            if (const auto known = optima.find(c.name); known != optima.end()) {
                c.optimum = known->second.first;
                c.publishedSeconds = known->second.second;
            }
            run(c);
        }
    }
    for (const HardKind kind : hardKinds) {
        if (!std::string_view(hardKindName(kind)).starts_with(only))
            continue;
        for (const int n : sizes) {
            for (const int power : ranges) {
                // Similar weights have fixed coefficients: one range only.
                if (kind == HardKind::SimilarWeights && power != ranges.front())
                    continue;
                std::int64_t range = 1;
                for (int i = 0; i < power; ++i)
                    range *= 10;
                for (const int percent : percents) {
                    Case c;
                    c.family = hardKindName(kind);
                    c.family += '-';
                    c.family += std::to_string(n);
                    const auto problem = drawHardProblem(kind, n, range, percent, seed);
                    c.items = problem.items;
                    c.capacity = problem.capacity;
                    c.name = "n " + std::to_string(n) +
                             (kind == HardKind::SimilarWeights ? std::string()
                                                               : " R 1e" + std::to_string(power)) +
                             " c " + std::to_string(percent) + "%";
                    run(c);
                }
            }
        }
    }
    // Todd's weights 2^(k+n+1) + 2^(k+j) + 1 for j = 1 .. n, k = floor(log2 n), prices equal to
    // them, half their total as capacity: every subset weighs differently, far beyond a table
    // over the capacity, and no bound cuts the search short. 40 items keep the totals below 2^53.
    if (std::string_view("todd").starts_with(only)) {
        for (const int n : {30, 40}) {
            Case c;
            c.family = "todd";
            c.name = "n " + std::to_string(n);
            const int k = std::bit_width(unsigned(n)) - 1;
            std::int64_t total = 0;
            for (int j = 1; j <= n; ++j) {
                const std::int64_t w =
                    (std::int64_t{1} << (k + n + 1)) + (std::int64_t{1} << (k + j)) + 1;
                c.items.push_back({w, w});
                total += w;
            }
            c.capacity = total / 2;
            run(c);
        }
    }

    std::printf("\n%-20s %-7s %8s %10s %10s %8s %6s %12s %12s\n", "family", "who", "solved",
                "total s", "median s", "peak MB", "wrong", "publ. total", "publ. median");
    for (const auto& family : order) {
        const auto& summary = summaries[family];
        // sackfill, the core, then the other solvers.
        const std::vector<std::pair<std::string, const std::vector<Row>*>> whose = [&] {
            std::vector<std::pair<std::string, const std::vector<Row>*>> list;
            if (withProcess)
                list.push_back({"process", &summary.rows});
            if (withCore)
                list.push_back({"core", &summary.coreRows});
            for (std::size_t k = 0; k < others.size(); ++k)
                list.push_back({others[k].first, &summary.others[k]});
            return list;
        }();
        for (const auto& [who, rows] : whose) {
            const bool ofSackfill = rows == &summary.rows;
            std::vector<double> times;
            double total = 0;
            double peak = 0;
            int wrong = 0;
            for (const auto& row : *rows) {
                if (row.solved) {
                    times.push_back(row.seconds);
                    total += row.seconds;
                }
                peak = std::max(peak, row.peakMb);
                wrong += row.wrong;
            }
            std::printf("%-20s %-7s %4zu/%-3zu %10.3f %10.4f %8.1f %6s", family.c_str(),
                        who.c_str(), times.size(), rows->size(), total, median(times), peak,
                        rows == &summary.rows || rows == &summary.coreRows
                            ? std::to_string(wrong).c_str()
                            : "-");
            if (ofSackfill && !summary.published.empty()) {
                double publishedTotal = 0;
                for (const double seconds : summary.published)
                    publishedTotal += seconds;
                std::printf(" %12.3f %12.4f", publishedTotal, median(summary.published));
            }
            std::printf("\n");
        }
    }
    std::filesystem::remove_all(folder);
}
