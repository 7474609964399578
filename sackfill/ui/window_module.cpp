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
    setDesktopIdentity(QStringLiteral(APP_ID_PREFIX ".sackfill"));
    // What is left after Qt's own options: the program, then at most one file, which "--" may
    // precede.
    QStringList args = QApplication::arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--"))
        args.removeAt(1);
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
