#include "Hlavni.h"
#include "texts.h"

#include "application.h"
#include "elapsed.h"
#include "messagebox.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <sys/stat.h>

#include <clocale>
#include <functional>
#include <new>

namespace {

// Answers the window's dialogs without showing any: files come from a queue, boxes are
// recorded, and onInformation runs while the summary box would be open.
class FakeDialogs : public Dialogs {
  public:
    QStringList files;
    QStringList warnings;
    QStringList informations;
    std::function<void()> onInformation;

    QString openFileName(QWidget*) override {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    void warning(QWidget*, const QString& text) override { warnings << text; }
    void information(QWidget*, const QString& text) override {
        informations << text;
        if (onInformation)
            onInformation();
    }
};

const QString example = QStringLiteral(EXAMPLES "/priklad.txt");
const QString exampleSummary = QStringLiteral("Hotovo\rPředměty: 1,2,\rCena: 70");
// A negative weight leaves only the full enumeration, which runs for hours on 40 items.
const QString longSearch = QStringLiteral(TESTDATA "/long-search.txt");

// A number text written with "." in the user's locale (the one the test runs under).
QString local(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

} // namespace

class TstHlavni : public QObject {
    Q_OBJECT

  private:
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TShow> show;

    QAction* action(const char* name) { return show->findChild<QAction*>(QLatin1String(name)); }
    QLabel* panel(int i) { return show->findChild<QLabel*>(QStringLiteral("panel%1").arg(i)); }
    QImage chart() {
        return show->findChild<QLabel*>(QStringLiteral("Obsazeni"))->pixmap().toImage();
    }
    QString states() {
        QString s;
        for (const char* name : {"Open", "Start", "Stop"})
            s += action(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // Opens path through the dialog and waits until its load has ended (or was abandoned).
    void open(const QString& path) {
        dialogs->files << path;
        show->OpenClick();
        waitForLoad();
    }
    // Waits until the load has ended, woken by its end rather than by polling.
    void waitForLoad() {
        QTimer tick; // wakes the wait now and then, should the load never end
        tick.start(20);
        QDeadlineTimer deadline(20000);
        while (show && show->loading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(!show || !show->loading());
    }
    static QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Drags urls onto the window and drops them there; whether the window took the drop.
    bool drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(159, 200);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(show.get(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(show.get(), &dropped);
        if (enter.isAccepted() != dropped.isAccepted())
            qFatal("the drag was taken, the drop not, or the other way round");
        return dropped.isAccepted();
    }
    // The chart's tooltip at row y of the image, or empty when none is shown.
    QString tipAt(int y) {
        auto* image = show->findChild<QLabel*>(QStringLiteral("Obsazeni"));
        const QPoint at(159, y);
        QHelpEvent help(QEvent::ToolTip, at, image->mapToGlobal(at));
        QCoreApplication::sendEvent(image, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // Starts a search and waits until its summary box has been answered.
    void runSearch() {
        const auto before = dialogs->informations.size();
        show->StartClick();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs->informations.size(), before + 1, 20000);
        QTRY_COMPARE(states(), QStringLiteral("110"));
    }

    // Writes a problem file into the test's folder and loads it.
    void openProblem(const QByteArray& contents) {
        QFile file(m_folder.filePath(QStringLiteral("problem.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        open(file.fileName());
        QVERIFY(dialogs->warnings.isEmpty());
    }

    QTemporaryDir m_folder;

  private slots:
    void initTestCase() {
        // The window runs under the C library's locale of the environment, as QApplication
        // set it: a comma locale that is not installed would leave C and hide the faults.
        const QByteArray wanted = qgetenv("LC_ALL");
        if (!wanted.isEmpty())
            QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), wanted);
        qInfo("C library locale %s, decimal separator %s", std::setlocale(LC_NUMERIC, nullptr),
              qPrintable(QLocale::system().decimalPoint()));
        setUpApplication(*qApp);
    }
    void init() {
        QLocale::setDefault(QLocale::system());
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        show = std::make_unique<TShow>(std::move(fake));
        show->show();
        QVERIFY(QTest::qWaitForWindowExposed(show.get()));
    }
    void cleanup() { show.reset(); }

    void layoutAndInitialState() {
        QCOMPARE(show->windowTitle(), QStringLiteral("sackfill"));
        QCOMPARE(show->minimumSize(), show->maximumSize());
        QVERIFY(!(show->windowFlags() & Qt::WindowMaximizeButtonHint));
        auto* image = show->findChild<QLabel*>(QStringLiteral("Obsazeni"));
        QCOMPARE(image->size(), QSize(318, 415));
        QVERIFY(image->pixmap().isNull());
        QCOMPARE(show->statusBar()->height(), 19);
        QCOMPARE(show->width(), 318);

        const int widths[] = {50, 33, 70, 55, 20, 26, 50};
        const char* texts[] = {"", "Cena:", "", "Předmětů:", "", "Čas:", ""};
        int x = panel(0)->mapTo(show.get(), QPoint(0, 0)).x();
        QCOMPARE(x, 0);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(panel(i)->width(), widths[i]);
            QCOMPARE(panel(i)->text(), QString::fromUtf8(texts[i]));
            QCOMPARE(panel(i)->mapTo(show.get(), QPoint(0, 0)).x(), x);
            QCOMPARE(panel(i)->frameShadow() == QFrame::Sunken, texts[i][0] == 0);
            // Every label fits its panel in the window's font.
            QVERIFY(panel(i)->fontMetrics().horizontalAdvance(panel(i)->text()) <=
                    panel(i)->contentsRect().width() - panel(i)->indent());
            x += widths[i];
        }
        QVERIFY(panel(6)->fontMetrics().horizontalAdvance(QStringLiteral("00:00:03")) <=
                panel(6)->contentsRect().width() - panel(6)->indent());

        QCOMPARE(action("Open")->text(), QStringLiteral("Otevřít"));
        QCOMPARE(action("Open")->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(action("Save")->text(), QStringLiteral("Uložit obrázek"));
        QCOMPARE(action("Save")->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(action("Konec1")->text(), QStringLiteral("Konec"));
        QCOMPARE(action("Konec1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
        QCOMPARE(action("Start")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(action("Stop")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(states(), QStringLiteral("110"));
    }

    void loadAndCancel() {
        open(example);
        QVERIFY(dialogs->warnings.isEmpty());
        QCOMPARE(show->problem().Items->size(), std::size_t{3});
        QCOMPARE(show->problem().Capacity, 10.5);
        QCOMPARE(states(), QStringLiteral("110"));

        show->OpenClick(); // cancelled
        QCOMPARE(show->problem().Items->size(), std::size_t{3});
        QVERIFY(dialogs->warnings.isEmpty());
    }

    void failedLoadKeepsEverything() {
        open(example);
        runSearch();
        const QImage chartBefore = chart();
        const QString priceBefore = panel(2)->text();
        const auto itemsBefore = show->problem().Items;

        QTemporaryDir dir;
        const QString bad = writeFile(dir, "bad.txt", "2 10 1 1 0 5");
        const QString overflow = writeFile(dir, "overflow.txt", "2 2  1 1e308  1 1e308");
        // Holes up to 10 GB after a valid problem: refused by its size, before it is read.
        const QString huge = writeFile(dir, "huge.txt", "3 10.5 5 10 4 40 6 30");
        QVERIFY(QFile::resize(huge, qint64{10} << 30));
        QStringList paths{bad,
                          dir.filePath(QStringLiteral("missing.txt")),
                          overflow,
                          huge,
                          QStringLiteral(TESTDATA), // a folder
                          QStringLiteral("/dev/zero")};
        if (QFile::exists(QStringLiteral("/proc/self/mem")))
            paths << QStringLiteral("/proc/self/mem"); // a read error after opening
        for (const QString& path : paths) {
            const auto warned = dialogs->warnings.size();
            open(path);
            QVERIFY2(dialogs->warnings.size() == warned + 1, qPrintable(path));
            QCOMPARE(dialogs->warnings.constLast(),
                     QStringLiteral("Chyba ve vstupním souboru, zadání nenačteno"));
            QCOMPARE(show->problem().Items, itemsBefore);
            QCOMPARE(show->problem().Capacity, 10.5);
            QCOMPARE(show->problem().MinRatio, 2.0);
            QCOMPARE(show->problem().MaxRatio, 10.0);
            QCOMPARE(panel(2)->text(), priceBefore);
            QCOMPARE(chart(), chartBefore);
            QCOMPARE(states(), QStringLiteral("110"));
        }
    }

    void loadOfAnEmptyFifoCanBeAbandoned_data() {
        QTest::addColumn<QString>("by");
        QTest::newRow("another load") << QStringLiteral("load");
        QTest::newRow("Start") << QStringLiteral("start");
        QTest::newRow("Alt+X") << QStringLiteral("quit");
    }

    // A FIFO that nobody writes to keeps its load waiting: the window goes on handling events,
    // and another load, Start or Alt+X abandons the wait, which then changes nothing.
    void loadOfAnEmptyFifoCanBeAbandoned() {
        QFETCH(QString, by);
        open(example);
        show->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(show.get()));
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        bool handled = false;
        QTimer::singleShot(0, show.get(), [&] {
            handled = true;
            if (by == QLatin1String("load"))
                open(QStringLiteral(EXAMPLES "/dvacetdva.txt"));
            else if (by == QLatin1String("start"))
                show->StartClick();
            else
                QTest::keyClick(show.get(), Qt::Key_X, Qt::AltModifier);
        });
        open(fifo);
        QVERIFY(handled);
        QVERIFY(dialogs->warnings.isEmpty());
        if (by == QLatin1String("load")) {
            QCOMPARE(show->problem().Items->size(), std::size_t{22});
            QCOMPARE(states(), QStringLiteral("110"));
        } else if (by == QLatin1String("start")) {
            // The search ran on the problem loaded before.
            QTRY_COMPARE(dialogs->informations.size(), 1);
            QCOMPARE(dialogs->informations.constFirst(), exampleSummary);
            QTRY_COMPARE(states(), QStringLiteral("110"));
            QCOMPARE(show->problem().Items->size(), std::size_t{3});
        } else {
            QVERIFY(!show->isVisible());
            QCOMPARE(show->problem().Items->size(), std::size_t{3});
        }
    }

    void fifoLoadsAsItsWriterWrites() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The writer begins once the window waits for the file.
        QTimer::singleShot(0, show.get(), [&] {
            QFile writer(fifo);
            QVERIFY(writer.open(QIODevice::WriteOnly));
            writer.write("3 10.5 5 10 4 40 6 30");
        });
        open(fifo);
        QVERIFY(dialogs->warnings.isEmpty());
        QCOMPARE(show->problem().Items->size(), std::size_t{3});
        runSearch();
        QCOMPARE(dialogs->informations.constLast(), exampleSummary);
    }

    void dropOfAFileLoadsIt() {
        QVERIFY(show->acceptDrops());
        QVERIFY(drop({QUrl::fromLocalFile(example)}));
        QTRY_COMPARE(show->problem().Items->size(), std::size_t{3});
        QVERIFY(dialogs->warnings.isEmpty());
        runSearch();
        QCOMPARE(dialogs->informations.constLast(), exampleSummary);

        // A file that fails to load: the warning, and the problem of before.
        QTemporaryDir dir;
        const auto itemsBefore = show->problem().Items;
        QVERIFY(drop({QUrl::fromLocalFile(writeFile(dir, "bad.txt", "3 10 1 1 2 2"))}));
        QTRY_COMPARE(dialogs->warnings.size(), 1);
        QCOMPARE(dialogs->warnings.constFirst(),
                 QStringLiteral("Chyba ve vstupním souboru, zadání nenačteno"));
        QCOMPARE(show->problem().Items, itemsBefore);
        QCOMPARE(states(), QStringLiteral("110"));
    }

    void dropsThatAreRefused_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("searching");
        const QUrl file = QUrl::fromLocalFile(QStringLiteral(EXAMPLES "/dvacetdva.txt"));
        QTest::newRow("during a search") << QList<QUrl>{file} << true;
        QTest::newRow("two files") << QList<QUrl>{file, QUrl::fromLocalFile(example)} << false;
        QTest::newRow("not a local file")
            << QList<QUrl>{QUrl(QStringLiteral("https://example.org/priklad.txt"))} << false;
        QTest::newRow("no file") << QList<QUrl>{} << false;
    }

    void dropsThatAreRefused() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, searching);
        open(searching ? longSearch : example);
        const auto itemsBefore = show->problem().Items;
        if (searching)
            show->StartClick();
        QVERIFY(!drop(urls));
        QCoreApplication::processEvents();
        QCOMPARE(show->problem().Items, itemsBefore);
        QVERIFY(dialogs->warnings.isEmpty());
        if (searching) {
            QCOMPARE(states(), QStringLiteral("001"));
            show->stopit();
            QTRY_COMPARE(states(), QStringLiteral("110"));
            QCOMPARE(show->problem().Items, itemsBefore);
        }
    }

    void chartTooltips_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("free");
        QTest::newRow(".") << QLocale::c() << QStringLiteral("Volná kapacita: 0.5");
        QTest::newRow(",") << QLocale(QLocale::Czech, QLocale::CzechRepublic)
                           << QStringLiteral("Volná kapacita: 0,5");
    }

    // Item 1 of the example fills rows 257 to 414, item 2 rows 20 to 256; above is free.
    void chartTooltips() {
        QFETCH(QLocale, locale);
        QFETCH(QString, free);
        QLocale::setDefault(locale);
        open(example);
        tipAt(336);
        QTRY_VERIFY(!QToolTip::isVisible()); // no chart yet
        runSearch();
        const QImage before = chart();
        QCOMPARE(tipAt(336), QStringLiteral("Předmět 1\nHmotnost: 4\nCena: 40\n"
                                            "Cena za jednotku hmotnosti: 10"));
        QCOMPARE(tipAt(100), QStringLiteral("Předmět 2\nHmotnost: 6\nCena: 30\n"
                                            "Cena za jednotku hmotnosti: 5"));
        QCOMPARE(tipAt(10), free);
        QCOMPARE(chart(), before);
        QToolTip::hideText();
    }

    void searchShowsResult() {
        open(example);
        QString during;
        dialogs->onInformation = [&] {
            during = states() + panel(0)->text() + QLatin1Char('|') + panel(2)->text() +
                     QLatin1Char('|') + panel(4)->text() + QLatin1Char('|') + panel(6)->text();
        };
        show->StartClick();
        QCOMPARE(states(), QStringLiteral("001"));
        QCOMPARE(panel(0)->text(), QStringLiteral("Počítám"));
        QTRY_COMPARE(dialogs->informations.size(), 1);
        QCOMPARE(during, QStringLiteral("010Hotovo|%1|2|%2")
                             .arg(local("70.000"), elapsedText(0, QLocale::system())));
        QCOMPARE(dialogs->informations.constFirst(),
                 QStringLiteral("Hotovo\rPředměty: 1,2,\rCena: 70"));
        QTRY_COMPARE(states(), QStringLiteral("110"));

        // Item 1 (largest ratio) sits at the bottom, 158 rows tall; item 2 above it, 237 rows.
        const QImage image = chart();
        QCOMPARE(image.size(), QSize(318, 415));
        QCOMPARE(QColor(image.pixel(10, 400)), QColor(255, 80, 80));
        QCOMPARE(QColor(image.pixel(10, 260)), QColor(255, 80, 80));
        QCOMPARE(QColor(image.pixel(10, 254)), QColor(211, 255, 80));
        QCOMPARE(QColor(image.pixel(10, 22)), QColor(211, 255, 80));
        QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::black));
        QCOMPARE(QColor(image.pixel(317, 5)), QColor(Qt::black));
        QCOMPARE(QColor(image.pixel(10, 257)), QColor(Qt::blue));
    }

    void decimalSeparatorFollowsTheLocale() {
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        open(QStringLiteral(EXAMPLES "/realny.txt"));
        runSearch();
        QCOMPARE(panel(2)->text(), QStringLiteral("291,255"));
        QCOMPARE(dialogs->informations.constLast(),
                 QStringLiteral("Hotovo\rPředměty: 0,2,3,5,6,7,8,9,10,\rCena: 291,255"));
    }

    // Panel 2 and the summary's price in the locale's separator, whatever the C library's
    // locale: one item of weight 1 with the price under test, or the example.
    void pricesFollowTheLocale_data() {
        QTest::addColumn<QByteArray>("problem");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("summary");
        const auto row = [](const char* name, const char* problem, const char* price,
                            const char* items, const char* summary) {
            QTest::newRow(name) << QByteArray(problem) << local(price)
                                << QStringLiteral("Hotovo\rPředměty: %1\rCena: %2")
                                       .arg(QLatin1String(items), local(summary));
        };
        row("example", "3 10.5 5 10 4 40 6 30", "70.000", "1,2,", "70");
        row("1234.5678", "1 10 1 1234.5678", "1234.570", "0,", "1234.5678");
        row("0.5", "1 10 1 0.5", "0.500", "0,", "0.5");
        row("12.25", "2 10 1 12 1 0.25", "12.250", "0,1,", "12.25");
        row("1234567.8", "1 10 1 1234567.8", "1.23457E6", "0,", "1234567.8");
        row("2.5E-7", "1 10 1 2.5E-7", "0.000", "0,", "2.5E-7");
        row("1.25e20", "1 10 1 1.25e20", "1.25E20", "0,", "1.25E20");
    }
    void pricesFollowTheLocale() {
        QFETCH(QByteArray, problem);
        QFETCH(QString, price);
        QFETCH(QString, summary);
        openProblem(problem);
        runSearch();
        QCOMPARE(panel(2)->text(), price);
        QCOMPARE(dialogs->informations.constLast(), summary);
        // The price fits its panel.
        QVERIFY(panel(2)->fontMetrics().horizontalAdvance(price) <=
                panel(2)->contentsRect().width() - panel(2)->indent());
    }

    // The summary of 1000 chosen items in the real box: the list wraps after its commas
    // within the box, the rest scrolls, the box fits the screen, and a copy is the text.
    void summaryBoxShowsALongList() {
        // Item 0 worth a half more, so that the price has the locale's separator too.
        QByteArray problem = "1000 1000 1 1.5";
        for (int i = 1; i < 1000; ++i)
            problem += " 1 " + QByteArray::number(i % 7 + 1);
        openProblem(problem);
        runSearch();
        const QString text = dialogs->informations.constLast();
        QString list = QStringLiteral("Předměty: ");
        for (int i = 0; i < 1000; ++i)
            list += QString::number(i) + QLatin1Char(',');
        QCOMPARE(text.section(QLatin1Char('\r'), 1, 1), list);
        QCOMPARE(text.section(QLatin1Char('\r'), 2), local("Cena: 3997.5"));

        TMessageBox box(QStyle::SP_MessageBoxInformation, QStringLiteral("Information"), text,
                        show.get());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.windowTitle(), QStringLiteral("Information"));
        QVERIFY(box.screen()->availableGeometry().contains(box.frameGeometry()));

        QTextEdit* view = box.textView();
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        const QTextDocument* document = view->document();
        // Everything below the visible part can be scrolled to.
        QVERIFY(view->verticalScrollBar()->maximum() + view->viewport()->height() >=
                qCeil(document->size().height()));
        QVERIFY(view->verticalScrollBar()->maximum() > 0);

        const QTextBlock block = document->findBlockByNumber(1);
        const QString shown = block.text();
        QCOMPARE(QString(shown).remove(QChar(0x200B)), list);
        QTextLayout* layout = block.layout();
        QVERIFY(layout->lineCount() > 1);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QVERIFY(line.naturalTextWidth() <= view->viewport()->width());
            const QString part =
                shown.mid(line.textStart(), line.textLength()).remove(QChar(0x200B));
            // Each line holds whole numbers, "Předměty:" is not alone on the first.
            QVERIFY2(part.endsWith(QLatin1Char(',')), qPrintable(part));
            if (i == 0)
                QVERIFY(part.startsWith(QStringLiteral("Předměty: 0,1,")));
        }

        view->selectAll();
        view->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);

        // A short summary keeps its three lines as they are, with nothing to scroll.
        const QString example = local("Hotovo\rPředměty: 1,2,\rCena: 1234.5678");
        TMessageBox small(QStyle::SP_MessageBoxInformation, QStringLiteral("Information"), example,
                          show.get());
        small.show();
        QVERIFY(QTest::qWaitForWindowExposed(&small));
        QCOMPARE(small.textView()->document()->lineCount(), 3);
        QCOMPARE(small.textView()->verticalScrollBar()->maximum(), 0);
        small.textView()->selectAll();
        small.textView()->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), example);
    }

