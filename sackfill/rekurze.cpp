#include "rekurze.h"

TRekurze::TRekurze(TSeznam items, double capacity, QObject* receiver, HandOff handOff)
    : Items(std::move(items)), Capacity(capacity), m_receiver(receiver),
      m_handOff(std::move(handOff)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

void TRekurze::run() {
    const SearchResult result = Solve(*Items, Capacity, StopRequested);
    QMetaObject::invokeMethod(
        m_receiver, [this, &result] { m_handOff(result, Capacity); }, Qt::BlockingQueuedConnection);
}
