#pragma once

#include "chart.h"
#include "dialogs.h"
#include "problem.h"
#include "rekurze.h"
#include "search/solve.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>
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
    // and keeps the previous problem. Enables Start either way. The window keeps handling
    // events while the file is read; another load, Start or closing the window abandons the
    // load, which then changes nothing.
    void loadFile(const QString& path);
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
    // A drop of one local file loads it, as if it had been chosen with Open.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The chart's tooltips.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void drawChart(const Problem& problem, const SearchResult& result);
    // Abandons a load still reading its file.
    void abandonLoad();
    // The file a drop of data would load: one local file, while Open is enabled; else empty.
    QString droppedFile(const QMimeData* data) const;
    // Ends a running search without showing its result, and waits for its thread.
    void abandonSearch();

    std::unique_ptr<Dialogs> m_dialogs;
    Problem m_problem;
    Solver m_solver = &Solve;
    QPointer<TRekurze> Worker;
    bool m_closing = false;
    bool m_showingResult = false;
    std::stop_source m_loadStop{std::nostopstate};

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
