#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The window of bitconv: a Gray code word in, its binary form and its order out.
class TMain : public QWidget {
    Q_OBJECT
  public:
    explicit TMain(QWidget* parent = nullptr);

    // Converts the word in the edit; an empty edit leaves the previous result.
    void countClick();

  private:
    QLabel* l1;
    QLineEdit* gray;
    QPushButton* count;
    QLabel* Label1;
    QLabel* binarni;
    QLabel* Label2;
    QLabel* poradi;
};
