#include "problem.h"
#include "reader.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Reason = ProblemError::Reason;

Problem read(const std::string& bytes) {
    std::istringstream in(bytes);
    return readProblem(in);
}

struct Good {
    const char* name;
    std::string file;
    double capacity;
    std::vector<TItem> items;
    double minRatio;
    double maxRatio;
};

TEST(ProblemReader, ReadsValidFiles) {
    const std::vector<TItem> example{{5, 10}, {4, 40}, {6, 30}};
    const std::vector<Good> cases = {
        {"example on lines", "3\n10.5\n5 10\n4 40\n6 30\n", 10.5, example, 2, 10},
        {"one line", "3 10.5 5 10 4 40 6 30", 10.5, example, 2, 10},
        {"one number per line, CR LF", "3\r\n10.5\r\n5\r\n10\r\n4\r\n40\r\n6\r\n30\r\n", 10.5,
         example, 2, 10},
        {"tabs and control bytes", std::string("3\t10.5\x01 5\0 10 4 40 6 30\0", 24), 10.5, example,
         2, 10},
        {"one item, extra pairs unread", "1 7 2 3 0 0", 7, {{2, 3}}, 1.5, 1.5},
        {"invalid tokens after the last pair", "1 7 2 3 junk 1,5", 7, {{2, 3}}, 1.5, 1.5},
        {"Ctrl-Z after the data", "1 7 2 3\x1a garbage", 7, {{2, 3}}, 1.5, 1.5},
        {"dollar hex count", "$2 1 1 1 1 2", 1, {{1, 1}, {1, 2}}, 1, 2},
        {"0x hex count", "0x2 1 1 1 1 2", 1, {{1, 1}, {1, 2}}, 1, 2},
        {"x hex count", "x2 1 1 1 1 2", 1, {{1, 1}, {1, 2}}, 1, 2},
        {"plus signs and exponents", "+1 +1E1 2.5e-1 -1.5E+2", 10, {{0.25, -150}}, -600, -600},
        {"negative weight, capacity and zero price", "2 -1 -2 0 4 8", -1, {{-2, 0}, {4, 8}}, 0, 2},
        {"bare fraction and bare point", "1 .5 2. 3", 0.5, {{2, 3}}, 1.5, 1.5},
        {"long token read whole", "1 " + std::string(80, '0') + "7 2 4", 7, {{2, 4}}, 2, 2},
        {"underflow reads as 0", "1 1e-400 2 4", 0, {{2, 4}}, 2, 2},
        {"negative prices are not in the total",
         "2 1 1 -1e308 1 -1e308",
         1,
         {{1, -1e308}, {1, -1e308}},
         -1e308,
         -1e308},
        {"totals just below the largest double",
         "2 1 8e307 8e307 8e307 8e307",
         1,
         {{8e307, 8e307}, {8e307, 8e307}},
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Problem p = read(c.file);
        EXPECT_EQ(p.Capacity, c.capacity);
        ASSERT_EQ(p.Items->size(), c.items.size());
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ((*p.Items)[i].Weight, c.items[i].Weight);
            EXPECT_EQ((*p.Items)[i].Price, c.items[i].Price);
        }
        EXPECT_EQ(p.MinRatio, c.minRatio);
        EXPECT_EQ(p.MaxRatio, c.maxRatio);
    }
}

struct Bad {
    const char* name;
    std::string file;
    Reason reason;
};

