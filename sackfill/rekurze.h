#pragma once

#include "problem.h"
#include "search.h"

#include <QThread>

#include <atomic>
#include <functional>

// The search worker: runs one search on a thread of its own, then hands the result to the GUI
// thread and waits until the hand-off has returned. It deletes itself when its thread ends.
class TRekurze : public QThread {
    Q_OBJECT
  public:
    using HandOff = std::function<void(const SearchResult& result, double capacity)>;

    // Starts the search at once. handOff runs on receiver's thread.
    TRekurze(TSeznam items, double capacity, QObject* receiver, HandOff handOff);

    // Set by the GUI thread to end the search early with the best found so far.
    std::atomic<bool> StopRequested{false};

  protected:
    void run() override;

  private:
    TSeznam Items;
    double Capacity;
    QObject* m_receiver;
    HandOff m_handOff;
};
