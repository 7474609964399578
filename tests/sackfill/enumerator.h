#pragma once

// Test and benchmark support: the enumeration that defines the search result, written straight
// from its definition (recursive, depth first, every extension in increasing index order,
// pruned on weight, checked in post-order, replaced only on a strictly higher price), in any
// kind of number.

#include "big_whole.h"
#include "decimal.h"
#include "search/solve.h"

#include <gmpxx.h>

#include <algorithm>
#include <vector>

template <typename Number> class BasicEnumerator {
  public:
    BasicEnumerator(std::vector<Number> weights, std::vector<Number> prices, Number capacity)
        : m_weights(std::move(weights)), m_prices(std::move(prices)),
          m_capacity(std::move(capacity)), m_current(m_weights.size()) {}

    // The winning selection; bestPrice becomes its price (0 when there is none).
    TBatoh run(Number& bestPrice) {
        for (std::size_t i = 0; i < m_weights.size(); ++i)
            visit(i, 0, Number(0), Number(0));
        bestPrice = m_bestPrice;
        return m_best;
    }

  private:
    void visit(std::size_t index, std::size_t depth, Number weight, Number price) {
        weight += m_weights[index];
        if (weight > m_capacity)
            return;
        price += m_prices[index];
        m_current[depth] = static_cast<std::uint16_t>(index);
        for (std::size_t j = index + 1; j < m_weights.size(); ++j)
            visit(j, depth + 1, weight, price);
        if (price > m_bestPrice) {
            m_bestPrice = price;
            m_best.assign(m_current.begin(), m_current.begin() + static_cast<long>(depth) + 1);
        }
    }

    std::vector<Number> m_weights;
    std::vector<Number> m_prices;
    Number m_capacity;
    TBatoh m_current;
    TBatoh m_best;
    Number m_bestPrice = 0;
};

// The enumeration in doubles, every sum rounded as it goes: the plain baseline of the benchmark,
// which agrees with the exact one wherever no sum rounds.
inline SearchResult enumerateInDoubles(const std::vector<TItem>& items, double capacity) {
    std::vector<double> weights;
    std::vector<double> prices;
    for (const TItem& item : items) {
        weights.push_back(item.Weight);
        prices.push_back(item.Price);
    }
    SearchResult result;
    result.Selection = BasicEnumerator<double>(weights, prices, capacity).run(result.BestPrice);
    return result;
}

// The numbers of a problem as exact whole numbers: each double's shortest decimal times the
// power of ten that makes every weight and price whole; the capacity rounded down.
struct WholeNumbers {
    std::vector<mpz_class> weights;
    std::vector<mpz_class> prices;
    mpz_class capacity;
    long long decimals = 0;

    WholeNumbers(const std::vector<TItem>& items, double capacity)
        : WholeNumbers(exactNumbersOf(items, capacity)) {}

    explicit WholeNumbers(const ExactNumbers& numbers) : decimals(decimalsNeeded(numbers)) {
        for (std::size_t i = 0; i < numbers.weights.size(); ++i) {
            weights.push_back(scaled(numbers.weights[i]));
            prices.push_back(scaled(numbers.prices[i]));
        }
        capacity = scaled(numbers.capacity);
    }

    mpz_class scaled(const Decimal& d) const { return scaledExactly(d, decimals); }

    // The exact total price of a selection, rounded once to a double.
    double price(const TBatoh& selection) const {
        mpz_class total = 0;
        for (const auto i : selection)
            total += prices[i];
        return roundedDecimal(total.get_str(), decimals);
    }

    // Whether every prefix of the selection fits, in exact totals.
    bool fits(const TBatoh& selection) const {
        mpz_class total = 0;
        for (const auto i : selection) {
            total += weights[i];
            if (total > capacity)
                return false;
        }
        return true;
    }
};

// The enumeration with exact decimal totals: the result the search must give.
class Enumerator {
  public:
    Enumerator(const std::vector<TItem>& items, double capacity) : m_numbers(items, capacity) {}

    SearchResult run() {
        mpz_class bestPrice;
        SearchResult result;
        // In 64-bit whole numbers where every sum fits them (much faster), else in GMP's.
        mpz_class magnitudes = abs(m_numbers.capacity);
        for (std::size_t i = 0; i < m_numbers.weights.size(); ++i)
            magnitudes += abs(m_numbers.weights[i]) + abs(m_numbers.prices[i]);
        if (magnitudes < mpz_class(1) << 62) {
            const auto narrow = [](const std::vector<mpz_class>& values) {
                std::vector<long> out;
                for (const mpz_class& v : values)
                    out.push_back(v.get_si());
                return out;
            };
            long best = 0;
            result.Selection =
                BasicEnumerator<long>(narrow(m_numbers.weights), narrow(m_numbers.prices),
                                      m_numbers.capacity.get_si())
                    .run(best);
            bestPrice = best;
        } else {
            result.Selection =
                BasicEnumerator<mpz_class>(m_numbers.weights, m_numbers.prices, m_numbers.capacity)
                    .run(bestPrice);
        }
        result.BestPrice = roundedDecimal(bestPrice.get_str(), m_numbers.decimals);
        return result;
    }

  private:
    WholeNumbers m_numbers;
};
