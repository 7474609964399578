// bitconv: converts a reflected binary Gray code word to binary and shows its order.

#include "Hlavni.h"

#include "application.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("bitconv %s\n", TOOLS_VERSION);
        return 0;
    }
    QApplication app(argc, argv);
    setUpApplication(app);
    setDesktopIdentity(QStringLiteral(APP_ID_PREFIX ".bitconv"));
    TMain Main;
    Main.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Main.size(),
                                         app.primaryScreen()->availableGeometry()));
    Main.show();
    return app.exec();
}
