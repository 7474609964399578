#include "search/identical_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using search::firstOfEachGroup;
using search::identicalItems;
using search::IntegerItem;

// Groups of 1 to 40 identical items among others: the pieces of each group are its items
// taken together, their sums give every count from 0 to the group's size, and chosen pieces
// take the group's first items in index order.
TEST(IdenticalItems, PiecesGiveEveryCountAndTheFirstItems) {
    EXPECT_FALSE(identicalItems({{3, 4}, {3, 5}, {4, 4}}));
    std::mt19937 random(3);
    for (int round = 0; round < 40; ++round) {
        std::vector<IntegerItem> items;
        const int kinds = std::uniform_int_distribution(1, 4)(random);
        const int n = std::uniform_int_distribution(2, 40)(random);
        for (int i = 0; i < n; ++i) {
            const int kind = std::uniform_int_distribution(0, kinds - 1)(random);
            items.push_back({10 + kind, 20 + 3 * kind});
        }
        const auto identical = identicalItems(items);
        if (std::size_t(kinds) >= items.size() && !identical)
            continue; // every item may differ
        ASSERT_TRUE(identical) << "round " << round;
        for (std::size_t g = 0; g < identical->groups.size(); ++g) {
            const auto& group = identical->groups[g];
            ASSERT_TRUE(std::is_sorted(group.begin(), group.end()));
            std::set<std::int64_t> sums{0};
            for (std::size_t k = 0; k < identical->pieces.size(); ++k) {
                const auto [of, count] = identical->ofPiece[k];
                if (of != g)
                    continue;
                EXPECT_EQ(identical->pieces[k].Weight, items[group[0]].Weight * count);
                EXPECT_EQ(identical->pieces[k].Price, items[group[0]].Price * count);
                std::set<std::int64_t> more = sums;
                for (const std::int64_t sum : sums)
                    more.insert(sum + count);
                sums = more;
            }
            EXPECT_EQ(sums.size(), group.size() + 1) << "round " << round;
            EXPECT_EQ(*sums.rbegin(), std::int64_t(group.size())) << "round " << round;
        }
        std::vector<char> chosen(identical->pieces.size());
        std::vector<std::size_t> counts(identical->groups.size(), 0);
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            chosen[k] = random() % 2;
            if (chosen[k])
                counts[identical->ofPiece[k].first] += std::size_t(identical->ofPiece[k].second);
        }
        const auto flags = firstOfEachGroup(*identical, chosen, items.size());
        for (std::size_t g = 0; g < identical->groups.size(); ++g)
            for (std::size_t k = 0; k < identical->groups[g].size(); ++k)
                EXPECT_EQ(flags[identical->groups[g][k]], k < counts[g]) << "round " << round;
    }
}

} // namespace
