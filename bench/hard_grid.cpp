// Times Solve on the grid of generated classes where the coefficient range matters: six classes,
// 1000 and 10000 items, coefficients 1 .. R for R = 10^3 .. 10^7, capacity half the total
// weight, one seeded problem per cell. Each cell is Solve in process, stopped at the time limit
// ("over limit"). With SACKFILL given, each cell is instead `sackfill --solve` as a process,
// with its peak resident memory: a process started from this one counts this one's memory as
// its own until it replaces its image, so this one must not have solved anything in process.
//
//   hard_grid [--limit SECONDS] [--seed N] [--class NAME_PREFIX] [SACKFILL]

#include "generate.h"
#include "problem.h"
#include "search.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Wall seconds and peak resident megabytes of `sackfill --solve FILE`, or negative seconds
// when it failed or ran past the limit.
std::pair<double, double> processRun(const std::string& sackfill, const std::string& file,
                                     double limit) {
    std::vector<std::string> args{sackfill, "--solve", file};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = -1;
    rusage usage{};
    if (posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ) == 0) {
        while (wait4(child, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(limit)) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, 0};
    return {s, usage.ru_maxrss / 1024.0};
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    double limit = 10;
    unsigned seed = 1;
    std::string sackfill;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc)
            limit = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc)
            only = argv[++i];
        else
            sackfill = argv[i];
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("hard-grid-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto file = (folder / "problem.txt").string();

    if (sackfill.empty())
        std::printf("Solve in process, seconds (limit %g s, seed %u)\n", limit, seed);
    else
        std::printf("sackfill --solve as a process, seconds / peak MB (limit %g s, seed %u)\n",
                    limit, seed);
    std::printf("%-16s %6s", "class", "n");
    for (const char* r : {"1e3", "1e4", "1e5", "1e6", "1e7"})
        std::printf(" %12s", r);
    std::printf("\n");
    double worstWait = 0;
    for (const Kind kind : allKinds) {
        if (!std::string_view(kindName(kind)).starts_with(only))
            continue;
        for (const int n : {1000, 10000}) {
            std::printf("%-16s %6d", kindName(kind), n);
            for (long range = 1000; range <= 10'000'000; range *= 10) {
                const Instance in = generate(kind, n, false, seed, range);
                if (sackfill.empty()) {
                    double wait = 0;
                    const double s = timedSolve(in, limit, wait);
                    worstWait = std::max(worstWait, wait);
                    if (s < 0)
                        std::printf(" %12s", "over limit");
                    else
                        std::printf(" %12.4f", s);
                    continue;
                }
                writeProblem(in, file);
                const auto [s, mb] = processRun(sackfill, file, limit);
                if (s < 0)
                    std::printf(" %12s", "over limit");
                else
                    std::printf(" %6.3f/%4.0fM", s, mb);
            }
            std::printf("\n");
        }
    }
    if (sackfill.empty())
        std::printf("longest wait from a stop at the limit to Solve's return: %.1f ms\n",
                    worstWait);
    std::filesystem::remove_all(folder);
}
