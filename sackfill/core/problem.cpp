#include "problem.h"

#include "decimal.h"

#include "int32_syntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Reason = ProblemError::Reason;

// Splits the file into tokens: runs of bytes above 32. Bytes 0 to 32 separate tokens, except
// byte 26 (Ctrl-Z), which ends the data like the end of the file.
class Tokenizer {
  public:
    explicit Tokenizer(std::istream& in) : m_buffer(in.rdbuf()) {}

    // The next token, or nothing when the data has ended.
    std::optional<std::string> next() {
        if (m_ended || !m_buffer)
            return std::nullopt;
        std::string token;
        for (;;) {
            const auto c = get();
            if (c == std::char_traits<char>::eof() || c == 26) {
                m_ended = true;
                break;
            }
            if (c <= 32) {
                if (token.empty())
                    continue;
                break;
            }
            // No number is anywhere near this long: stop before a binary file eats memory.
            if (token.size() >= maxTokenLength)
                throw ProblemError(Reason::BadNumber, "token too long");
            token.push_back(static_cast<char>(c));
        }
        if (token.empty())
            return std::nullopt;
        return token;
    }

  private:
    // The next byte. A failing buffer (std::filebuf throws on an I/O error or a folder) is a
    // failed read like any other, and the size bound keeps an endless source from being read
    // for ever.
    std::char_traits<char>::int_type get() {
        std::char_traits<char>::int_type c;
        try {
            c = m_buffer->sbumpc();
        } catch (const ProblemError&) {
            throw;
        } catch (...) {
            throw ProblemError(Reason::ReadFailed, "the file cannot be read");
        }
        if (c != std::char_traits<char>::eof() && ++m_size > maxInputSize)
            throw ProblemError(Reason::TooLarge, "the input is larger than 16 MiB");
        return c;
    }

    static constexpr std::size_t maxTokenLength = 1 << 20;
    std::streambuf* m_buffer;
    std::uint64_t m_size = 0;
    bool m_ended = false;
};

std::string requireToken(Tokenizer& tokens) {
    auto token = tokens.next();
    if (!token)
        throw ProblemError(Reason::MissingData, "the file ends too early");
    return std::move(*token);
}

// A real number: optional sign, decimal digits with an optional fraction after ".", optional
// exponent after "E" or "e". The decimal point is "." whatever the locale.
double parseReal(std::string_view text) {
    const auto bad = [] { return ProblemError(Reason::BadNumber, "invalid real number"); };
    std::size_t pos = 0;
    const auto digitsAt = [&](std::size_t from) {
        std::size_t to = from;
        while (to < text.size() && text[to] >= '0' && text[to] <= '9')
            ++to;
        return to - from;
    };
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    const std::size_t mantissaStart = pos;
    const std::size_t integerDigits = digitsAt(pos);
    pos += integerDigits;
    std::size_t fractionDigits = 0;
    if (pos < text.size() && text[pos] == '.') {
        fractionDigits = digitsAt(++pos);
        pos += fractionDigits;
    }
    if (integerDigits + fractionDigits == 0)
        throw bad();
    const std::size_t mantissaEnd = pos;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        const std::size_t exponentDigits = digitsAt(pos);
        if (exponentDigits == 0)
            throw bad();
        pos += exponentDigits;
    }
    if (pos != text.size())
        throw bad();

    double value = 0;
    const char* first = text.data() + mantissaStart;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Out of range is either an overflow, which is an error, or an underflow, which reads
        // as 0. The first significant digit's decimal position, shifted by the exponent, tells
        // them apart.
        const std::string_view mantissa(first, mantissaEnd - mantissaStart);
        const auto significant = mantissa.find_first_of("123456789");
        const auto point = std::min(mantissa.find('.'), mantissa.size());
        long long magnitude = static_cast<long long>(point) - static_cast<long long>(significant);
        if (mantissaEnd < text.size()) {
            long long exponent = 0;
            std::string_view e = text.substr(mantissaEnd + 1);
            const bool negativeExponent = e.front() == '-';
            if (e.front() == '+' || e.front() == '-')
                e.remove_prefix(1);
            const auto [eEnd, eEc] = std::from_chars(e.data(), e.data() + e.size(), exponent);
            if (eEc == std::errc::result_out_of_range)
                exponent = 1'000'000'000;
            magnitude += negativeExponent ? -exponent : exponent;
        }
        if (magnitude > 0)
            throw ProblemError(Reason::BadNumber, "real number too large");
        value = 0;
    } else if (ec != std::errc{} || end != text.data() + text.size()) {
        throw bad();
    }
    return negative ? -value : value;
}

