#include "valuelabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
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
    setToolTip(m_elided ? m_value : QString());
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
    // A row of digits has no place to wrap, so the tip would run off the screen in one line:
    // it gets rows of as many digits as two thirds of the screen hold (digits are equally
    // wide in most fonts; a pixel to spare for the others).
    const auto* help = static_cast<QHelpEvent*>(event);
    const QFontMetrics metrics(QToolTip::font());
    const int digit = metrics.horizontalAdvance(QStringLiteral("0123456789")) / 10 + 1;
    const auto perRow =
        std::max<qsizetype>(1, screen()->availableGeometry().width() * 2 / 3 / digit);
    QString rows;
    rows.reserve(m_value.size() + m_value.size() / perRow);
    for (qsizetype i = 0; i < m_value.size(); i += perRow) {
        if (i > 0)
            rows += QLatin1Char('\n');
        rows += QStringView(m_value).mid(i, perRow);
    }
    QToolTip::showText(help->globalPos(), rows, this);
    return true;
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
