#pragma once

#include <QLabel>

// A label for a value that may not fit its fixed width: it shows as much as fits, then "…".
// Its tooltip shows the value in rows that fit the screen: whole where it fits on the screen,
// else its first and last digits and the number of digits; the tip is made once per value, so
// that hovering costs nothing. The value can be selected with the mouse or keyboard; copying
// gives the selected part of the value, and a selection that reaches the "…" takes the value's
// whole rest. A label with a value takes focus with Tab, which selects all of it, so that
// Ctrl+C copies the value.
class TValueLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TValueLabel(QWidget* parent = nullptr);

    void setValue(const QString& value);
    const QString& value() const { return m_value; }
    // Whether the value is cut short to fit.
    bool isElided() const { return m_elided; }
    // The part of the value that the selection stands for.
    QString selectedValue() const;

  protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void elide();
    // The tooltip of an elided value: its rows, or its ends and its number of digits.
    QString tip() const;

    QString m_value;
    bool m_elided = false;
};
