#pragma once

#include "problem.h"
#include "search/solve.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

// What a search hands to the window: the problem it was computed for, and its result, or
// nothing when the search failed (out of memory, say).
struct SearchOutcome {
    Problem problem;
    std::optional<SearchResult> result;
};

// The function that searches, reporting its progress as it goes; Solve, except where tests put
// another in its place.
using Solver = SearchResult (*)(const Problem& problem, const std::atomic<bool>& stopRequested,
                                SearchProgress* progress);

// The search worker: runs one search on a thread of its own, then hands the outcome to the GUI
// thread and waits until the hand-off has returned. Its owner must not destroy it before its
// thread has ended.
class TRekurze : public QThread {
    Q_OBJECT
  public:
    using HandOff = std::function<void(const SearchOutcome& outcome)>;

    // Starts the search at once. handOff runs on receiver's thread: the thread cannot end
    // before that thread's event loop has run the hand-off.
    TRekurze(Problem problem, Solver solver, QObject* receiver, HandOff handOff);

    // Set by the GUI thread to end the search early with the best found so far.
    std::atomic<bool> StopRequested{false};
    // Written by the search, read by the GUI thread for its display of the progress.
    SearchProgress Progress;

  protected:
    void run() override;

  private:
    const Problem m_problem; // its items are shared with the window, read only
    Solver m_solver;
    QObject* m_receiver;
    HandOff m_handOff;
};
