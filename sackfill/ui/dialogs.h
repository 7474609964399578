#pragma once

#include <QString>

class QWidget;

// The modal dialogs of the main window, behind a seam so that tests can answer them.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Asks for a problem file; an empty name when the user cancels.
    virtual QString openFileName(QWidget* parent) = 0;
    // A warning box with one OK button.
    virtual void warning(QWidget* parent, const QString& text) = 0;
    // An information box with one OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
};

// The real dialogs.
class QtDialogs : public Dialogs {
  public:
    QString openFileName(QWidget* parent) override;
    void warning(QWidget* parent, const QString& text) override;
    void information(QWidget* parent, const QString& text) override;
};
