#pragma once

#include "item.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct ExactNumbers;

// A loaded knapsack problem. The ratios are Price / Weight over all items.
struct Problem {
    TSeznam Items = std::make_shared<const std::vector<TItem>>();
    // The numbers exactly as the file wrote them, where one has more significant digits than
    // a double holds (16 or more); otherwise none, and each double is its shortest decimal.
    std::shared_ptr<const ExactNumbers> Exact;
    double Capacity = 0;
    double MinRatio = 0;
    double MaxRatio = 0;
};

// Why a problem file was rejected.
class ProblemError : public std::runtime_error {
  public:
    enum class Reason {
        CannotOpen,  // the file cannot be opened
        ReadFailed,  // reading failed: an I/O error, a folder, a device that cannot be read
        TooLarge,    // the input is larger than maxInputSize
        BadNumber,   // a token is not a number of the kind expected
        BadCount,    // the item count is outside 1 ... 65535
        MissingData, // the data ends before the count, the capacity and every pair
        ZeroWeight,  // an item weighs 0, so its ratio is undefined
        BadRatio,    // an item's ratio overflows a double
        BadTotal,    // the total of the positive prices or of the absolute weights overflows
        Abandoned,   // the caller asked the load to stop before it ended
    };
    // what: the cause in English, for a command line; the window shows one fixed message.
    ProblemError(Reason reason, const std::string& what)
        : std::runtime_error(what), m_reason(reason) {}
    Reason reason() const { return m_reason; }

  private:
    Reason m_reason;
};

// Largest item count a problem may have.
inline constexpr std::int32_t maxItemCount = 65535;

// Largest input a problem is read from: 16 MiB, about twice a file of 65535 items whose every
// number is 64 bytes long. Reading stops there, so an endless source (/dev/zero) cannot hold a
// load for long.
inline constexpr std::uint64_t maxInputSize = std::uint64_t{1} << 24;

// Reads a problem from the bytes of a problem file; throws ProblemError, whatever the stream's
// buffer throws included (as ReadFailed).
Problem readProblem(std::istream& in);
