// Times the knapsack search on generated problems of the standard classes.
//
// 1. Solve against the plain enumeration at 20, 24 and 28 items, and on problems where few
// items fit together (1000 to 65535 items).
// 2. Large problems, Solve in process and `sackfill --solve` as a process (when SACKFILL
// is given), against GLPK (glpsol) and CBC (cbc) on the same problem when they are installed.
// 3. The published instances (INSTANCES, when given), the same processes.
// 4. How long Solve takes to return after a stop, on the largest and hardest problems.
//
//   solve_bench [SACKFILL] [--no-others] [--instances INSTANCES]

#include "enumerator.h"
#include "generate.h"
#include "problem.h"
#include "processes.h"
#include "reader.h"
#include "search/solve.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

double seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of a few runs, for short ones.
double fastest(const std::function<void()>& run) {
    double best = seconds(run);
    for (int i = 0; i < 4 && best < 0.2; ++i)
        best = std::min(best, seconds(run));
    return best;
}

constexpr double timeLimit = 60;

// Wall time of a program run with its output thrown away, the fastest of up to ten runs when
// it is short, or a negative number when it failed or ran out of time.
double processSeconds(const std::vector<std::string>& args) {
    double best = -1;
    for (int run = 0; run < 10 && (run < 3 || best < 0.05) && (run == 0 || best < 0.2); ++run) {
        const ProcessRun result = runProcess(args, timeLimit);
        if (!result.finished())
            return -1;
        best = run == 0 ? result.seconds : std::min(best, result.seconds);
    }
    return best;
}

std::string cell(double s) {
    char text[32];
    if (s < 0)
        std::snprintf(text, sizeof text, "%10s", "-");
    else
        std::snprintf(text, sizeof text, "%10.4f", s);
    return text;
}

// Runs `sackfill --solve`, GLPK and CBC on one problem, each as a process on its own file.
struct Comparison {
    std::string sackfill;
    bool glpk;
    bool cbc;
    std::filesystem::path folder;

    // The cells of the three times and the faster other's time over sackfill's (over inProcess
    // when sackfill is not run).
    std::string cells(const Instance& in, double inProcess) const {
        const auto problem = folder / "problem.txt";
        const auto lp = folder / "problem.lp";
        writeProblem(in, problem);
        writeLp(in, lp);
        const double tProcess =
            sackfill.empty() ? -1 : processSeconds({sackfill, "--solve", problem.string()});
        const double tGlpk = glpk ? processSeconds({"glpsol", "--lp", lp.string()}) : -1;
        const double tCbc = cbc ? processSeconds({"cbc", lp.string(), "solve", "quit"}) : -1;
        double other = -1;
        for (const double t : {tGlpk, tCbc})
            if (t >= 0 && (other < 0 || t < other))
                other = t;
        const double ours = tProcess >= 0 ? tProcess : inProcess;
        char ratio[32];
        if (ours < 0)
            std::snprintf(ratio, sizeof ratio, "%12s", "over limit");
        else if (other < 0)
            std::snprintf(ratio, sizeof ratio, "%12s", "-");
        else
            std::snprintf(ratio, sizeof ratio, "%12.1f", other / ours);
        return cell(tProcess) + " " + cell(tGlpk) + " " + cell(tCbc) + " " + ratio;
    }
};

