#include "Hlavni.h"

#include "application.h"
#include "chart.h"
#include "elapsed.h"
#include "reader.h"
#include "rekurze.h"
#include "texts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <optional>

namespace {

constexpr int chartWidth = 318;
constexpr int chartHeight = 415;
constexpr int statusHeight = 19;
// Where the window opens, when it fits on the screen there.
constexpr QPoint windowPlace(196, 66);
// The item count's panel.
constexpr std::size_t countPanel = 4;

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
    // A status tip (the progress, on the Stop command) is drawn by the status bar under the
    // row: the row gives way while one shows.
    connect(StatusBar, &QStatusBar::messageChanged, row,
            [row](const QString& message) { row->setVisible(message.isEmpty()); });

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

    // The progress of a long search, a few times a second.
    m_progressTimer.setInterval(250);
    connect(&m_progressTimer, &QTimer::timeout, this, &TShow::showProgress);

    setFixedSize(sizeHint());
    move(windowPlace);
    keepOnScreen();
}

void TShow::keepOnScreen() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A window is moved by its frame's corner. Until the window manager has framed it, a title
    // bar's height above the window stands for the frame.
    QSize frameSize = frameGeometry().size();
    if (frameSize == size())
        frameSize.rheight() += style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QRect frame(pos(), frameSize);
    if (available.contains(frame))
        return;
    // Where it cannot fit at all, its top left corner stays on the screen, with the title bar.
    move(std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width())),
         std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height())));
}

void TShow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window manager has framed the window by the time it handles the next events.
    QTimer::singleShot(0, this, &TShow::keepOnScreen);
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
    m_searchClock.start();
    m_worker =
        std::make_unique<TRekurze>(m_problem, m_solver, this, [this](const SearchOutcome& outcome) {
            if (m_closing)
                return;
            if (outcome.result)
                ShowResult(outcome.problem, *outcome.result);
            else
                ShowFailure();
        });
    showProgress();
    m_progressTimer.start();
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

void TShow::showProgress() {
    if (!m_worker)
        return;
    const QLocale locale;
    const double days = m_searchClock.elapsed() / 86'400'000.0;
    const SearchProgress& progress = m_worker->Progress;
    const QString text = QStringLiteral("Čas: ") + elapsedText(days, locale) + QLatin1Char('\n') +
                         QString::fromStdString(progressText(progress.best(), progress.bound(),
                                                             locale.decimalPoint().toStdString()));
    QLabel* status = m_panels[0];
    // A tip on show is replaced in place; others take the new text when they next show.
    if (QToolTip::isVisible() && QToolTip::text() == status->toolTip())
        QToolTip::showText(QCursor::pos(), text, status);
    status->setToolTip(text);
    const QString line = QString(text).replace(QLatin1Char('\n'), QStringLiteral(", "));
    if (!Stop->statusTip().isEmpty() && statusBar()->currentMessage() == Stop->statusTip())
        statusBar()->showMessage(line); // the Stop command is under the pointer
    Stop->setStatusTip(line);
}

void TShow::ShowResult(const Problem& problem, const SearchResult& result) {
    // The last figures of the search stay in the tooltip; the status tip was for the search.
    showProgress();
    m_progressTimer.stop();
    Stop->setStatusTip(QString());
    m_showingResult = true;
    const QLocale locale;
    const std::string decimalPoint = locale.decimalPoint().toStdString();
    m_panels[6]->setText(elapsedText(result.Elapsed, locale));
    Start->setEnabled(true);
    Stop->setEnabled(false);
    m_panels[0]->setText(QStringLiteral("Hotovo"));
    m_panels[2]->setText(QString::fromStdString(priceText(result.BestPrice, decimalPoint)));
    showItemCount(QString::fromStdString(itemCountText(result)));
    drawChart(problem, result);
    m_dialogs->information(this, QString::fromStdString(summaryText(result, decimalPoint)));
    Open->setEnabled(true);
    m_showingResult = false;
}

void TShow::ShowFailure() {
    m_progressTimer.stop();
    m_panels[0]->setToolTip(QString());
    Stop->setStatusTip(QString());
    m_showingResult = true;
    Start->setEnabled(true);
    Stop->setEnabled(false);
    m_panels[0]->clear();
    m_dialogs->warning(this, QString::fromUtf8(searchFailedText));
    Open->setEnabled(true);
    m_showingResult = false;
}

void TShow::showItemCount(const QString& text) {
    QLabel* panel = m_panels[countPanel];
    panel->setText(text);
    // The following panels move right; the window does not grow, a count of five digits fits.
    const int needed =
        panel->fontMetrics().horizontalAdvance(text) + panel->indent() + 2 * panel->frameWidth();
    panel->setFixedWidth(std::max(panelSpecs[countPanel].width, needed));
    panel->parentWidget()->layout()->activate();
}

void TShow::drawChart(const Problem& problem, const SearchResult& result) {
    // At the screen's pixel ratio, so that a scaled screen shows it crisp rather than blown up.
    const qreal ratio = Obsazeni->devicePixelRatioF();
    QImage image(QSize(chartWidth, chartHeight) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setFont(Obsazeni->font());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, chartWidth - 1, chartHeight - 1);

    const QFontMetrics metrics(painter.font());
    m_chartItems = problem.Items;
    m_chartBars = chartBars(problem, result.Selection, problem.Capacity, chartHeight);
    m_chartCapacity = problem.Capacity;
    std::vector<int> textWidths;
    textWidths.reserve(m_chartBars.size());
    for (const ChartBar& bar : m_chartBars)
        textWidths.push_back(metrics.horizontalAdvance(QString::number(bar.index)));
    const auto labels = chartLabels(chartWidth, m_chartBars, textWidths, metrics.height());
    for (std::size_t k = 0; k < m_chartBars.size(); ++k) {
        const ChartBar& bar = m_chartBars[k];
        const QColor colour = toColor(bar.colour);
        if (bar.bottom > bar.top) {
            painter.setPen(Qt::blue);
            painter.setBrush(colour);
            painter.drawRect(0, bar.top, chartWidth - 1, bar.bottom - bar.top - 1);
        }
        // A label left out, where it would overprint the one below, is in the bar's tooltip.
        if (!labels[k])
            continue;
        const QRect box(QPoint(labels[k]->x, labels[k]->y), QSize(textWidths[k], metrics.height()));
        painter.fillRect(box, colour);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, QString::number(bar.index));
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

// A dropped file is only read: the drop is a copy, never a move, after which the program the
// file came from might delete it. A drag that offers no copy is refused.
bool TShow::takeAsCopy(QDropEvent* event) const {
    if (!(event->possibleActions() & Qt::CopyAction) || droppedFile(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void TShow::dragEnterEvent(QDragEnterEvent* event) {
    takeAsCopy(event);
}

void TShow::dragMoveEvent(QDragMoveEvent* event) {
    takeAsCopy(event);
}

void TShow::dropEvent(QDropEvent* event) {
    if (!takeAsCopy(event))
        return;
    const QString path = droppedFile(event->mimeData());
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
    m_progressTimer.stop();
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
