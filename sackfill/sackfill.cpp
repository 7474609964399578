// sackfill: solves 0/1 knapsack problems exactly and shows the chosen items as a chart.

#include "Hlavni.h"
#include "problem.h"
#include "search.h"
#include "texts.h"

#include <QApplication>
#include <QLocale>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

const char usage[] = "Usage: sackfill [FILE]         open the window, with FILE loaded\n"
                     "       sackfill --solve FILE   solve FILE and print the result\n";

// Solves the problem in path and prints the summary, one line per line of the summary box.
int solveHeadless(const char* path) {
    Problem problem;
    try {
        problem = loadProblem(path);
    } catch (const ProblemError&) {
        std::fprintf(stderr, "%s\n", loadFailedText.toUtf8().constData());
        return 1;
    }
    const std::atomic<bool> never{false};
    const SearchResult result = Solve(*problem.Items, problem.Capacity, never);
    QString text = summaryText(result, QLocale());
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::printf("%s\n", text.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--solve") == 0) {
        if (argc != 3) {
            std::fputs(usage, stderr);
            return 2;
        }
        return solveHeadless(argv[2]);
    }

    QApplication app(argc, argv);
    // Qt has taken its own options; what is left is at most the file to open.
    const QStringList args = QApplication::arguments();
    if (args.size() > 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    TShow Show;
    Show.show();
    if (args.size() == 2)
        Show.loadFile(args[1]);
    return app.exec();
}
