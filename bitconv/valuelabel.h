#pragma once

#include <QLabel>

// A label for a value that may not fit its fixed width: it shows as much as fits, then "…",
// with the whole value in its tooltip, broken into rows that fit the screen. The value can be
// selected with the mouse or keyboard; copying gives the selected part of the value, and a
// selection that reaches the "…" takes the value's whole rest.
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
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void elide();

    QString m_value;
    bool m_elided = false;
};