    // Menus, boxes and the file dialog use the window's font; Qt's own texts speak the
    // user's language.
    void oneFontAndQtsTranslations() {
        const QFont font = windowFont();
        QCOMPARE(show->font(), font);
        for (QMenu* menu : show->menuBar()->findChildren<QMenu*>())
            QCOMPARE(menu->font(), font);
        TMessageBox box(QStyle::SP_MessageBoxWarning, QStringLiteral("Warning"),
                        QStringLiteral("x"), show.get());
        QCOMPARE(box.font(), font);
        QCOMPARE(box.textView()->font(), font);
        QFileDialog dialog(show.get());
        QCOMPARE(dialog.font(), font);

        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        if (QLocale::system().language() == QLocale::Czech)
            QCOMPARE(lookIn, QStringLiteral("Hledat v:"));
        else if (QLocale::system().language() == QLocale::C)
            QCOMPARE(lookIn, QStringLiteral("Look in:"));
    }

    void stopDuringALongSearch() {
        open(longSearch);
        show->StartClick();
        QTest::qWait(100);
        QCOMPARE(panel(0)->text(), QStringLiteral("Počítám"));
        show->stopit();
        QCOMPARE(states(), QStringLiteral("000"));
        QTRY_COMPARE(dialogs->informations.size(), 1);
        QCOMPARE(panel(0)->text(), QStringLiteral("Hotovo"));
        QTRY_COMPARE(states(), QStringLiteral("110"));
        QVERIFY(
            dialogs->informations.constFirst().startsWith(QStringLiteral("Hotovo\rPředměty: ")));
    }

