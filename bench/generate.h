#pragma once

// The benchmarks' problems: the standard generated classes, seeded, and their problem files;
// and Solve timed on one of them.

#include "problem.h"
#include "problem_classes.h"
#include "search/solve.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct Instance {
    std::vector<TItem> items;
    double capacity;
};

// Coefficients up to range; capacity half the total weight. With decimals, every coefficient
// gets three random decimals; with thousandths, every coefficient is divided by 1000.
inline Instance generate(Kind kind, int n, bool decimals, unsigned seed, long range = 1000,
                         bool thousandths = false) {
    // Coefficients in units of 1/unit, divided once at the end: decimals as a user writes them.
    const long unit = decimals ? 1000 : 1;
    std::mt19937 random(seed);
    std::vector<std::pair<long, long>> whole;
    long total = 0;
    for (int i = 0; i < n; ++i) {
        const auto [w, p] = drawItem(kind, range, random, unit);
        whole.push_back({w, p});
        total += w;
    }
    const double divisor = double(unit) * (thousandths ? 1000 : 1);
    Instance instance{{}, double(total / 2) / divisor};
    for (const auto& [w, p] : whole)
        instance.items.push_back({double(w) / divisor, double(p) / divisor});
    return instance;
}

// The shortest decimal that reads back as v: the number as a user writes it (a longer form
// would be another decimal, which sackfill would take exactly as written).
inline std::string shortest(double v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

inline void writeProblem(const Instance& in, const std::filesystem::path& path) {
    std::ofstream out(path);
    out << in.items.size() << '\n' << shortest(in.capacity) << '\n';
    for (const auto& item : in.items)
        out << shortest(item.Weight) << ' ' << shortest(item.Price) << '\n';
}

// Seconds Solve takes, or a negative number when it was stopped at the limit; stopWait
// receives the milliseconds from the stop to Solve's return.
inline double timedSolve(const Instance& in, double limit, double& stopWait) {
    std::atomic<bool> stop{false};
    std::promise<void> finished;
    auto done = finished.get_future();
    const auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        Solve(in.items, in.capacity, stop);
        finished.set_value();
    });
    const bool inTime =
        done.wait_for(std::chrono::duration<double>(limit)) == std::future_status::ready;
    const auto stopped = std::chrono::steady_clock::now();
    stop = true;
    worker.join();
    const auto end = std::chrono::steady_clock::now();
    stopWait = std::chrono::duration<double, std::milli>(end - stopped).count();
    return inTime ? std::chrono::duration<double>(end - start).count() : -1;
}
