// bitconv: converts a reflected binary Gray code word to binary and shows its order.

#include "Hlavni.h"

#include "application.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setUpApplication(app);
    TMain Main;
    Main.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Main.size(),
                                         app.primaryScreen()->availableGeometry()));
    Main.show();
    return app.exec();
}