    // A 1000-item subset-sum problem with three decimals whose weights, in thousandths, are
    // multiples of 3 but for one that leaves 1 over, while the capacity leaves 2: no selection
    // fills it, no common divisor shows that, and the search stays busy for minutes. The
    // window must keep handling events, and Stop must end it at once.
    void stopDuringTheHardestSearch() {
        open(QStringLiteral(TESTDATA "/hard-real.txt"));
        QElapsedTimer stopped;
        qint64 stopLatency = -1;
        dialogs->onInformation = [&] { stopLatency = stopped.elapsed(); };
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        show->StartClick();
        QTest::qWait(300);
        ticker.stop();
        QCOMPARE(panel(0)->text(), QStringLiteral("Počítám"));
        stopped.start();
        show->stopit();
        QTRY_COMPARE(dialogs->informations.size(), 1);
        QTRY_COMPARE(states(), QStringLiteral("110"));
        qInfo("event loop ticks in 300 ms of search: %d (of 30); stop to result: %lld ms", ticks,
              static_cast<long long>(stopLatency));
        // Generous bounds, for loaded machines and sanitizer builds: the window kept handling
        // events during the search, and the stop ended it within moments.
        QVERIFY(ticks >= 5);
        QVERIFY(stopLatency >= 0);
        QVERIFY(stopLatency < 2000);
    }

