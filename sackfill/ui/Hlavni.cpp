#include "Hlavni.h"

#include "application.h"
#include "chart.h"
#include "elapsed.h"
#include "reader.h"
#include "rekurze.h"
#include "texts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <optional>

namespace {

constexpr int chartWidth = 318;
constexpr int chartHeight = 415;
constexpr int statusHeight = 19;

struct PanelSpec {
    int width;
    bool sunken;
    const char* text;
};

// The status bar panels: status word, price, item count and time, each after its label.
constexpr std::array<PanelSpec, 7> panelSpecs{{
    {50, true, ""},
    {33, false, "Cena:"},
    {70, true, ""},
    {55, false, "Předmětů:"},
    {20, true, ""},
    {26, false, "Čas:"},
    {50, true, ""},
}};

QColor toColor(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

} // namespace

TShow::TShow(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_dialogs(std::move(dialogs)) {
    setObjectName(QStringLiteral("Show"));
    setWindowTitle(QStringLiteral("sackfill"));
    setFont(windowFont());

    Obsazeni = new QLabel(this);
    Obsazeni->setObjectName(QStringLiteral("Obsazeni"));
    Obsazeni->setFixedSize(chartWidth, chartHeight);
    Obsazeni->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Obsazeni->installEventFilter(this);
    setCentralWidget(Obsazeni);
    setAcceptDrops(true);

    QStatusBar* StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setFixedHeight(statusHeight);
    // The panels sit side by side from the left edge. QStatusBar's own layout puts spacing
    // around its items, so the row of panels is placed by hand; the window never resizes.
    auto* row = new QWidget(StatusBar);
    row->setGeometry(0, 0, chartWidth, statusHeight);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    for (std::size_t i = 0; i < panelSpecs.size(); ++i) {
        auto* panel = new QLabel(QString::fromUtf8(panelSpecs[i].text), row);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        panel->setFixedSize(panelSpecs[i].width, statusHeight);
        panel->setFrameStyle(panelSpecs[i].sunken ? (QFrame::Panel | QFrame::Sunken)
                                                  : QFrame::NoFrame);
        panel->setIndent(2);
        rowLayout->addWidget(panel);
        m_panels[i] = panel;
    }
    rowLayout->addStretch();

    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* Soubor1 = MainMenu1->addMenu(QStringLiteral("&Soubor"));
    Soubor1->setObjectName(QStringLiteral("Soubor1"));
    Open = Soubor1->addAction(QStringLiteral("Otevřít"), QKeySequence(Qt::Key_F3), this,
                              &TShow::OpenClick);
    Save = Soubor1->addAction(QStringLiteral("Uložit obrázek"));
    Save->setShortcut(QKeySequence(Qt::Key_F2));
    Konec1 = Soubor1->addAction(QStringLiteral("Konec"), QKeySequence(Qt::ALT | Qt::Key_X), this,
                                &TShow::StopClick);
    QMenu* Program1 = MainMenu1->addMenu(QStringLiteral("&Program"));
    Program1->setObjectName(QStringLiteral("Program1"));
    Start = Program1->addAction(QStringLiteral("Start"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                                &TShow::StartClick);
    Stop = Program1->addAction(QStringLiteral("Stop"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                               &TShow::stopit);
    Open->setObjectName(QStringLiteral("Open"));
    Save->setObjectName(QStringLiteral("Save"));
    Konec1->setObjectName(QStringLiteral("Konec1"));
    Start->setObjectName(QStringLiteral("Start"));
    Stop->setObjectName(QStringLiteral("Stop"));

    // FormCreate
    Stop->setEnabled(false);

    // The busy cursor, once a load has taken a moment.
    m_slowLoad.setSingleShot(true);
    m_slowLoad.setInterval(200);
    connect(&m_slowLoad, &QTimer::timeout, this, [this] { setCursor(Qt::BusyCursor); });

    move(196, 66);
    setFixedSize(sizeHint());
}

TShow::~TShow() {
    // A running QThread must not be destroyed, and its hand-off must not reach a dead window.
    abandonSearch();
    abandonLoad();
}

void TShow::OpenClick() {
    const QString path = m_dialogs->openFileName(this);
    if (path.isEmpty())
        return;
    loadFile(path);
}

void TShow::loadFile(const QString& path) {
    // Read on a thread of its own, so that a slow file (a FIFO, a device) leaves the window
    // working; loadFinished takes the outcome once the thread has ended.
    abandonLoad();
    auto load = std::make_shared<PendingLoad>();
    m_load = load;
    m_loader.reset(QThread::create([load, file = QFile::encodeName(path).toStdString()] {
        try {
            load->problem = loadProblem(file, load->stop.get_token());
        } catch (...) {
            // No exception may leave the thread; every one is a failed or abandoned load.
        }
    }));
    const std::uint64_t run = ++m_loadRun;
    connect(m_loader.get(), &QThread::finished, this, [this, run] {
        // A load that was abandoned and replaced reports nothing.
        if (run == m_loadRun && m_loader)
            loadFinished();
    });
    m_slowLoad.start();
    m_loader->start();
}

void TShow::loadFinished() {
    m_loader->wait();
    m_loader.reset();
    const std::shared_ptr<PendingLoad> load = std::move(m_load);
    m_slowLoad.stop();
    unsetCursor();
    if (load->problem)
        m_problem = std::move(*load->problem);
    else
        m_dialogs->warning(this, QString::fromUtf8(loadFailedText));
    Start->setEnabled(true);
}

void TShow::abandonLoad() {
    if (!m_loader)
        return;
    // The reader sees the stop within moments, even while it waits for data.
    m_load->stop.request_stop();
    m_loader->wait();
    m_loader.reset();
    m_load.reset();
    m_slowLoad.stop();
    unsetCursor();
}

void TShow::StartClick() {
    // Not while a result is being shown: its worker waits for that, and Start would wait for it.
    if (m_showingResult)
        return;
    abandonLoad();
    Start->setEnabled(false);
    Stop->setEnabled(true);
    Open->setEnabled(false);
    m_panels[0]->setText(QStringLiteral("Počítám"));
    // A worker whose hand-off has returned is at most ending its thread.
    if (m_worker)
        m_worker->wait();
    m_worker =
        std::make_unique<TRekurze>(m_problem, m_solver, this, [this](const SearchOutcome& outcome) {
            if (m_closing)
                return;
            if (outcome.result)
                ShowResult(outcome.problem, *outcome.result);
            else
                ShowFailure();
        });
    // Released once its thread has ended, unless a later search has replaced it. The thread
    // cannot end before this returns: its hand-off waits for the event loop.
    const std::uint64_t run = ++m_workerRun;
    connect(m_worker.get(), &QThread::finished, this, [this, run] {
        if (run == m_workerRun && m_worker) {
            m_worker->wait();
            m_worker.reset();
        }
    });
}

void TShow::stopit() {
    Stop->setEnabled(false);
    if (m_worker)
        m_worker->StopRequested = true;
}

void TShow::StopClick() {
    close();
}

void TShow::ShowResult(const Problem& problem, const SearchResult& result) {
    m_showingResult = true;
    const QLocale locale;
    const std::string decimalPoint = locale.decimalPoint().toStdString();
    m_panels[6]->setText(elapsedText(result.Elapsed, locale));
    Start->setEnabled(true);
    Stop->setEnabled(false);
    m_panels[0]->setText(QStringLiteral("Hotovo"));
    m_panels[2]->setText(QString::fromStdString(priceText(result.BestPrice, decimalPoint)));
    m_panels[4]->setText(QString::fromStdString(itemCountText(result)));
    drawChart(problem, result);
    m_dialogs->information(this, QString::fromStdString(summaryText(result, decimalPoint)));
    Open->setEnabled(true);
    m_showingResult = false;
}

void TShow::ShowFailure() {
    m_showingResult = true;
    Start->setEnabled(true);
    Stop->setEnabled(false);
    m_panels[0]->clear();
    m_dialogs->warning(this, QString::fromUtf8(searchFailedText));
    Open->setEnabled(true);
    m_showingResult = false;
}

void TShow::drawChart(const Problem& problem, const SearchResult& result) {
    QImage image(chartWidth, chartHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(Obsazeni->font());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, chartWidth - 1, chartHeight - 1);

    const QFontMetrics metrics(painter.font());
    m_chartItems = problem.Items;
    m_chartBars = chartBars(problem, result.Selection, problem.Capacity, chartHeight);
    m_chartCapacity = problem.Capacity;
    for (const ChartBar& bar : m_chartBars) {
        const QColor colour = toColor(bar.colour);
        if (bar.bottom > bar.top) {
            painter.setPen(Qt::blue);
            painter.setBrush(colour);
            painter.drawRect(0, bar.top, chartWidth - 1, bar.bottom - bar.top - 1);
        }
        const QString label = QString::number(bar.index);
        const QSize size(metrics.horizontalAdvance(label), metrics.height());
        const LabelPos pos = labelPosition(chartWidth, bar, size.width(), size.height());
        const QRect box(QPoint(pos.x, pos.y), size);
        painter.fillRect(box, colour);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, label);
    }
    painter.end();
    Obsazeni->setPixmap(QPixmap::fromImage(image));
}

void TShow::closeEvent(QCloseEvent* event) {
    if (m_showingResult) {
        // The worker is blocked on this very call; the summary box must be closed first.
        event->ignore();
        return;
    }
    abandonSearch();
    abandonLoad();
    event->accept();
}

QString TShow::droppedFile(const QMimeData* data) const {
    if (!Open->isEnabled() || !data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return {};
    return urls.constFirst().toLocalFile();
}

void TShow::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TShow::dragMoveEvent(QDragMoveEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TShow::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Loaded once the drop has returned, so that the program the file came from is not kept
    // waiting for the load and its warning box; by then a search may have begun.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            if (Open->isEnabled())
                loadFile(path);
        },
        Qt::QueuedConnection);
}

bool TShow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Obsazeni || event->type() != QEvent::ToolTip)
        return QMainWindow::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const std::string tip = m_chartItems
                                ? chartTip(*m_chartItems, m_chartBars, m_chartCapacity, chartHeight,
                                           help->pos().y(), QLocale().decimalPoint().toStdString())
                                : std::string();
    if (tip.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), QString::fromStdString(tip), Obsazeni);
    return true;
}

void TShow::abandonSearch() {
    if (!m_worker)
        return;
    // Stop the search and let its hand-off return at once; the worker may be blocked on it
    // already, so deliver it while waiting for the thread to end.
    m_closing = true;
    m_worker->StopRequested = true;
    while (!m_worker->wait(QDeadlineTimer(10)))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_worker.reset();
}
