// Hostile sources of problem bytes: failing reads, endless or huge inputs, FIFOs. Each load must
// end, and with the reason the reader gives, never with another exception.

#include "problem.h"
#include "reader.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <ios>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Reason = ProblemError::Reason;

const std::string example = "3 10.5 5 10 4 40 6 30";

// The reason a load fails with, or nothing when it succeeds.
std::optional<Reason> failure(const std::function<Problem()>& load) {
    try {
        load();
        return std::nullopt;
    } catch (const ProblemError& e) {
        return e.reason();
    }
}

// Gives the bytes of text, then fails the way its caller says (std::filebuf throws
// std::ios_base::failure on an I/O error).
class FailingBuffer : public std::streambuf {
  public:
    FailingBuffer(std::string text, std::function<void()> fail)
        : m_text(std::move(text)), m_fail(std::move(fail)) {}

  protected:
    int_type underflow() override {
        if (!m_given && !m_text.empty()) {
            m_given = true;
            setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
            return traits_type::to_int_type(m_text[0]);
        }
        m_fail();
        return traits_type::eof();
    }

  private:
    std::string m_text;
    std::function<void()> m_fail;
    bool m_given = false;
};

// Repeats pattern after prefix for ever, as a program writing into a pipe might.
class EndlessBuffer : public std::streambuf {
  public:
    EndlessBuffer(std::string prefix, const std::string& pattern) : m_bytes(std::move(prefix)) {
        m_pattern.reserve(1 << 16);
        while (m_pattern.size() < (1 << 16))
            m_pattern += pattern;
    }

  protected:
    int_type underflow() override {
        if (!m_bytes.empty()) {
            m_bytes.swap(m_current);
            m_bytes.clear();
        } else {
            m_current = m_pattern;
        }
        setg(m_current.data(), m_current.data(), m_current.data() + m_current.size());
        return traits_type::to_int_type(m_current[0]);
    }

  private:
    std::string m_bytes;
    std::string m_pattern;
    std::string m_current;
};

