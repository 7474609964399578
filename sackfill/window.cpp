// The window part of sackfill, built as a module that the program loads only when it opens its
// window, so that `sackfill --solve` starts without Qt.

#include "Hlavni.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

// Opens the window, with the file named on the command line loaded, and runs it; prints usage
// and returns 2 when more than one argument is left after Qt's own options.
extern "C" Q_DECL_EXPORT int sackfillWindowMain(int& argc, char** argv, const char* usage) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() > 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    TShow Show;
    Show.show();
    // Loaded from the event loop, so that closing the window during a slow load ends the program.
    if (args.size() == 2)
        QTimer::singleShot(0, &Show, [&Show, path = args[1]] { Show.loadFile(path); });
    return app.exec();
}