TEST(ProblemReader, RejectsInvalidFiles) {
    const std::vector<Bad> cases = {
        {"empty file", "", Reason::MissingData},
        {"only whitespace", " \r\n\t", Reason::MissingData},
        {"count 0", "0 10", Reason::BadCount},
        {"count 65536", "65536 10 1 1", Reason::BadCount},
        {"count 65537 is not cut to 1", "65537 10 1 1", Reason::BadCount},
        {"count -1 is not read as 65535", "-1 10 1 1", Reason::BadCount},
        {"count beyond 32 bits", "4294967297 10 1 1", Reason::BadNumber},
        {"count with a fraction", "1.0 10 1 1", Reason::BadNumber},
        {"count in letters", "three 10 1 1", Reason::BadNumber},
        {"bare hex prefix", "$ 10 1 1", Reason::BadNumber},
        {"no capacity", "1", Reason::MissingData},
        {"fewer pairs than the count", "3 10 1 1 2 2", Reason::MissingData},
        {"missing last price", "2 10 1 1 2", Reason::MissingData},
        {"Ctrl-Z before the last price", "2 10 1 1 2\x1a 5", Reason::MissingData},
        {"zero weight", "2 10 1 1 0 5", Reason::ZeroWeight},
        {"zero weight and price", "1 10 0 0", Reason::ZeroWeight},
        {"negative zero weight", "1 10 -0 3", Reason::ZeroWeight},
        {"decimal comma", "1 10,5 1 1", Reason::BadNumber},
        {"double point", "1 10.5.1 1 1", Reason::BadNumber},
        {"exponent without digits", "1 1e 1 1", Reason::BadNumber},
        {"sign alone", "1 - 1 1", Reason::BadNumber},
        {"infinity spelled out", "1 inf 1 1", Reason::BadNumber},
        {"not a number spelled out", "1 10 nan 1", Reason::BadNumber},
        {"hex real", "1 0x10 1 1", Reason::BadNumber},
        {"real overflow", "1 1e400 1 1", Reason::BadNumber},
        {"long real overflow", "1 " + std::string(400, '9') + " 1 1", Reason::BadNumber},
        {"ratio overflow", "1 10 1e-300 1e300", Reason::BadRatio},
        {"total price overflows", "2 2  1 1e308  1 1e308", Reason::BadTotal},
        {"total weight overflows", "2 1  1e308 1  1e308 1", Reason::BadTotal},
        {"total of negative weights overflows", "2 1  -1e308 1  -1e308 1", Reason::BadTotal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            read(c.file);
            ADD_FAILURE() << "accepted";
        } catch (const ProblemError& e) {
            EXPECT_EQ(e.reason(), c.reason) << e.what();
        }
    }
}

// A numeric facet that writes and reads a decimal comma, as many users' locales do.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(ProblemReader, DecimalPointIsIndependentOfTheLocale) {
    const char* cLocale = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = cLocale ? cLocale : "C";
    // Any installed comma locale serves (the install script generates two).
    bool comma = false;
    for (const char* name : {"cs_CZ.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    ASSERT_TRUE(comma) << "no comma locale is installed";
    EXPECT_EQ(*std::localeconv()->decimal_point, ',');
    const std::locale previous = std::locale::global(std::locale(std::locale(), new CommaPunct));
    const Problem p = read("1 10.5 2.25 4.5");
    EXPECT_EQ(p.Capacity, 10.5);
    EXPECT_EQ((*p.Items)[0].Weight, 2.25);
    EXPECT_THROW(read("1 10,5 2 4"), ProblemError);
    std::setlocale(LC_NUMERIC, saved.c_str());
    std::locale::global(previous);
}

TEST(ProblemReader, MaximumCountWithEveryPair) {
    std::string file = "65535 100000";
    for (int i = 0; i < 65535; ++i)
        file += " 1 " + std::to_string(i % 7);
    const Problem p = read(file);
    EXPECT_EQ(p.Items->size(), 65535u);
    EXPECT_EQ(p.MinRatio, 0);
    EXPECT_EQ(p.MaxRatio, 6);
}

TEST(ProblemReader, MissingFileCannotBeOpened) {
    try {
        loadProblem("/nonexistent/problem.txt");
        FAIL() << "loaded";
    } catch (const ProblemError& e) {
        EXPECT_EQ(e.reason(), Reason::CannotOpen);
    }
}

TEST(ProblemReader, PublishedInstancesLoad) {
    const Problem p = loadProblem(KNAPSACK_INSTANCES "/f1_l-d_kp_10_269.txt");
    EXPECT_EQ(p.Items->size(), 10u);
    EXPECT_EQ(p.Capacity, 269);
}

} // namespace
