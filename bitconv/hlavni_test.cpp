#include "Hlavni.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TstMain : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TMain> window;
    QLineEdit* gray() { return window->findChild<QLineEdit*>(QStringLiteral("gray")); }
    QString text(const char* name) {
        return window->findChild<QLabel*>(QLatin1String(name))->text();
    }

  private slots:
    void init() {
        window = std::make_unique<TMain>();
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
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("poradi"))->pos(), QPoint(288, 60));
        QVERIFY(gray()->hasFocus());
        QCOMPARE(gray()->nextInFocusChain(), count);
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
    }

    void emptyInputKeepsThePreviousResult() {
        QTest::keyClicks(gray(), QStringLiteral("0110"));
        QTest::keyClick(gray(), Qt::Key_Enter);
        gray()->clear();
        QTest::keyClick(gray(), Qt::Key_Return);
        QCOMPARE(text("binarni"), QStringLiteral("0100"));
        QCOMPARE(text("poradi"), QStringLiteral("4"));
    }
};

QTEST_MAIN(TstMain)
#include "hlavni_test.moc"
