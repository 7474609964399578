// Times the knapsack search on generated problems of the standard classes.
//
//   solve_bench [SACKFILL] [--no-others]
//
// Part 1: Solve against the plain enumeration at 20, 24 and 28 items.
// Part 2: large problems, Solve in process and `sackfill --solve` as a process (when SACKFILL
// is given), against GLPK (glpsol) and CBC (cbc) on the same problem when they are installed.

#include "enumerator.h"
#include "search.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Kind { Uncorrelated, Weak, Strong, SubsetSum };
const char* kindName(Kind k) {
    switch (k) {
    case Kind::Uncorrelated:
        return "uncorrelated";
    case Kind::Weak:
        return "weakly corr.";
    case Kind::Strong:
        return "strongly corr.";
    case Kind::SubsetSum:
        return "subset-sum";
    }
    return "";
}

struct Instance {
    std::vector<TItem> items;
    double capacity;
};

// Coefficients up to range; capacity half the total weight. With decimals, every coefficient
// gets three random decimals.
Instance generate(Kind kind, int n, bool decimals, unsigned seed, int range = 1000) {
    std::mt19937 random(seed);
    const auto draw = [&](int low, int high) {
        const double v = std::uniform_int_distribution(low, high)(random);
        return decimals ? v + std::uniform_int_distribution(0, 999)(random) / 1000.0 : v;
    };
    Instance instance{{}, 0};
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const double w = draw(1, range);
        double p = w;
        if (kind == Kind::Uncorrelated)
            p = draw(1, range);
        else if (kind == Kind::Weak)
            p = std::max(1.0, w + draw(-range / 10, range / 10));
        else if (kind == Kind::Strong)
            p = w + range / 10;
        instance.items.push_back({w, p});
        total += w;
    }
    instance.capacity = decimals ? std::round(total / 2 * 1000) / 1000 : std::floor(total / 2);
    return instance;
}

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

// Seconds Solve takes, or a negative number when it was stopped at the time limit.
double timedSolve(const Instance& in) {
    std::atomic<bool> stop{false};
    std::promise<void> finished;
    auto done = finished.get_future();
    const auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        Solve(in.items, in.capacity, stop);
        finished.set_value();
    });
    const bool inTime =
        done.wait_for(std::chrono::duration<double>(timeLimit)) == std::future_status::ready;
    stop = true;
    worker.join();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return inTime ? s : -1;
}

bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void writeProblem(const Instance& in, const std::filesystem::path& path) {
    std::ofstream out(path);
    out.precision(17);
    out << in.items.size() << '\n' << in.capacity << '\n';
    for (const auto& item : in.items)
        out << item.Weight << ' ' << item.Price << '\n';
}

void writeLp(const Instance& in, const std::filesystem::path& path) {
    std::ofstream out(path);
    out.precision(17);
    out << "Maximize\n obj:";
    for (std::size_t i = 0; i < in.items.size(); ++i)
        out << " + " << in.items[i].Price << " x" << i << (i % 8 == 7 ? "\n" : "");
    out << "\nSubject To\n cap:";
    for (std::size_t i = 0; i < in.items.size(); ++i)
        out << " + " << in.items[i].Weight << " x" << i << (i % 8 == 7 ? "\n" : "");
    out << " <= " << in.capacity << "\nBinary\n";
    for (std::size_t i = 0; i < in.items.size(); ++i)
        out << " x" << i << '\n';
    out << "End\n";
}

// Wall time of a shell command, the fastest of three runs when it is short, or a negative
// number when it failed or ran out of time.
double commandSeconds(const std::string& command) {
    double best = -1;
    for (int run = 0; run < 3 && (run == 0 || best < 0.2); ++run) {
        int status = 0;
        const double s = seconds([&] { status = std::system(("timeout 60 " + command).c_str()); });
        if (status != 0)
            return -1;
        best = run == 0 ? s : std::min(best, s);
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

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::atomic<bool> never{false};
    const Kind kinds[] = {Kind::Uncorrelated, Kind::Weak, Kind::Strong, Kind::SubsetSum};

    std::printf("Solve against the plain enumeration (seconds; coefficients up to 1000)\n");
    std::printf("%-15s %3s %10s %10s %10s\n", "class", "n", "Solve", "enumerate", "ratio");
    for (const Kind kind : kinds) {
        for (const int n : {20, 24, 28}) {
            const Instance in = generate(kind, n, false, 1000u + n);
            SearchResult fast, plain;
            const double tFast = fastest([&] { fast = Solve(in.items, in.capacity, never); });
            const double tPlain = seconds([&] { plain = Enumerator(in.items, in.capacity).run(); });
            const bool same =
                fast.Selection == plain.Selection && fast.BestPrice == plain.BestPrice;
            std::printf("%-15s %3d %s %s %10.0f%s\n", kindName(kind), n, cell(tFast).c_str(),
                        cell(tPlain).c_str(), tPlain / tFast, same ? "" : "  RESULTS DIFFER");
        }
    }

    std::string sackfill;
    bool others = true;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-others")
            others = false;
        else
            sackfill = argv[i];
    }
    const bool glpk = others && onPath("glpsol");
    const bool cbc = others && onPath("cbc");
    const auto folder = std::filesystem::temp_directory_path() / "solve-bench";
    std::filesystem::create_directories(folder);
    std::printf("\nLarge problems (seconds; '-' not run, failed or over 60 s; GLPK %s, CBC %s)\n",
                glpk ? "installed" : "not installed", cbc ? "installed" : "not installed");
    std::printf("%-15s %6s %4s %10s %10s %10s %10s %12s\n", "class", "n", "real", "Solve",
                "sackfill", "glpsol", "cbc", "best other/us");
    for (const Kind kind : kinds) {
        const int n = kind == Kind::Uncorrelated || kind == Kind::Weak ? 10000 : 1000;
        for (const bool decimals : {false, true}) {
            const Instance in = generate(kind, n, decimals, 7u);
            double tSolve = timedSolve(in);
            if (tSolve >= 0 && tSolve < 0.2)
                tSolve = fastest([&] { Solve(in.items, in.capacity, never); });
            const auto problem = folder / "problem.txt";
            const auto lp = folder / "problem.lp";
            writeProblem(in, problem);
            writeLp(in, lp);
            const double tProcess =
                sackfill.empty()
                    ? -1
                    : commandSeconds(sackfill + " --solve " + problem.string() + " >/dev/null");
            const double tGlpk =
                glpk ? commandSeconds("glpsol --lp " + lp.string() + " >/dev/null 2>&1") : -1;
            const double tCbc =
                cbc ? commandSeconds("cbc " + lp.string() + " solve quit >/dev/null 2>&1") : -1;
            double other = -1;
            for (const double t : {tGlpk, tCbc})
                if (t >= 0 && (other < 0 || t < other))
                    other = t;
            const double ours = tProcess >= 0 ? tProcess : tSolve;
            std::printf("%-15s %6d %4s %s %s %s %s %12s\n", kindName(kind), n,
                        decimals ? "yes" : "no", cell(tSolve).c_str(), cell(tProcess).c_str(),
                        cell(tGlpk).c_str(), cell(tCbc).c_str(),
                        ours < 0    ? "over limit"
                        : other < 0 ? "-"
                                    : std::to_string(other / ours).substr(0, 8).c_str());
        }
    }
    std::filesystem::remove_all(folder);
}