    void secondStartReplacesTheResult() {
        open(example);
        runSearch();
        const QImage first = chart();
        open(QStringLiteral(EXAMPLES "/dvacetdva.txt"));
        runSearch();
        QCOMPARE(panel(2)->text(), local("1111.000"));
        QCOMPARE(panel(4)->text(), QStringLiteral("14"));
        QVERIFY(chart() != first);
    }

    // A search that throws (out of memory, say) shows the warning instead of a result, leaves
    // the chart and the problem as they were, and the next search runs as usual.
    void failedSearchShowsTheWarning() {
        open(example);
        runSearch();
        const QImage before = chart();
        show->setSolver([](const Problem&, const std::atomic<bool>&) -> SearchResult {
            throw std::bad_alloc();
        });
        show->StartClick();
        QTRY_COMPARE(dialogs->warnings.size(), 1);
        QCOMPARE(dialogs->warnings.last(), QString::fromUtf8(searchFailedText));
        QTRY_COMPARE(states(), QStringLiteral("110"));
        QCOMPARE(dialogs->informations.size(), 1);
        QCOMPARE(chart(), before);
        QCOMPARE(show->problem().Items->size(), std::size_t{3});

        show->setSolver(&Solve);
        runSearch();
        QCOMPARE(dialogs->informations.last(), QStringLiteral("Hotovo\rPředměty: 1,2,\rCena: 70"));
    }

