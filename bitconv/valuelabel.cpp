#include "valuelabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

TValueLabel::TValueLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TValueLabel::setValue(const QString& value) {
    m_value = value;
    // Reached with Tab only when there is something to copy.
    setFocusPolicy(value.isEmpty() ? Qt::ClickFocus : Qt::StrongFocus);
    elide();
}

void TValueLabel::elide() {
    const int room = contentsRect().width();
    // Every digit is at least a pixel wide, so no more of a long value than this can show;
    // measuring the rest of a word of many thousand digits would only cost time.
    const QString head = m_value.left(room + 1);
    const QString shown = fontMetrics().elidedText(head, Qt::ElideRight, room);
    m_elided = shown != m_value;
    setText(shown);
    setToolTip(m_elided ? tip() : QString());
}

QString TValueLabel::tip() const {
    // A row of digits has no place to wrap, so the tip would run off the screen in one line:
    // it gets rows of as many digits as two thirds of the screen hold (digits are equally
    // wide in most fonts; a pixel to spare for the others), and at most as many rows as half
    // the screen's height holds. A longer value shows its first and last row of digits.
    const QFontMetrics metrics(QToolTip::font());
    const int digit = metrics.horizontalAdvance(QStringLiteral("0123456789")) / 10 + 1;
    const QRect available = screen()->availableGeometry();
    const auto perRow = std::max<qsizetype>(1, available.width() * 2 / 3 / digit);
    const auto maxRows = std::max<qsizetype>(3, available.height() / 2 / metrics.lineSpacing());
    const qsizetype rowCount = (m_value.size() + perRow - 1) / perRow;
    QString rows;
    if (rowCount > maxRows) {
        rows = m_value.left(perRow) + QChar(0x2026) + QLatin1Char('\n') + QChar(0x2026) +
               m_value.right(perRow) + QLatin1Char('\n') + QStringLiteral("Číslic: ") +
               QLocale().toString(m_value.size());
        return rows;
    }
    rows.reserve(m_value.size() + rowCount);
    for (qsizetype i = 0; i < m_value.size(); i += perRow) {
        if (i > 0)
            rows += QLatin1Char('\n');
        rows += QStringView(m_value).mid(i, perRow);
    }
    return rows;
}

QString TValueLabel::selectedValue() const {
    if (!hasSelectedText())
        return {};
    const int start = selectionStart();
    const int length = static_cast<int>(selectedText().size());
    // The shown text is a prefix of the value, then "…" when elided.
    const int prefix = static_cast<int>(text().size()) - (m_elided ? 1 : 0);
    if (start + length > prefix)
        return m_value.mid(start);
    return m_value.mid(start, length);
}

bool TValueLabel::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip || !m_elided)
        return QLabel::event(event);
    // The tip was made with the value; Qt's own would look for rich text in it first.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTip(), this);
    return true;
}

void TValueLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        setSelection(0, static_cast<int>(text().size()));
}

void TValueLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void TValueLabel::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
        QGuiApplication::clipboard()->setText(selectedValue());
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TValueLabel::contextMenuEvent(QContextMenuEvent* event) {
    // The label's own menu would copy the shown text, "…" and all. Its entries keep the names
    // that Qt's translations give them.
    QMenu menu(this);
    QAction* copy =
        menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                       [this] { QGuiApplication::clipboard()->setText(selectedValue()); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(hasSelectedText());
    QAction* all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"),
                                  [this] { setSelection(0, static_cast<int>(text().size())); });
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}
