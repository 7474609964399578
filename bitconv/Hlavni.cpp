#include "Hlavni.h"

#include "application.h"
#include "gray.h"
#include "valuelabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(at);
    l->adjustSize();
    return l;
}

// A result label at its place, as wide as the room up to the next text or the window's edge.
TValueLabel* valueLabel(QWidget* parent, const char* name, QPoint at, int right) {
    auto* l = new TValueLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at.x(), at.y(), right - at.x(), l->fontMetrics().height());
    return l;
}

} // namespace

TMain::TMain(Warning warning, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_warning(std::move(warning)) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("bitconv"));
    setFont(windowFont());
    setFixedSize(386, 114);

    l1 = label(this, "l1", QStringLiteral("Grayův:"), {8, 24});
    gray = new QLineEdit(this);
    gray->setObjectName(QStringLiteral("gray"));
    gray->setGeometry(48, 16, 217, 21);
    // The edit cuts off silently what goes past its maximum: one character more than is
    // converted shows that the word was longer.
    gray->setMaxLength(maxWordLength + 1);
    count = new QPushButton(QStringLiteral("Spočti"), this);
    count->setObjectName(QStringLiteral("count"));
    count->setGeometry(296, 8, 81, 33);
    Label1 = label(this, "Label1", QStringLiteral("Binární:"), {8, 60});
    constexpr int gap = 8;
    Label2 = label(this, "Label2", QStringLiteral("Pořadí:"), {240, 60});
    binarni = valueLabel(this, "binarni", {56, 60}, Label2->x() - gap);
    poradi = valueLabel(this, "poradi", {288, 60}, width() - gap);

    // The results follow, to be selected and copied from the keyboard.
    setTabOrder(gray, count);
    setTabOrder(count, binarni);
    setTabOrder(binarni, poradi);
    gray->setFocus();
    connect(count, &QPushButton::clicked, this, &TMain::countClick);
    // Enter in the edit converts too, as in any one-button form.
    connect(gray, &QLineEdit::returnPressed, this, &TMain::countClick);
}

void TMain::countClick() {
    const QString word = gray->text();
    if (word.isEmpty())
        return;
    if (word.size() > maxWordLength) {
        binarni->setValue(QString());
        poradi->setValue(QString());
        m_warning(this, QStringLiteral("Slovo je příliš dlouhé, nejvýše %1 znaků.")
                            .arg(QLocale().toString(maxWordLength)));
        return;
    }
    const GrayConversion result = grayToBinary(word.toStdU32String());
    binarni->setValue(QString::fromLatin1(result.binary));
    poradi->setValue(QString::fromLatin1(result.order));
}

void TMain::showWarning(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, parent);
    box.exec();
}