double ratio(const TItem& item) {
    if (item.Weight == 0)
        throw ProblemError(Reason::ZeroWeight, "an item weighs 0");
    const double r = item.Price / item.Weight;
    if (!std::isfinite(r))
        throw ProblemError(Reason::BadRatio, "an item's price per weight overflows");
    return r;
}

// The significant digits of a valid real number token, leading and trailing zeros left out.
std::size_t significantDigits(std::string_view token) {
    const std::string_view mantissa = token.substr(0, token.find_first_of("eE"));
    std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return 0;
    const std::size_t last = mantissa.find_last_of("123456789");
    const std::size_t point = mantissa.find('.');
    return last - first + 1 - (point > first && point < last ? 1 : 0);
}

// Reads the next real number. Up to 15 significant digits a number is the shortest decimal of
// its double, so the double says it all; a longer one is also kept, exactly as written, in
// longer (a number too small for a double then reads as exactly 0).
double readReal(Tokenizer& tokens, std::vector<std::pair<std::size_t, Decimal>>& longer,
                std::size_t place) {
    const std::string token = requireToken(tokens);
    const double value = parseReal(token);
    if (significantDigits(token) > 15)
        longer.emplace_back(place, value == 0 ? Decimal{} : decimalFromText(token));
    return value;
}

} // namespace

Problem readProblem(std::istream& in) {
    Tokenizer tokens(in);
    const auto count = parseInt32(requireToken(tokens));
    if (!count)
        throw ProblemError(Reason::BadNumber, "invalid item count");
    if (*count < 1 || *count > maxItemCount)
        throw ProblemError(Reason::BadCount, "the item count is outside 1 to 65535");

    Problem problem;
    // The numbers a double does not hold exactly, by place: 0 the capacity, then the weight
    // and the price of each item in turn.
    std::vector<std::pair<std::size_t, Decimal>> longer;
    problem.Capacity = readReal(tokens, longer, 0);
    std::vector<TItem> items(static_cast<std::size_t>(*count));
    // The search and the result add prices and weights up: totals that overflow a double would
    // show a wrong price, so such a problem is refused here.
    double positivePrices = 0;
    double absoluteWeights = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].Weight = readReal(tokens, longer, 1 + 2 * i);
        items[i].Price = readReal(tokens, longer, 2 + 2 * i);
        const double r = ratio(items[i]);
        if (i == 0 || r > problem.MaxRatio)
            problem.MaxRatio = r;
        if (i == 0 || r < problem.MinRatio)
            problem.MinRatio = r;
        positivePrices += std::max(items[i].Price, 0.0);
        absoluteWeights += std::fabs(items[i].Weight);
        if (!std::isfinite(positivePrices) || !std::isfinite(absoluteWeights))
            throw ProblemError(Reason::BadTotal, "the total price or weight overflows");
    }
    if (!longer.empty()) {
        auto exact = std::make_shared<ExactNumbers>(exactNumbersOf(items, problem.Capacity));
        for (auto& [place, value] : longer) {
            Decimal& slot = place == 0       ? exact->capacity
                            : place % 2 == 1 ? exact->weights[(place - 1) / 2]
                                             : exact->prices[(place - 2) / 2];
            slot = std::move(value);
        }
        problem.Exact = std::move(exact);
    }
    problem.Items = std::make_shared<const std::vector<TItem>>(std::move(items));
    return problem;
}
