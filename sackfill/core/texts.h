#pragma once

#include "search_result.h"

#include <string>
#include <string_view>

// The user-visible texts of a search result, in UTF-8, with the given decimal separator (the
// user's, from the locale). None of them uses group separators.

// The price for the status bar: rounded to 6 significant digits, then written with exactly 3
// decimals; scientific notation when it has more than 6 integer digits.
std::string priceText(double price, std::string_view decimalPoint);

// The shortest form of value with up to 15 significant digits and no trailing zeros; fixed
// notation from 0.00001 up to 15 integer digits, scientific notation otherwise.
std::string generalText(double value, std::string_view decimalPoint);

// The number of chosen items.
std::string itemCountText(const SearchResult& result);

// "Hotovo", the chosen indices each followed by ",", and the price, on lines ended by CR.
std::string summaryText(const SearchResult& result, std::string_view decimalPoint);

// How far a running search has come, in lines separated by "\n": the best price found so far
// and, where bound is finite, the proven upper bound and the gap between the two as a
// percentage of the bound, with two decimals ("< 0.01 %" for a gap below that). Prices in the
// general format.
std::string progressText(double best, double bound, std::string_view decimalPoint);

// A duration in seconds as hours, minutes and seconds, "h:mm:ss" (the fraction dropped).
std::string clockText(double seconds);

// The fixed message for every failed load of a problem file.
inline constexpr char loadFailedText[] = "Chyba ve vstupním souboru, zadání nenačteno";

// The fixed message for a search that failed (out of memory, say) and has no result.
inline constexpr char searchFailedText[] = "Chyba při výpočtu, výsledek nezjištěn";
