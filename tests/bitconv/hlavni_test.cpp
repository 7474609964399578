#include "Hlavni.h"

#include "application.h"
#include "gray.h"
#include "valuelabel.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QtTest>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The binary form of a Gray word and its value in decimal, computed apart from the program:
// each bit is the parity of the Gray ones up to it; the value is cut into 32-bit limbs and
// divided by 10^9 again and again.
struct Expected {
    QString binary;
    QString order;
};

Expected convert(const QString& gray) {
    Expected e;
    int ones = 0;
    for (const QChar c : gray) {
        ones += c == QLatin1Char('1');
        e.binary += ones % 2 ? QLatin1Char('1') : QLatin1Char('0');
    }
    std::vector<std::uint32_t> limbs; // most significant first
    const qsizetype lead = e.binary.size() % 32;
    for (qsizetype i = 0; i < e.binary.size();) {
        const qsizetype take = limbs.empty() && lead ? lead : 32;
        limbs.push_back(static_cast<std::uint32_t>(e.binary.mid(i, take).toULongLong(nullptr, 2)));
        i += take;
    }
    std::vector<std::uint32_t> chunks; // groups of nine decimal digits, least significant first
    while (!limbs.empty()) {
        std::uint64_t remainder = 0;
        for (auto& limb : limbs) {
            const std::uint64_t value = remainder << 32 | limb;
            limb = static_cast<std::uint32_t>(value / 1'000'000'000);
            remainder = value % 1'000'000'000;
        }
        chunks.push_back(static_cast<std::uint32_t>(remainder));
        while (!limbs.empty() && limbs.front() == 0)
            limbs.erase(limbs.begin());
    }
    e.order = chunks.empty() ? QStringLiteral("0") : QString::number(chunks.back());
    for (auto it = chunks.rbegin() + (chunks.empty() ? 0 : 1); it != chunks.rend(); ++it)
        e.order += QStringLiteral("%1").arg(*it, 9, 10, QLatin1Char('0'));
    return e;
}

QString randomWord(int length, unsigned seed) {
    std::mt19937 random(seed);
    QString word(length, QLatin1Char('0'));
    for (auto& c : word)
        c = random() % 2 ? QLatin1Char('1') : QLatin1Char('0');
    word[0] = QLatin1Char('1');
    return word;
}

} // namespace

