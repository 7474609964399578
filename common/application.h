#pragma once

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The font of the window programs. Their fixed sizes were made for a narrow dialog font of
// 8 points; Liberation Sans at 11 pixels is metric-compatible with it, where Qt's default
// (DejaVu Sans) is wider and cuts texts.
inline QFont windowFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    return font;
}

// Gives the application the windows' font, so that menus, message boxes and standard dialogs,
// which are windows of their own and inherit nothing from the main window, look like it; and
// loads Qt's own translations for the user's locale, so that standard dialogs and buttons
// speak the user's language. The programs' own texts are not translated.
inline void setUpApplication(QApplication& app) {
    QApplication::setFont(windowFont());
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

// Names the program to the desktop by its desktop entry's id (task bars match windows to their
// entries by it) and gives its windows the icon of that name: the installed icon theme's, else
// the bitmaps built into the program (a program that was not installed).
inline void setDesktopIdentity(const QString& id) {
    QGuiApplication::setDesktopFileName(id);
    QIcon builtIn;
    for (int size : {48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/%1/%2.png").arg(size).arg(id));
    QApplication::setWindowIcon(QIcon::fromTheme(id, builtIn));
}
