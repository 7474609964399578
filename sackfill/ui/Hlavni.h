#pragma once

#include "chart.h"
#include "dialogs.h"
#include "problem.h"
#include "rekurze.h"
#include "search/solve.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QThread>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QAction;
class QLabel;
class QMimeData;

// The main window of sackfill: loads a problem, runs and stops the search, shows the result.
class TShow : public QMainWindow {
    Q_OBJECT
  public:
    explicit TShow(std::unique_ptr<Dialogs> dialogs = std::make_unique<QtDialogs>(),
                   QWidget* parent = nullptr);
    ~TShow() override;

    // Asks for a problem file and loads it.
    void OpenClick();
    // Loads the problem file at path as if it had been chosen in the dialog: on failure warns
    // and keeps the previous problem. Enables Start either way. Returns at once: the file is
    // read on a thread of its own while the window keeps handling events; another load, Start
    // or closing the window abandons the load, which then changes nothing.
    void loadFile(const QString& path);
    // Whether a load is still reading its file.
    bool loading() const { return m_loader != nullptr; }
    // Starts a search of the loaded problem on a worker thread.
    void StartClick();
    // Asks the running search to stop; its best result so far is shown as usual.
    void stopit();
    // Closes the window, which ends the program.
    void StopClick();
    // Shows a finished search of problem: status bar, chart, summary box. Called on the GUI
    // thread while the worker waits.
    void ShowResult(const Problem& problem, const SearchResult& result);
    // Reports a search that failed with the warning box, and enables the commands again.
    void ShowFailure();

    // Test support: the function that searches, instead of Solve.
    void setSolver(Solver solver) { m_solver = solver; }

    const Problem& problem() const { return m_problem; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A drop of one local file loads it, as if it had been chosen with Open.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The chart's tooltips.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A problem file being read, shared by the window and the thread that reads it.
    struct PendingLoad {
        std::stop_source stop;
        std::optional<Problem> problem; // written by the reader, read once it has ended
    };

    void drawChart(const Problem& problem, const SearchResult& result);
    // Panel 4 with its text, as wide as the text needs, never narrower than its own width.
    void showItemCount(const QString& text);
    // The elapsed time, the best price so far and the proven bound of the running search in
    // the tooltip of panel 0 and the status tip of Stop; refreshed a few times a second.
    void showProgress();
    // Moves the window onto its screen where its frame reaches past the screen's edges.
    void keepOnScreen();
    // Takes the outcome of the load whose reader has ended.
    void loadFinished();
    // Abandons a load still reading its file, and waits for its reader (moments).
    void abandonLoad();
    // The file a drop of data would load: one local file, while Open is enabled; else empty.
    QString droppedFile(const QMimeData* data) const;
    // Accepts a drag or drop of such a file as a copy; refuses others. Whether it accepted.
    bool takeAsCopy(QDropEvent* event) const;
    // Ends a running search without showing its result, and waits for its thread.
    void abandonSearch();

    std::unique_ptr<Dialogs> m_dialogs;
    Problem m_problem;
    Solver m_solver = &Solve;
    // The one search, owned here; released when its thread ends.
    std::unique_ptr<TRekurze> m_worker;
    std::uint64_t m_workerRun = 0;
    bool m_closing = false;
    bool m_showingResult = false;
    // The one load, owned here; its reader ends before it is released.
    std::unique_ptr<QThread> m_loader;
    std::shared_ptr<PendingLoad> m_load;
    std::uint64_t m_loadRun = 0;
    QTimer m_slowLoad;
    // The refresh of the search's progress, and the time since it started.
    QTimer m_progressTimer;
    QElapsedTimer m_searchClock;

    // What the chart shows, for its tooltips.
    TSeznam m_chartItems;
    std::vector<ChartBar> m_chartBars;
    double m_chartCapacity = 0;

    QLabel* Obsazeni;
    std::array<QLabel*, 7> m_panels{};
    QAction* Open;
    QAction* Save;
    QAction* Konec1;
    QAction* Start;
    QAction* Stop;
};
