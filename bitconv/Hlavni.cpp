#include "Hlavni.h"

#include "gray.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(at);
    l->adjustSize();
    return l;
}

} // namespace

TMain::TMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("bitconv"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(386, 114);

    l1 = label(this, "l1", QStringLiteral("Grayův:"), {8, 24});
    gray = new QLineEdit(this);
    gray->setObjectName(QStringLiteral("gray"));
    gray->setGeometry(48, 16, 217, 21);
    count = new QPushButton(QStringLiteral("Spočti"), this);
    count->setObjectName(QStringLiteral("count"));
    count->setGeometry(296, 8, 81, 33);
    Label1 = label(this, "Label1", QStringLiteral("Binární:"), {8, 60});
    binarni = label(this, "binarni", QString(), {56, 60});
    Label2 = label(this, "Label2", QStringLiteral("Pořadí:"), {240, 60});
    poradi = label(this, "poradi", QString(), {288, 60});

    setTabOrder(gray, count);
    gray->setFocus();
    connect(count, &QPushButton::clicked, this, &TMain::countClick);
    // Enter in the edit converts too, as in any one-button form.
    connect(gray, &QLineEdit::returnPressed, this, &TMain::countClick);
}

void TMain::countClick() {
    if (gray->text().isEmpty())
        return;
    const GrayConversion result = grayToBinary(gray->text().toStdU32String());
    binarni->setText(QString::fromLatin1(result.binary));
    binarni->adjustSize();
    poradi->setText(QString::fromLatin1(result.order));
    poradi->adjustSize();
}