TEST(ProblemInput, ReadFailuresAreProblemErrors) {
    struct Case {
        const char* name;
        std::string before;
        std::function<void()> fail;
    };
    const auto ioFailure = [] { throw std::ios_base::failure("underflow error reading the file"); };
    const std::vector<Case> cases = {
        {"I/O error at once", "", ioFailure},
        {"I/O error between pairs", "3 10.5 5 10 ", ioFailure},
        {"I/O error inside a number", "3 10.5 5 1", ioFailure},
        {"out of memory in the buffer", "3 10.5 ", [] { throw std::bad_alloc(); }},
        {"some other exception", "3", [] { throw 42; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailingBuffer buffer(c.before, c.fail);
        std::istream in(&buffer);
        EXPECT_EQ(failure([&] { return readProblem(in); }), Reason::ReadFailed);
    }
}

TEST(ProblemInput, EndlessSourcesEndAtTheSizeBound) {
    struct Case {
        const char* name;
        std::string prefix;
        std::string pattern;
        Reason reason;
    };
    const std::vector<Case> cases = {
        {"NUL bytes, as /dev/zero", "", std::string(1, '\0'), Reason::TooLarge},
        {"spaces after the count", "3 ", " ", Reason::TooLarge},
        {"blank lines after a pair", "2 10 1 1\n", "\r\n", Reason::TooLarge},
        {"one endless token", "3 ", "1", Reason::BadNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EndlessBuffer buffer(c.prefix, c.pattern);
        std::istream in(&buffer);
        EXPECT_EQ(failure([&] { return readProblem(in); }), c.reason);
    }
}

TEST(ProblemInput, AStreamIsReadUpToTheSizeBound) {
    std::string atBound = example;
    atBound.resize(maxInputSize, ' ');
    std::istringstream whole(atBound);
    EXPECT_EQ(readProblem(whole).Items->size(), 3u);

    // Data that ends only after the bound is refused, though no token is too long.
    std::string beyond = "3 10.5 5 10 4 40 6";
    beyond.resize(maxInputSize, '\n');
    beyond += " 30";
    std::istringstream tooLong(beyond);
    EXPECT_EQ(failure([&] { return readProblem(tooLong); }), Reason::TooLarge);
}

// A folder of its own for the files a test makes.
class ProblemFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("sackfill_input_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // A file holding text, then holes up to size bytes (they read as NUL bytes).
    std::filesystem::path sparseFile(const char* name, const std::string& text,
                                     std::uint64_t size) {
        const auto path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        std::filesystem::resize_file(path, size);
        return path;
    }
    std::filesystem::path fifo(const char* name) {
        const auto path = m_folder / name;
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    std::filesystem::path m_folder;
};

TEST_F(ProblemFiles, SourcesThatCannotBeReadAreRefused) {
    struct Case {
        const char* name;
        std::filesystem::path path;
        Reason reason;
    };
    const std::vector<Case> cases = {
        {"a folder", TESTDATA, Reason::ReadFailed},
        {"a missing file", m_folder / "missing.txt", Reason::CannotOpen},
        {"/dev/zero", "/dev/zero", Reason::TooLarge},
        {"/dev/null", "/dev/null", Reason::MissingData},
        {"10 GB sparse file", sparseFile("huge.txt", example, std::uint64_t{10} << 30),
         Reason::TooLarge},
        {"one byte over the bound", sparseFile("over.txt", example, maxInputSize + 1),
         Reason::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] { return loadProblem(c.path); }), c.reason);
    }
    // A file that reads as an error in the middle: Linux gives EIO for unmapped memory.
    if (std::filesystem::exists("/proc/self/mem")) {
        EXPECT_EQ(failure([] { return loadProblem("/proc/self/mem"); }), Reason::ReadFailed);
    }
}

TEST_F(ProblemFiles, AFileAtTheBoundLoads) {
    const Problem p = loadProblem(sparseFile("bound.txt", example, maxInputSize));
    EXPECT_EQ(p.Items->size(), 3u);
    EXPECT_EQ(p.Capacity, 10.5);
}

TEST_F(ProblemFiles, AFifoIsReadAsItsWriterWrites) {
    const auto path = fifo("slow");
    // The writer's open waits for the reader, and the reader waits for the writer's bytes.
    std::thread writer([&] {
        std::ofstream out(path, std::ios::binary);
        out << "3 10.5 5 10 " << std::flush;
        out << "4 40 6 30";
    });
    Problem p;
    const auto failed = failure([&] { return p = loadProblem(path); });
    writer.join();
    EXPECT_EQ(failed, std::nullopt);
    EXPECT_EQ(p.Items->size(), 3u);
    EXPECT_EQ(p.MaxRatio, 10);
}

TEST_F(ProblemFiles, AWaitForASilentWriterCanBeAbandoned) {
    const auto path = fifo("silent");
    // Held open for writing (O_RDWR does not wait for a reader); it writes the count only.
    const int silent = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(silent, 0);
    ASSERT_EQ(::write(silent, "3 ", 2), 2);
    std::stop_source stop;
    auto load = std::async(std::launch::async, [&] {
        return failure([&] { return loadProblem(path, stop.get_token()); });
    });
    // Once the count has been taken from the FIFO, the reader waits for the capacity.
    for (int pending = 1; pending > 0;)
        ASSERT_EQ(::ioctl(silent, FIONREAD, &pending), 0);
    stop.request_stop();
    EXPECT_EQ(load.get(), Reason::Abandoned);
    ::close(silent);

    // Nobody has opened this one for writing: the reader waits for a writer until stopped.
    const auto nobody = fifo("nobody");
    std::stop_source stopWaiting;
    auto wait = std::async(std::launch::async, [&] {
        return failure([&] { return loadProblem(nobody, stopWaiting.get_token()); });
    });
    stopWaiting.request_stop();
    EXPECT_EQ(wait.get(), Reason::Abandoned);
}

TEST(ProblemInput, ReadsAnOpenDescriptor) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], example.data(), example.size()),
              static_cast<ssize_t>(example.size()));
    ::close(ends[1]);
    const Problem p = readProblemFrom(ends[0]);
    ::close(ends[0]);
    EXPECT_EQ(p.Items->size(), 3u);

    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    EXPECT_EQ(failure([&] { return readProblemFrom(ends[0]); }), Reason::MissingData);
    ::close(ends[0]);
}

} // namespace
