// The window part of sackfill, built as a module that the program loads only when it opens its
// window, so that `sackfill --solve` starts without Qt.

#include "window_module.h"

#include "Hlavni.h"

#include "application.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int sackfillWindowMain(int& argc, char** argv, const char* usage) {
    QApplication app(argc, argv);
    setUpApplication(app);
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
