#pragma once

#include <QDialog>
#include <QStyle>

class QTextEdit;

// A modal message box (icon, title, text, one OK button) that shows its whole text however
// long: a line wraps after its commas within a box at most half the screen wide, the box is as
// tall as the text, and only a text taller than the screen allows scrolls. CR and LF end lines.
// The text can be selected, and copying gives exactly the characters selected of the text as it
// was given, with the platform's line ends (LF on Linux).
class TMessageBox : public QDialog {
    Q_OBJECT
  public:
    TMessageBox(QStyle::StandardPixmap icon, const QString& title, const QString& text,
                QWidget* parent = nullptr);

    // The widget that shows the text.
    QTextEdit* textView() const { return m_view; }

  private:
    QTextEdit* m_view;
};
