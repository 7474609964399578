#pragma once

#include "search.h"

#include <QLocale>
#include <QString>

// The user-visible texts of a search result, in the given locale's decimal separator and time
// format. None of them uses group separators.

// The price for the status bar: rounded to 6 significant digits, then written with exactly 3
// decimals; scientific notation when it has more than 6 integer digits.
QString priceText(double price, const QLocale& locale);

// The shortest form of value with up to 15 significant digits and no trailing zeros; fixed
// notation from 0.00001 up to 15 integer digits, scientific notation otherwise.
QString generalText(double value, const QLocale& locale);

// The number of chosen items.
QString itemCountText(const SearchResult& result);

// The elapsed time (in days) as a time of day in the locale's long time format, hours,
// minutes and seconds only: no time zone, no fraction of a second, whole days dropped.
QString elapsedText(double days, const QLocale& locale);

// "Hotovo", the chosen indices each followed by ",", and the price, on lines ended by CR.
QString summaryText(const SearchResult& result, const QLocale& locale);

// The fixed message for every failed load of a problem file.
inline const QString loadFailedText = QStringLiteral("Chyba ve vstupním souboru, zadání nenačteno");
