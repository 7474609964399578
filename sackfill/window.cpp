// The window part of sackfill, built as a module that the program loads only when it opens its
// window, so that `sackfill --solve` starts without Qt.

#include "window.h"

#include "Hlavni.h"

#include "application.h"

#include <QApplication>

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
    if (args.size() == 2)
        Show.loadFile(args[1]);
    return app.exec();
}
