#include "rekurze.h"

#include <exception>

TRekurze::TRekurze(Problem problem, Solver solver, QObject* receiver, HandOff handOff)
    : m_problem(std::move(problem)), m_solver(solver), m_receiver(receiver),
      m_handOff(std::move(handOff)) {
    start();
}

void TRekurze::run() {
    SearchOutcome outcome{m_problem, std::nullopt};
    // An exception must not leave the thread: it would end the program with the window.
    try {
        outcome.result = m_solver(m_problem, StopRequested, &Progress);
    } catch (const std::exception&) {
    }
    QMetaObject::invokeMethod(
        m_receiver, [this, &outcome] { m_handOff(outcome); }, Qt::BlockingQueuedConnection);
}
