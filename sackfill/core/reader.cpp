// Reading a problem's bytes from a file or from standard input. Whatever the source (a folder, a
// device, a FIFO, a pipe from a program that never ends), a load either ends or can be
// abandoned: opening never waits, a regular file is measured before it is read, the reader stops
// at maxInputSize, and a wait for data that is slow to come ends once a stop is requested.

#include "reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <istream>
#include <streambuf>

namespace {

using Reason = ProblemError::Reason;

// what, followed by the system's reason for the failure that errno holds.
std::string becauseOf(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The bytes of a file descriptor, for the reader. Each read waits first until the descriptor is
// ready, in short slices so that a requested stop is seen: a FIFO without a writer reads as
// nothing yet (read() would call it ended), a pipe or a device as slow as it is. Any failure is
// a ProblemError.
class DescriptorBuffer : public std::streambuf {
  public:
    DescriptorBuffer(int fd, std::stop_token stop) : m_fd(fd), m_stop(std::move(stop)) {}

  protected:
    int_type underflow() override {
        for (;;) {
            if (m_stop.stop_requested())
                throw ProblemError(Reason::Abandoned, "the load was abandoned");
            pollfd ready{m_fd, POLLIN, 0};
            const int readyCount = ::poll(&ready, 1, stopCheckMilliseconds);
            if (readyCount < 0 && errno != EINTR)
                throw ProblemError(Reason::ReadFailed, becauseOf("the file cannot be waited for"));
            if (readyCount <= 0)
                continue;
            const ssize_t size = ::read(m_fd, m_bytes.data(), m_bytes.size());
            if (size > 0) {
                setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + size);
                return traits_type::to_int_type(m_bytes[0]);
            }
            if (size == 0)
                return traits_type::eof();
            if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
                throw ProblemError(Reason::ReadFailed, becauseOf("the file cannot be read"));
        }
    }

  private:
    static constexpr int stopCheckMilliseconds = 50;
    int m_fd;
    std::stop_token m_stop;
    std::array<char, 1 << 16> m_bytes{};
};

// Closes a descriptor when it leaves scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

  private:
    int m_fd;
};

} // namespace

Problem readProblemFrom(int fd, std::stop_token stop) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw ProblemError(Reason::ReadFailed, becauseOf("the file cannot be examined"));
    if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > maxInputSize)
        throw ProblemError(Reason::TooLarge, "the file is larger than 16 MiB");
    DescriptorBuffer buffer(fd, std::move(stop));
    std::istream in(&buffer);
    return readProblem(in);
}

Problem loadProblem(const std::filesystem::path& path, std::stop_token stop) {
    // Non-blocking, so that opening a FIFO does not wait for a writer, nor a device for its line.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        throw ProblemError(Reason::CannotOpen, becauseOf("the file cannot be opened"));
    return readProblemFrom(file.get(), std::move(stop));
}
