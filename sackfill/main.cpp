// sackfill: solves 0/1 knapsack problems exactly and shows the chosen items as a chart.

#include "problem.h"
#include "reader.h"
#include "search/solve.h"
#include "texts.h"
#include "window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>

namespace {

const char usage[] = "Usage: sackfill [FILE]         open the window, with FILE loaded\n"
                     "       sackfill --solve FILE   solve FILE and print the result\n"
                     "       sackfill --solve -      solve the problem on standard input\n"
                     "       sackfill --version      print the version\n"
                     "Totals are compared exactly as the decimals written in the file.\n"
                     "Qt's own options (-platform, -style, ...) are passed on to the window.\n";

// Qt's options that take a value as the next argument, and those that stand alone.
constexpr std::string_view qtOptionsWithValue[] = {"-platform",        "-platformpluginpath",
                                                   "-platformtheme",   "-plugin",
                                                   "-qwindowgeometry", "-qwindowicon",
                                                   "-qwindowtitle",    "-geometry",
                                                   "-title",           "-icon",
                                                   "-display",         "-name",
                                                   "-style",           "-stylesheet",
                                                   "-session"};
constexpr std::string_view qtFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb"};

// Whether the window's arguments are a file name and Qt's own options only: anything else that
// looks like an option is refused before Qt starts, so that a typo never opens a window on a
// file of that name, nor fails for want of a display.
bool windowArgumentsValid(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            return true; // the rest are file names
        if (arg.size() < 2 || arg[0] != '-')
            continue;
        if (std::ranges::find(qtFlags, arg) != std::end(qtFlags))
            continue;
        // Qt takes the value after "=" for these two only.
        if (arg.starts_with("-style=") || arg.starts_with("-stylesheet="))
            continue;
        if (std::ranges::find(qtOptionsWithValue, arg) == std::end(qtOptionsWithValue))
            return false;
        if (++i == argc)
            return false; // the value is missing
    }
    return true;
}

// Solves problem. When standard error is a terminal, a search that takes more than a second
// says there once a second how far it has come; otherwise nothing is written there.
SearchResult solveShowingProgress(const Problem& problem, const std::string& decimalPoint) {
    const std::atomic<bool> never{false};
    if (!isatty(STDERR_FILENO))
        return Solve(problem, never);
    SearchProgress progress;
    const auto start = std::chrono::steady_clock::now();
    auto search = std::async(std::launch::async, [&problem, &never, &progress] {
        return Solve(problem, never, &progress);
    });
    while (search.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // The lines of the window's tooltip, on one line.
        const std::string figures = progressText(progress.best(), progress.bound(), decimalPoint);
        std::string line = "Čas: ";
        line.append(clockText(elapsed.count()));
        for (std::size_t from = 0;;) {
            const std::size_t end = figures.find('\n', from);
            line.append("; ").append(figures, from, end - from);
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return search.get();
}

// Solves the problem in path ("-": standard input) and prints the summary, one line per line
// of the summary box.
int solveHeadless(const char* path) {
    Problem problem;
    try {
        problem = std::strcmp(path, "-") == 0 ? readProblemFrom(STDIN_FILENO) : loadProblem(path);
    } catch (const ProblemError& error) {
        std::fprintf(stderr, "%s\n", loadFailedText);
        const bool standardInput = std::strcmp(path, "-") == 0;
        std::fprintf(stderr, "sackfill: %s: %s\n", standardInput ? "standard input" : path,
                     error.what());
        return 1;
    }
    // The user's decimal separator, from the C library's locale (LC_ALL, LC_NUMERIC, LANG).
    std::setlocale(LC_NUMERIC, "");
    const std::string decimalPoint = std::localeconv()->decimal_point;
    SearchResult result;
    try {
        result = solveShowingProgress(problem, decimalPoint);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sackfill: the search failed: %s\n", error.what());
        return 1;
    }
    std::string text = summaryText(result, decimalPoint);
    std::ranges::replace(text, '\r', '\n');
    std::printf("%s\n", text.c_str());
    return 0;
}

// Loads the window module from beside the program (a build) or from its installed folder and
// runs the window.
int runWindow(int& argc, char** argv) {
    // Only places relative to the program file count, never the current folder.
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto folder = program.parent_path();
    for (const auto& path :
         {folder / WINDOW_MODULE, folder / INSTALLED_MODULE_FOLDER / WINDOW_MODULE}) {
        if (program.empty() || !std::filesystem::exists(path))
            continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto windowMain =
            module ? reinterpret_cast<WindowMain>(dlsym(module, windowMainSymbol)) : nullptr;
        if (!windowMain) {
            std::fprintf(stderr, "sackfill: %s\n", dlerror());
            return 1;
        }
        return windowMain(argc, argv, usage);
    }
    std::fprintf(stderr, "sackfill: the window module %s is missing\n", WINDOW_MODULE);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("sackfill %s\n", TOOLS_VERSION);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--solve") == 0) {
        if (argc != 3) {
            std::fputs(usage, stderr);
            return 2;
        }
        return solveHeadless(argv[2]);
    }
    if (!windowArgumentsValid(argc, argv)) {
        std::fputs(usage, stderr);
        return 2;
    }
    return runWindow(argc, argv);
}
