#pragma once

// Programs the benchmarks run as processes: the LP file that GLPK and CBC read, and one run of
// a program timed with its peak resident memory, killed past a time limit.

#include "generate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The problem as a 0/1 program in CPLEX LP format, for glpsol --lp and cbc.
inline void writeLp(const Instance& in, const std::filesystem::path& path) {
    std::ofstream out(path);
    out << "Maximize\n obj:";
    for (std::size_t i = 0; i < in.items.size(); ++i)
        out << " + " << shortest(in.items[i].Price) << " x" << i << (i % 8 == 7 ? "\n" : "");
    out << "\nSubject To\n cap:";
    for (std::size_t i = 0; i < in.items.size(); ++i)
        out << " + " << shortest(in.items[i].Weight) << " x" << i << (i % 8 == 7 ? "\n" : "");
    out << " <= " << shortest(in.capacity) << "\nBinary\n";
    for (std::size_t i = 0; i < in.items.size(); ++i)
        out << " x" << i << '\n';
    out << "End\n";
}

// work() run in a forked child, its result (a plain value) sent back through a pipe; nothing
// when the child failed or took longer than wait seconds, in which case it is killed. A child
// keeps the memory work uses out of this process, so that the peak resident memory of each
// program run later is its own (posix_spawn's child inherits the parent's peak).
template <typename Result, typename Work>
std::optional<Result> inForkedChild(double wait, Work&& work) {
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const Result result = work();
        _exit(write(channel[1], &result, sizeof result) == sizeof result ? 0 : 1);
    }
    close(channel[1]);
    std::optional<Result> result;
    pollfd ready{channel[0], POLLIN, 0};
    if (child > 0 && poll(&ready, 1, static_cast<int>(wait * 1000)) == 1) {
        Result sent{};
        if (read(channel[0], &sent, sizeof sent) == sizeof sent)
            result = sent;
    }
    close(channel[0]);
    if (child > 0) {
        if (!result)
            kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return result;
}

// Whether a program of that name is on the PATH.
inline bool onPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct ProcessRun {
    enum class Outcome { Finished, Failed, Over };
    Outcome outcome = Outcome::Failed;
    double seconds = 0; // wall time from the start to the exit or the kill
    double peakMb = 0;  // peak resident memory (ru_maxrss) of a finished run
    bool finished() const { return outcome == Outcome::Finished; }
};

// Runs args once (args[0] looked up on the PATH) with its standard output written to output
// (thrown away by default) and its errors thrown away, killed past limit seconds. Started directly,
// not through a shell, so that short runs are not swamped by the shell's start-up. A non-zero exit
// counts as a failure.
inline ProcessRun runProcess(std::vector<std::string> args, double limit,
                             const std::string& output = "/dev/null") {
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &quiet, nullptr, argv.data(), environ) == 0) {
        // Waiting on a descriptor of the child wakes up at its exit or at the limit, without
        // polling that would take time from the child on a busy machine. (The system call
        // itself: glibc 2.36 declares pidfd_open without C linkage for C++.)
        const int exit = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
        pollfd watch{exit, POLLIN, 0};
        const int ready = exit < 0 ? -1 : poll(&watch, 1, static_cast<int>(limit * 1000));
        run.seconds = elapsed();
        if (exit >= 0)
            close(exit);
        if (ready != 1)
            kill(child, SIGKILL);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (ready == 0) {
            run.outcome = ProcessRun::Outcome::Over;
        } else if (ready == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            run.outcome = ProcessRun::Outcome::Finished;
            run.peakMb = usage.ru_maxrss / 1024.0;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    return run;
}

// A run's time in seconds, "over" past its limit, "failed", or "-" where it was not run.
inline std::string secondsCell(const std::optional<ProcessRun>& run) {
    if (!run)
        return "-";
    switch (run->outcome) {
    case ProcessRun::Outcome::Finished: {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", run->seconds);
        return text;
    }
    case ProcessRun::Outcome::Over:
        return "over";
    case ProcessRun::Outcome::Failed:
        break;
    }
    return "failed";
}