// The longest Solve (by method) takes to return after a stop, over stops from 1 to 300 ms
// after its start, in milliseconds.
double worstStopLatency(const Instance& in, SearchMethod method) {
    double worst = 0;
    for (const int delay : {1, 3, 10, 30, 100, 300}) {
        std::atomic<bool> stop{false};
        std::chrono::steady_clock::time_point stopped;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            stopped = std::chrono::steady_clock::now();
            stop = true;
        });
        SolveWith(method, in.items, in.capacity, stop);
        const auto returned = std::chrono::steady_clock::now();
        stopper.join();
        if (returned > stopped)
            worst = std::max(worst,
                             std::chrono::duration<double, std::milli>(returned - stopped).count());
    }
    return worst;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::atomic<bool> never{false};
    const Kind kinds[] = {Kind::Uncorrelated, Kind::Weak, Kind::Strong, Kind::SubsetSum};

    // Solve's time and the plain enumeration's (in doubles, where these problems' sums are
    // exact), their ratio, and whether the results differ.
    const auto againstEnumeration = [&](const Instance& in) {
        SearchResult fast, plain;
        const double tFast = fastest([&] { fast = Solve(in.items, in.capacity, never); });
        const double tPlain = seconds([&] { plain = enumerateInDoubles(in.items, in.capacity); });
        const bool same = fast.Selection == plain.Selection && fast.BestPrice == plain.BestPrice;
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%10.1f", tPlain / tFast);
        return cell(tFast) + " " + cell(tPlain) + " " + ratio + (same ? "" : "  RESULTS DIFFER");
    };

    std::printf("Solve against the plain enumeration (seconds; coefficients up to 1000)\n");
    std::printf("%-15s %3s %10s %10s %10s\n", "class", "n", "Solve", "enumerate", "ratio");
    for (const Kind kind : kinds) {
        for (const int n : {20, 24, 28}) {
            std::printf("%-15s %3d %s\n", kindName(kind), n,
                        againstEnumeration(generate(kind, n, false, 1000u + n)).c_str());
        }
    }

    // Where few items fit together the enumeration's work grows as the square of the items;
    // the search must not do a pass over the items for every path on top of that.
    std::printf("\nFew items fit together: Solve against the plain enumeration (seconds; "
                "capacity 100)\n");
    std::printf("%-24s %6s %10s %10s %10s\n", "problem", "n", "Solve", "enumerate", "ratio");
    for (const bool identical : {true, false}) {
        for (const int n : {1000, 4000, 16000, 65535}) {
            std::mt19937 random(n);
            Instance in{{}, 100};
            for (int i = 0; i < n; ++i)
                in.items.push_back(
                    identical ? TItem{60.5, 7.3}
                              : TItem{std::uniform_int_distribution(501, 999)(random) / 10.0,
                                      std::uniform_int_distribution(1, 1000)(random) / 10.0});
            std::printf("%-24s %6d %s\n",
                        identical ? "identical 60.5, 7.3" : "weights 50.1 to 99.9", n,
                        againstEnumeration(in).c_str());
        }
    }

    std::printf("\nStop: the longest wait for Solve to return after a stop (ms; stops 1 to 300 ms "
                "after the start)\n");
    std::printf("%-30s %6s %10s\n", "problem", "n", "wait");
    const auto printStop = [](const char* name, const Instance& in, SearchMethod method) {
        std::printf("%-30s %6zu %10.1f\n", name, in.items.size(), worstStopLatency(in, method));
    };
    printStop("uncorrelated", generate(Kind::Uncorrelated, 65535, false, 3u), SearchMethod::Auto);
    printStop("strongly corr.", generate(Kind::Strong, 65535, false, 3u), SearchMethod::Auto);
    printStop("strongly corr., decimals", generate(Kind::Strong, 1000, true, 3u),
              SearchMethod::Auto);
    printStop("subset-sum, decimals", generate(Kind::SubsetSum, 1000, true, 3u),
              SearchMethod::Auto);
    // A dynamic program with a table of 47 MB: 128 items up to 65 000, room 3 million.
    Instance wide = generate(Kind::Strong, 128, false, 3u, 65000);
    wide.capacity = 3e6;
    printStop("dynamic program, wide table", wide, SearchMethod::DynamicProgramming);

    std::string sackfill;
    std::string instances;
    bool others = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-others")
            others = false;
        else if (std::string(argv[i]) == "--instances" && i + 1 < argc)
            instances = argv[++i];
        else
            sackfill = argv[i];
    }
    const Comparison compare{sackfill, others && onPath("glpsol"), others && onPath("cbc"),
                             std::filesystem::temp_directory_path() / "solve-bench"};
    std::filesystem::create_directories(compare.folder);
    std::printf("\nLarge problems (seconds; '-' not run, failed or over 60 s; GLPK %s, CBC %s)\n",
                compare.glpk ? "installed" : "not installed",
                compare.cbc ? "installed" : "not installed");
    std::printf("%-16s %6s %5s %10s %10s %10s %10s %12s\n", "class", "n", "real", "Solve",
                "sackfill", "glpsol", "cbc", "best other/us");
    // Each class in whole numbers up to 1000, with three decimals added (up to 1000.999), and
    // in thousandths (up to 1.000).
    for (const Kind kind : standardKinds) {
        const int n = kind == Kind::Uncorrelated || kind == Kind::Weak ? 10000 : 1000;
        for (const int numbers : {0, 1, 2}) {
            const Instance in = generate(kind, n, numbers == 1, 7u, 1000, numbers == 2);
            double stopWait = 0;
            double tSolve = timedSolve(in, timeLimit, stopWait);
            if (tSolve >= 0 && tSolve < 0.2)
                tSolve = fastest([&] { Solve(in.items, in.capacity, never); });
            std::printf("%-16s %6d %5s %s %s\n", kindName(kind), n,
                        std::array{"no", "yes", "1e-3"}[numbers], cell(tSolve).c_str(),
                        compare.cells(in, tSolve).c_str());
        }
    }

    if (!instances.empty()) {
        std::printf("\nPublished instances (seconds, as processes)\n");
        std::printf("%-22s %6s %10s %10s %10s %12s\n", "instance", "n", "sackfill", "glpsol", "cbc",
                    "best other/us");
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(instances))
            if (entry.path().extension() == ".txt")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const Problem problem = loadProblem(file);
            const Instance in{*problem.Items, problem.Capacity};
            std::printf("%-22s %6zu %s\n", file.stem().string().substr(0, 22).c_str(),
                        in.items.size(), compare.cells(in, -1).c_str());
        }
    }
    std::filesystem::remove_all(compare.folder);
}