class TstMain : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TMain> window;
    QStringList warnings;
    QLineEdit* gray() { return window->findChild<QLineEdit*>(QStringLiteral("gray")); }
    TValueLabel* result(const char* name) {
        return window->findChild<TValueLabel*>(QLatin1String(name));
    }
    QString text(const char* name) {
        return window->findChild<QLabel*>(QLatin1String(name))->text();
    }
    void count(const QString& word) {
        gray()->setText(word);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("count")), Qt::LeftButton);
    }

  private slots:
    void initTestCase() { setUpApplication(*qApp); }
    void init() {
        warnings.clear();
        window =
            std::make_unique<TMain>([this](QWidget*, const QString& text) { warnings << text; });
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { window.reset(); }

    void layout() {
        QCOMPARE(window->windowTitle(), QStringLiteral("bitconv"));
        QCOMPARE(window->size(), QSize(386, 114));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(gray()->geometry(), QRect(48, 16, 217, 21));
        auto* count = window->findChild<QPushButton*>(QStringLiteral("count"));
        QCOMPARE(count->geometry(), QRect(296, 8, 81, 33));
        QCOMPARE(count->text(), QStringLiteral("Spočti"));
        QCOMPARE(text("l1"), QStringLiteral("Grayův:"));
        QCOMPARE(text("Label1"), QStringLiteral("Binární:"));
        QCOMPARE(text("Label2"), QStringLiteral("Pořadí:"));
        QCOMPARE(result("binarni")->pos(), QPoint(56, 60));
        QCOMPARE(result("poradi")->pos(), QPoint(288, 60));
        // Each result keeps to its room: the binary word ends before "Pořadí:", the order
        // before the window's edge.
        const auto* label2 = window->findChild<QLabel*>(QStringLiteral("Label2"));
        QVERIFY(result("binarni")->geometry().right() < label2->x());
        QVERIFY(result("poradi")->geometry().right() < window->width());
        QVERIFY(gray()->hasFocus());
        QCOMPARE(gray()->nextInFocusChain(), count);
        QCOMPARE(window->font(), windowFont());
    }

    void convertsByClickAndByEnter() {
        QTest::keyClicks(gray(), QStringLiteral("1000"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("count")), Qt::LeftButton);
        QCOMPARE(text("binarni"), QStringLiteral("1111"));
        QCOMPARE(text("poradi"), QStringLiteral("15"));

        gray()->clear();
        QTest::keyClicks(gray(), QStringLiteral("1") + QString(15, QLatin1Char('0')));
        QTest::keyClick(gray(), Qt::Key_Return);
        QCOMPARE(text("binarni"), QString(16, QLatin1Char('1')));
        QCOMPARE(text("poradi"), QStringLiteral("65535"));
        QVERIFY(!result("binarni")->isElided());
        QVERIFY(result("binarni")->toolTip().isEmpty());
    }

    void emptyInputKeepsThePreviousResult() {
        QTest::keyClicks(gray(), QStringLiteral("0110"));
        QTest::keyClick(gray(), Qt::Key_Enter);
        gray()->clear();
        QTest::keyClick(gray(), Qt::Key_Return);
        QCOMPARE(text("binarni"), QStringLiteral("0100"));
        QCOMPARE(text("poradi"), QStringLiteral("4"));
    }

    // Words of 40, 5000 and 100,000 digits and the longest taken: each result whole in its
    // label's value, shown elided within its room; its tooltip holds it whole where it fits on
    // the screen, else its first and last digits and their number.
    void longWords_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("40") << 40;
        QTest::newRow("5000") << 5000;
        QTest::newRow("100000") << 100'000;
        QTest::newRow("longest") << maxWordLength;
    }
    void longWords() {
        QFETCH(int, length);
        QCOMPARE(convert(QStringLiteral("1") + QString(64, QLatin1Char('0'))).order,
                 QStringLiteral("36893488147419103231"));
        const QString word = randomWord(length, static_cast<unsigned>(length));
        const Expected expected = convert(word);
        count(word);
        QVERIFY(warnings.isEmpty());
        QCOMPARE(gray()->text().size(), length);
        for (const auto& [name, value] :
             {std::pair{"binarni", expected.binary}, std::pair{"poradi", expected.order}}) {
            TValueLabel* label = result(name);
            QCOMPARE(label->value(), value);
            const bool fits =
                label->fontMetrics().horizontalAdvance(value) <= label->contentsRect().width();
            QCOMPARE(label->isElided(), !fits);
            QCOMPARE(label->toolTip().isEmpty(), fits);
            if (!fits) {
                QVERIFY(label->text().endsWith(QChar(0x2026)));
                QVERIFY(value.startsWith(label->text().chopped(1)));
            }
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                    label->contentsRect().width());
            if (!fits) {
                // The tip shows the value in rows no wider than the screen.
                QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
                QCoreApplication::sendEvent(label, &help);
                QTRY_VERIFY(QToolTip::isVisible());
                const QString shown = QToolTip::text();
                QCOMPARE(shown, label->toolTip());
                const QStringList rows = shown.split(QLatin1Char('\n'));
                if (rows.constLast().startsWith(QStringLiteral("Číslic: "))) {
                    // The first row's digits, "…", the last row's digits, the count.
                    QCOMPARE(rows.size(), 3);
                    QCOMPARE(rows.constLast(),
                             QStringLiteral("Číslic: ") + QLocale().toString(value.size()));
                    QVERIFY(rows[0].endsWith(QChar(0x2026)));
                    QVERIFY(value.startsWith(rows[0].chopped(1)));
                    QVERIFY(rows[1].startsWith(QChar(0x2026)));
                    QVERIFY(value.endsWith(rows[1].mid(1)));
                    QCOMPARE(rows[0].size(), rows[1].size());
                    QVERIFY(rows[0].size() > 20);
                } else {
                    QCOMPARE(rows.join(QString()), value);
                }
                qInfo("%s: %lld digits, a tip of %lld rows", name,
                      static_cast<long long>(value.size()), static_cast<long long>(rows.size()));
                const QWidget* tip = nullptr;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->inherits("QTipLabel") && w->isVisible())
                        tip = w;
                QVERIFY(tip);
                QVERIFY(tip->width() <= label->screen()->availableGeometry().width());
                QVERIFY(tip->height() <= label->screen()->availableGeometry().height() / 2 +
                                             tip->fontMetrics().lineSpacing() * 2);
                QToolTip::hideText();
            }
        }
        // "Binární:" of 40 digits already needs more than its room.
        QVERIFY(result("binarni")->isElided());
    }

    // Past the limit, whether typed, pasted or set, the user is told and no result is shown.
    void wordPastTheLimit() {
        count(QStringLiteral("1000"));
        for (const int length : {maxWordLength + 1, 3 * maxWordLength}) {
            count(randomWord(length, 7));
            QCOMPARE(gray()->text().size(), maxWordLength + 1);
            QCOMPARE(warnings.size(), 1);
            QVERIFY(warnings.takeFirst().contains(QLocale().toString(maxWordLength)));
            QCOMPARE(result("binarni")->value(), QString());
            QCOMPARE(result("poradi")->value(), QString());
        }
        gray()->setText(randomWord(maxWordLength + 1, 8));
        gray()->end(false);
        QTest::keyClick(gray(), Qt::Key_Backspace);
        QTest::keyClick(gray(), Qt::Key_Return);
        QVERIFY(warnings.isEmpty());
        QCOMPARE(result("binarni")->value().size(), maxWordLength);
    }

    // A selection copies the value it stands for: up to the "…" its own characters, past it
    // the value's whole rest.
    void copyingTheWholeValue() {
        const QString word = randomWord(300, 3);
        const Expected expected = convert(word);
        count(word);
        TValueLabel* binarni = result("binarni");
        QVERIFY(binarni->isElided());
        binarni->setFocus();
        binarni->setSelection(0, static_cast<int>(binarni->text().size()));
        QTest::keyClick(binarni, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected.binary);
        binarni->setSelection(2, 5);
        QTest::keyClick(binarni, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected.binary.mid(2, 5));
    }

    // Tab reaches a result once there is one and selects it all; Ctrl+C copies the value.
    void resultsTakeFocusWithTab() {
        auto* countButton = window->findChild<QPushButton*>(QStringLiteral("count"));
        gray()->setFocus();
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QVERIFY(countButton->hasFocus());
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QVERIFY(gray()->hasFocus()); // no result yet: nothing to copy

        const QString word = randomWord(300, 5);
        const Expected expected = convert(word);
        count(word);
        gray()->setFocus();
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QVERIFY(result("binarni")->hasFocus());
        QVERIFY(result("binarni")->hasSelectedText());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected.binary);
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QVERIFY(result("poradi")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected.order);
        QTest::keyClick(window.get(), Qt::Key_Backtab);
        QVERIFY(result("binarni")->hasFocus());
    }

    // The real warning box, answered once it is up: the windows' font, the type's title and
    // icon, the text, one OK button.
    void warningBoxUsesTheWindowsFont() {
        bool seen = false;
        QTimer::singleShot(0, window.get(), [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->font(), windowFont());
            QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->text(), QStringLiteral("Slovo je příliš dlouhé"));
            QCOMPARE(box->buttons().size(), 1);
            QCOMPARE(box->standardButton(box->buttons().constFirst()), QMessageBox::Ok);
            box->accept();
        });
        TMain::showWarning(window.get(), QStringLiteral("Slovo je příliš dlouhé"));
        QVERIFY(seen);
    }
};

QTEST_MAIN(TstMain)
#include "hlavni_test.moc"
