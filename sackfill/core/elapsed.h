#pragma once

#include <QLocale>
#include <QString>

// The elapsed time (in days) as a time of day in the locale's long time format, hours,
// minutes and seconds only: no time zone, no fraction of a second, whole days dropped.
QString elapsedText(double days, const QLocale& locale);