    void startWithNothingLoaded() {
        runSearch();
        QCOMPARE(dialogs->informations.constFirst(), QStringLiteral("Hotovo\rPředměty: \rCena: 0"));
        QCOMPARE(panel(4)->text(), QStringLiteral("0"));
        QCOMPARE(QColor(chart().pixel(10, 400)), QColor(Qt::white));
    }

    void shortcuts() {
        show->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(show.get()));
        QTest::keyClick(show.get(), Qt::Key_F2);
        QVERIFY(dialogs->warnings.isEmpty());
        QVERIFY(dialogs->informations.isEmpty());

        open(longSearch);
        QTest::keyClick(show.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(states(), QStringLiteral("001"));
        dialogs->files << example;
        QTest::keyClick(show.get(), Qt::Key_F3); // disabled: no dialog, no load
        QCOMPARE(dialogs->files.size(), 1);
        QTest::keyClick(show.get(), Qt::Key_E, Qt::ControlModifier);
        QTRY_COMPARE(dialogs->informations.size(), 1);
        QTRY_COMPARE(states(), QStringLiteral("110"));
    }

    void alternatingGoodAndBadLoads() {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.txt"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("3 10 1 1 2 2"); // fewer pairs than the count
        file.close();
        const QString good[] = {example, QStringLiteral(EXAMPLES "/dvacetdva.txt")};
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i) {
            const bool loadGood = i % 2 == 0;
            const std::size_t expected = (i / 2) % 2 == 0 ? 3 : 22;
            show->loadFile(loadGood ? good[(i / 2) % 2] : bad);
            waitForLoad();
            QCOMPARE(show->problem().Items->size(), expected);
        }
        qInfo("1000 loads in %lld ms", static_cast<long long>(timer.elapsed()));
        QCOMPARE(dialogs->warnings.size(), 500);
    }

    void closeDuringASearch() {
        open(longSearch);
        show->StartClick();
        QTest::qWait(50);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(show->close());
        QVERIFY(timer.elapsed() < 5000);
        QTest::qWait(50);
        QVERIFY(dialogs->informations.isEmpty());
    }

    // A window destroyed while it waits for a FIFO that nobody writes to ends the load first.
    void destroyedDuringALoad() {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        show->loadFile(fifo);
        QVERIFY(show->loading());
        QTest::qWait(100);
        QVERIFY(show->loading());
        show.reset();
        dialogs = nullptr;
    }

    void destroyedDuringASearch() {
        // Qt names a QThread's system thread after its class.
        const auto workers = [] {
            int count = 0;
            const QDir tasks(QStringLiteral("/proc/self/task"));
            for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
                if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "TRekurze")
                    ++count;
            }
            return count;
        };
        open(longSearch);
        show->StartClick();
        QTRY_COMPARE(workers(), 1);
        // Destroying a running QThread aborts the process, and a hand-off reaching the dead
        // window would crash it: the window must stop the worker and wait for it to end.
        show.reset();
        dialogs = nullptr;
        QTRY_COMPARE(workers(), 0);
    }
};

QTEST_MAIN(TstHlavni)
#include "hlavni_test.moc"
