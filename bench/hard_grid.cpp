// Times the search on the grid of generated classes where the coefficient range matters: six
// classes, 1000 and 10000 items, coefficients 1 .. R for R = 10^3 .. 10^7, capacity half the
// total weight, one seeded problem per cell. Each cell is one row: Solve in process and
// `sackfill --solve` as a process (with its peak resident memory) on the whole numbers and on
// the same problem divided by 1000 (three decimals), then GLPK and CBC on the whole numbers
// when they are installed, and the faster of the two over sackfill's time. Every run is
// stopped or killed at its time limit ("over").
//
//   hard_grid [--limit S] [--others-limit S] [--seed N] [--class NAME_PREFIX] [SACKFILL]
//
// --limit bounds Solve and sackfill (default 10 s), --others-limit glpsol and cbc (default
// 10 s; 0 leaves them out). Without SACKFILL the process columns show "-".

#include "generate.h"
#include "processes.h"
#include "search/solve.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct InProcess {
    double seconds;  // negative when Solve was stopped at the limit
    double stopWait; // milliseconds from the stop to Solve's return
};

// Solve timed in a forked child (see inForkedChild); nothing when the child failed or Solve did
// not return within a minute of the stop.
std::optional<InProcess> solveInChild(const Instance& in, double limit) {
    return inForkedChild<InProcess>(limit + 60, [&] {
        InProcess timing{};
        timing.seconds = timedSolve(in, limit, timing.stopWait);
        return timing;
    });
}

std::string format(const char* form, double value) {
    char text[32];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

std::string secondsCell(const std::optional<InProcess>& timing) {
    if (!timing)
        return "failed";
    return timing->seconds < 0 ? "over" : format("%.4f", timing->seconds);
}

std::string megabytesCell(const std::optional<ProcessRun>& run) {
    return run && run->finished() ? format("%.1f", run->peakMb) : "";
}

// The faster of glpsol and cbc over sackfill's time, when both sides finished.
std::string ratioCell(const std::optional<ProcessRun>& ours,
                      std::initializer_list<std::optional<ProcessRun>> others) {
    double best = -1;
    for (const auto& other : others)
        if (other && other->finished() && (best < 0 || other->seconds < best))
            best = other->seconds;
    if (best < 0 || !ours || !ours->finished())
        return "-";
    return format("%.1f", best / ours->seconds);
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    double limit = 10;
    double othersLimit = 10;
    unsigned seed = 1;
    std::string sackfill;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc)
            limit = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--others-limit") == 0 && i + 1 < argc)
            othersLimit = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc)
            only = argv[++i];
        else
            sackfill = argv[i];
    }
    const bool glpk = othersLimit > 0 && onPath("glpsol");
    const bool cbc = othersLimit > 0 && onPath("cbc");
    const auto folder =
        std::filesystem::temp_directory_path() / ("hard-grid-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto problemFile = (folder / "problem.txt").string();
    const auto lpFile = (folder / "problem.lp").string();

    std::printf(
        "Seconds, and peak resident MB of sackfill --solve; /1000: the same problem "
        "divided by 1000.\nsackfill and Solve stopped at %g s, glpsol (%s) and cbc (%s) "
        "at %g s, on the whole numbers; seed %u.\n'over': past the limit; '-': not run; "
        "ratio: the faster of glpsol and cbc over sackfill;\n'failed': crashed, or Solve not "
        "back within a minute of the stop.\n",
        limit, glpk ? "run" : "left out or not installed",
        cbc ? "run" : "left out or not installed", othersLimit, seed);
    std::printf("%-16s %5s %3s | %8s %8s %6s | %8s %8s %6s | %8s %8s %6s\n", "", "", "", "Solve",
                "sackfill", "", "Solve", "sackfill", "", "", "", "");
    std::printf("%-16s %5s %3s | %8s %8s %6s | %8s %8s %6s | %8s %8s %6s\n", "class", "n", "R", "",
                "", "MB", "/1000", "/1000", "MB", "glpsol", "cbc", "ratio");
    double worstWait = 0;
    // Solve in process and sackfill as a process on one problem, printed as three cells;
    // returns sackfill's run.
    const auto runOurs = [&](const Instance& in) {
        const auto timing = solveInChild(in, limit);
        if (timing)
            worstWait = std::max(worstWait, timing->stopWait);
        std::optional<ProcessRun> run;
        if (!sackfill.empty()) {
            writeProblem(in, problemFile);
            run = runProcess({sackfill, "--solve", problemFile}, limit);
        }
        std::printf(" %8s %8s %6s |", secondsCell(timing).c_str(), secondsCell(run).c_str(),
                    megabytesCell(run).c_str());
        std::fflush(stdout);
        return run;
    };
    for (const Kind kind : standardKinds) {
        if (!std::string_view(kindName(kind)).starts_with(only))
            continue;
        for (const int n : {1000, 10000}) {
            for (long range = 1000, power = 3; power <= 7; range *= 10, ++power) {
                std::printf("%-16s %5d 1e%ld |", kindName(kind), n, power);
                const Instance whole = generate(kind, n, false, seed, range);
                const auto ours = runOurs(whole);
                runOurs(generate(kind, n, false, seed, range, /*thousandths=*/true));
                std::optional<ProcessRun> tGlpk, tCbc;
                if (glpk || cbc)
                    writeLp(whole, lpFile);
                if (glpk)
                    tGlpk = runProcess({"glpsol", "--lp", lpFile}, othersLimit);
                if (cbc)
                    tCbc = runProcess({"cbc", lpFile, "solve", "quit"}, othersLimit);
                std::printf(" %8s %8s %6s\n", secondsCell(tGlpk).c_str(), secondsCell(tCbc).c_str(),
                            ratioCell(ours, {tGlpk, tCbc}).c_str());
            }
        }
    }
    std::printf("longest wait from a stop at the limit to Solve's return: %.1f ms\n", worstWait);
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("this benchmark's own peak resident memory (at most this much of each "
                "sackfill's peak is the benchmark's): %.1f MB\n",
                self.ru_maxrss / 1024.0);
    std::filesystem::remove_all(folder);
}
