#include "texts.h"

#include <QTime>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A finite non-zero value rounded to a number of significant digits: the digits, first one
// non-zero, and the power of ten of the first digit.
struct Digits {
    bool negative;
    std::string digits;
    int exponent;
};

Digits roundToSignificant(double value, int significant) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", significant - 1, std::fabs(value));
    Digits d{std::signbit(value), {}, 0};
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            d.digits.push_back(*p);
    d.exponent = std::atoi(p + 1);
    return d;
}

std::string trimTrailingZeros(std::string digits) {
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    return digits;
}

QString scientific(const Digits& d, const QLocale& locale) {
    const std::string digits = trimTrailingZeros(d.digits);
    QString text = d.negative ? QStringLiteral("-") : QString();
    text += QChar(digits[0]);
    if (digits.size() > 1)
        text += locale.decimalPoint() + QString::fromLatin1(digits.substr(1));
    return text + QLatin1Char('E') + QString::number(d.exponent);
}

// Joins an integer part and a fraction with the locale's separator.
QString fixed(bool negative, const std::string& integer, const std::string& fraction,
              const QLocale& locale) {
    QString text = negative ? QStringLiteral("-") : QString();
    text += QString::fromLatin1(integer);
    if (!fraction.empty())
        text += locale.decimalPoint() + QString::fromLatin1(fraction);
    return text;
}

} // namespace

QString priceText(double price, const QLocale& locale) {
    constexpr int significant = 6;
    constexpr int decimals = 3;
    if (price == 0 || !std::isfinite(price))
        return fixed(false, "0", std::string(decimals, '0'), locale);
    const Digits d = roundToSignificant(price, significant);
    if (d.exponent + 1 > significant)
        return scientific(d, locale);

    // The value times 10^decimals, rounded half up on its decimal digits.
    std::string scaled = d.digits;
    const int shift = d.exponent - (significant - 1) + decimals;
    if (shift >= 0) {
        scaled.append(static_cast<std::size_t>(shift), '0');
    } else {
        const auto keep = static_cast<int>(scaled.size()) + shift;
        const bool roundUp = keep >= 0 && scaled[static_cast<std::size_t>(keep)] >= '5';
        scaled = keep > 0 ? scaled.substr(0, static_cast<std::size_t>(keep)) : "0";
        if (roundUp) {
            int i = static_cast<int>(scaled.size()) - 1;
            for (; i >= 0 && scaled[static_cast<std::size_t>(i)] == '9'; --i)
                scaled[static_cast<std::size_t>(i)] = '0';
            if (i < 0)
                scaled.insert(scaled.begin(), '1');
            else
                ++scaled[static_cast<std::size_t>(i)];
        }
    }
    if (scaled.size() <= decimals)
        scaled.insert(0, decimals + 1 - scaled.size(), '0');
    const std::string integer = scaled.substr(0, scaled.size() - decimals);
    const std::string fraction = scaled.substr(scaled.size() - decimals);
    const bool zero = scaled.find_first_not_of('0') == std::string::npos;
    return fixed(d.negative && !zero, integer, fraction, locale);
}

QString generalText(double value, const QLocale& locale) {
    constexpr int significant = 15;
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    const Digits d = roundToSignificant(value, significant);
    if (d.exponent < -5 || d.exponent + 1 > significant)
        return scientific(d, locale);
    const std::string digits = trimTrailingZeros(d.digits);
    if (d.exponent < 0)
        return fixed(d.negative, "0",
                     std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + digits, locale);
    const auto integerDigits = static_cast<std::size_t>(d.exponent) + 1;
    std::string integer = digits.substr(0, std::min(integerDigits, digits.size()));
    integer.append(integerDigits - integer.size(), '0');
    const std::string fraction = digits.size() > integerDigits ? digits.substr(integerDigits) : "";
    return fixed(d.negative, integer, fraction, locale);
}

QString itemCountText(const SearchResult& result) {
    return QString::number(result.Selection.size());
}

QString elapsedText(double days, const QLocale& locale) {
    // Keep the hour, minute, second and AM/PM fields of the long format; drop the time zone
    // ("t") and fractions of a second ("z") with the separator before them. Quoted literal
    // text is kept as it is.
    const QString longFormat = locale.timeFormat(QLocale::LongFormat);
    QString format;
    bool quoted = false;
    for (qsizetype i = 0; i < longFormat.size(); ++i) {
        const QChar c = longFormat[i];
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char('t') || c == QLatin1Char('z'))) {
            while (!format.isEmpty() &&
                   (format.back().isSpace() || format.back() == '.' || format.back() == ','))
                format.chop(1);
            continue;
        }
        format += c;
    }
    format = format.trimmed();

    const long long milliseconds = std::llround(std::max(days, 0.0) * 86'400'000.0);
    const int seconds = static_cast<int>((milliseconds / 1000) % 86'400);
    return locale.toString(QTime(0, 0).addSecs(seconds), format);
}

QString summaryText(const SearchResult& result, const QLocale& locale) {
    QString text = QStringLiteral("Hotovo\rPředměty: ");
    for (const auto index : result.Selection)
        text += QString::number(index) + QLatin1Char(',');
    return text + QStringLiteral("\rCena: ") + generalText(result.BestPrice, locale);
}
