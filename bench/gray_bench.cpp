// Times the Gray-to-binary conversion of words of 32767 digits (the edit's former limit) and of
// the longest that bitconv takes.

#include "gray.h"

#include <chrono>
#include <cstdio>
#include <random>

int main() {
    for (const int length : {32767, maxWordLength}) {
        std::mt19937 random(1);
        std::u32string word;
        for (int i = 0; i < length; ++i)
            word.push_back(random() % 2 ? U'1' : U'0');
        word[0] = U'1';
        double best = 1e9;
        std::size_t digits = 0;
        for (int run = 0; run < 10; ++run) {
            const auto start = std::chrono::steady_clock::now();
            digits += grayToBinary(word).order.size();
            const std::chrono::duration<double, std::milli> ms =
                std::chrono::steady_clock::now() - start;
            best = std::min(best, ms.count());
        }
        std::printf("%d-digit word: %.2f ms (fastest of 10; order has %zu decimal digits)\n",
                    length, best, digits / 10);
    }
}
