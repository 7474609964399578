#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TValueLabel;

// The window of bitconv: a Gray code word in, its binary form and its order out.
class TMain : public QWidget {
    Q_OBJECT
  public:
    // Shows a warning to the user; tests answer it without a modal box.
    using Warning = std::function<void(QWidget* parent, const QString& text)>;

    explicit TMain(Warning warning = showWarning, QWidget* parent = nullptr);

    // Converts the word in the edit; an empty edit leaves the previous result, and a word
    // longer than maxWordLength (gray.h) is refused with a warning rather than cut short.
    void countClick();

    // A warning box with one OK button.
    static void showWarning(QWidget* parent, const QString& text);

  private:
    Warning m_warning;
    QLabel* l1;
    QLineEdit* gray;
    QPushButton* count;
    QLabel* Label1;
    TValueLabel* binarni;
    QLabel* Label2;
    TValueLabel* poradi;
};
