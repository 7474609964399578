#include "elapsed.h"

#include <QTime>

#include <algorithm>
#include <cmath>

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
