#include "messagebox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Qt breaks lines as Unicode says, and Unicode keeps "1,2,3" together as one number; a zero
// width space after each comma lets a long list wrap there.
constexpr QChar breakAfterComma(0x200B);

// The text with each of its line ends (CR, LF or CR LF) as the platform writes them.
QString withPlatformLineEnds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
#ifdef Q_OS_WIN
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
#endif
    return text;
}

// Read-only text whose copies leave out the inserted break marks and keep the line ends of the
// original text (the document holds paragraph separators instead).
class TMessageText : public QTextEdit {
  public:
    TMessageText(const QString& text, QWidget* parent) : QTextEdit(parent), m_text(text) {
        QString shown;
        shown.reserve(text.size() + text.count(QLatin1Char(',')));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            shown += c == QLatin1Char('\r') ? QLatin1Char('\n') : c;
            if (c == QLatin1Char(',') && i + 1 < text.size() && text[i + 1] != QLatin1Char('\r') &&
                text[i + 1] != QLatin1Char('\n'))
                shown += breakAfterComma;
        }
        setPlainText(shown);
    }

  protected:
    QMimeData* createMimeDataFromSelection() const override {
        const QString raw = document()->toRawText();
        // Each character of the original is one character of the document, after the break
        // marks before it.
        const auto original = [&](int position) {
            return position - raw.left(position).count(breakAfterComma);
        };
        const int start = original(textCursor().selectionStart());
        const int end = original(textCursor().selectionEnd());
        auto* data = new QMimeData;
        data->setText(withPlatformLineEnds(m_text.mid(start, end - start)));
        return data;
    }

  private:
    QString m_text;
};

} // namespace

TMessageBox::TMessageBox(QStyle::StandardPixmap icon, const QString& title, const QString& text,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(title);
    setModal(true);

    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("icon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(iconSize));

    m_view = new TMessageText(text, this);
    m_view->setObjectName(QStringLiteral("text"));
    m_view->setReadOnly(true);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->document()->setDocumentMargin(0);
    // Drawn like a label on the box's background.
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    m_view->setPalette(palette);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(iconLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(m_view, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The text as wide as its longest line, at most half the screen; then as tall as it needs,
    // at most what leaves room for the rest of the box and a title bar on the screen.
    const QScreen* screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    int longestLine = 0;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]"))))
        longestLine = std::max(longestLine, m_view->fontMetrics().horizontalAdvance(line) + 1);
    const int textWidth = std::min(longestLine, available.width() / 2);
    // Measured on a copy of the document: the view lays out its own at the width it has now,
    // which is not yet the one it gets.
    const std::unique_ptr<QTextDocument> measured(m_view->document()->clone());
    measured->setDefaultFont(m_view->font());
    measured->setDefaultTextOption(m_view->document()->defaultTextOption());
    measured->setDocumentMargin(0);
    measured->setTextWidth(textWidth);
    const int textHeight = static_cast<int>(std::ceil(measured->size().height()));
    m_view->setFixedSize(textWidth, textHeight);
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int excess = sizeHint().height() - (available.height() - 2 * titleBar);
    if (excess > 0) {
        // The scroll bar takes its width beside the text, which keeps its line breaks.
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_view->setFixedSize(textWidth + m_view->verticalScrollBar()->sizeHint().width(),
                             textHeight - excess);
    } else {
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    buttons->button(QDialogButtonBox::Ok)->setFocus();
}
