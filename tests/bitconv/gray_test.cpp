#include "gray.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Decimal value of a binary word by repeated long division by 10: a different route from the
// one under test.
std::string decimalByDivision(std::string bits) {
    std::string digits;
    while (bits.find('1') != std::string::npos) {
        int remainder = 0;
        std::string quotient;
        for (const char b : bits) {
            remainder = remainder * 2 + (b - '0');
            quotient.push_back(remainder >= 10 ? '1' : '0');
            remainder %= 10;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
        bits = quotient;
    }
    return digits.empty() ? "0" : digits;
}

struct Case {
    std::u32string gray;
    std::string binary;
    std::string order;
};

TEST(Gray, Conversions) {
    const std::vector<Case> cases = {
        {U"1", "1", "1"},
        {U"0", "0", "0"},
        {U"11", "10", "2"},
        {U"0110", "0100", "4"},
        {U"1000", "1111", "15"},
        {U"0001", "0001", "1"},
        {U"1a1", "101", "5"},
        {U"1č1", "101", "5"},
        {U"1" + std::u32string(15, U'0'), std::string(16, '1'), "65535"},
        {U"1" + std::u32string(63, U'0'), std::string(64, '1'), "18446744073709551615"},
        {U"1" + std::u32string(64, U'0'), std::string(65, '1'), "36893488147419103231"},
    };
    for (const auto& c : cases) {
        const GrayConversion r = grayToBinary(c.gray);
        EXPECT_EQ(r.binary, c.binary);
        EXPECT_EQ(r.order, c.order);
    }
}

TEST(Gray, LongWordsAgainstAnIndependentComputation) {
    std::mt19937 random(5);
    for (const std::size_t length : {64u, 100u, 1000u}) {
        std::u32string gray;
        for (std::size_t i = 0; i < length; ++i)
            gray.push_back(random() % 2 ? U'1' : U'0');
        const GrayConversion r = grayToBinary(gray);
        ASSERT_EQ(r.binary.size(), length);
        // The Gray word of the result's value is the input again.
        for (std::size_t i = 0; i < length; ++i) {
            const bool before = i > 0 && r.binary[i - 1] == '1';
            EXPECT_EQ(gray[i] == U'1', (r.binary[i] == '1') != before);
        }
        EXPECT_EQ(r.order, decimalByDivision(r.binary)) << length;
    }
}

} // namespace
