#pragma once

// Test and benchmark support: the enumeration that defines the search result, written straight
// from its definition (recursive, depth first, every extension in increasing index order,
// pruned on weight, checked in post-order, replaced only on a strictly higher price).

#include "search.h"

#include <vector>

class Enumerator {
  public:
    Enumerator(const std::vector<TItem>& items, double capacity)
        : m_items(items), m_capacity(capacity), m_current(items.size()) {}

    SearchResult run() {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            visit(i, 0, 0, 0);
        return {m_best, m_bestPrice, 0};
    }

  private:
    void visit(std::size_t index, std::size_t depth, double weight, double price) {
        weight += m_items[index].Weight;
        if (weight > m_capacity)
            return;
        price += m_items[index].Price;
        m_current[depth] = static_cast<std::uint16_t>(index);
        for (std::size_t j = index + 1; j < m_items.size(); ++j)
            visit(j, depth + 1, weight, price);
        if (price > m_bestPrice) {
            m_bestPrice = price;
            m_best.assign(m_current.begin(), m_current.begin() + static_cast<long>(depth) + 1);
        }
    }

    const std::vector<TItem>& m_items;
    double m_capacity;
    TBatoh m_current;
    TBatoh m_best;
    double m_bestPrice = 0;
};
