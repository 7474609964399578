#include "search/reduce_never_pays.h"

namespace search {

void markItemsThatNeverPay(const ExactNumbers& numbers, std::vector<char>& keep) {
    for (std::size_t i = 0; i < keep.size(); ++i)
        if (!numbers.weights[i].negative && numbers.prices[i].negative)
            keep[i] = 0;
}

} // namespace search
