#pragma once

#include <string>
#include <string_view>

// The longest word that bitconv converts, in characters: one of 200,000 digits takes about
// 50 ms; the time grows with the square of the length.
inline constexpr int maxWordLength = 200'000;

// A Gray code word converted to binary.
struct GrayConversion {
    std::string binary; // one binary digit per input character, leading zeros kept
    std::string order;  // the binary word's value in decimal: the word's position in the sequence
};

// Converts a reflected binary Gray code word, most significant digit first. Each binary digit
// is the exclusive or of the Gray digit and the binary digit before it, starting from 0; a
// character other than '0' and '1' yields the binary digit 0.
GrayConversion grayToBinary(std::u32string_view gray);

// The decimal value of a word of binary digits of any length.
std::string binaryToDecimal(std::string_view binary);
