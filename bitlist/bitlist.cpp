// bitlist: writes the reflected binary Gray code of a word length to a file, one word per line.
//
//   bitlist FILE N
//
// Prints one line on standard output: "DONE" (exit 0), "Bad parameters" (exit 1) or
// "not exact number of parameters" (exit 2).

#include "int32_syntax.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw WriteError("short write");
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Streams the 2^bits words to fd in large blocks. Word k + 1 differs from word k in the
// bit that is lowest set in k + 1, so each line is the previous one with one digit flipped.
void streamTable(int fd, unsigned bits) {
    const std::size_t lineSize = bits + 2;
    const std::uint64_t lines = std::uint64_t{1} << bits;
    std::string line(bits, '0');
    line += "\r\n";

    constexpr std::size_t blockSize = 1 << 20;
    std::vector<char> block(blockSize + lineSize);
    std::size_t used = 0;
    for (std::uint64_t k = 0; k < lines; ++k) {
        std::memcpy(block.data() + used, line.data(), lineSize);
        used += lineSize;
        if (used >= blockSize) {
            writeAll(fd, block.data(), used);
            used = 0;
        }
        if (k + 1 < lines) {
            const unsigned flip = static_cast<unsigned>(std::countr_zero(k + 1));
            char& digit = line[bits - 1 - flip];
            digit = digit == '0' ? '1' : '0';
        }
    }
    writeAll(fd, block.data(), used);
}

// Size in bytes of the table of 2^bits words, or nothing when it does not fit 64 bits.
std::optional<std::uint64_t> tableSize(unsigned bits) {
    if (bits >= 64)
        return std::nullopt;
    const std::uint64_t lines = std::uint64_t{1} << bits;
    const std::uint64_t lineSize = bits + 2;
    if (lines > UINT64_MAX / lineSize)
        return std::nullopt;
    return lines * lineSize;
}

// Closes fd, reporting a failure of the close itself (some file systems report write errors
// only there).
void closeChecked(int fd) {
    if (::close(fd) != 0 && errno != EINTR)
        throw WriteError("close failed");
}

// Streams the table to fd and closes it, on failure too.
void writeAndClose(int fd, unsigned bits) {
    try {
        streamTable(fd, bits);
    } catch (...) {
        ::close(fd);
        throw;
    }
    closeChecked(fd);
}

// Writes the Gray code table of wordLength digits (1 when wordLength <= 1) to fileName.
// A regular file is replaced only by a complete table: the table goes to a temporary file in
// the same folder, which is renamed over the target once every byte is written. A target that
// is not a regular file (a device, a FIFO) is written directly.
void WriteGrayTable(std::int32_t wordLength, const std::string& fileName) {
    const unsigned bits = static_cast<unsigned>(std::max(wordLength, 1));
    const auto size = tableSize(bits);
    if (!size)
        throw WriteError("table too large");

    std::string target = fileName;
    struct stat existing {};
    const bool exists = ::stat(fileName.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        const int fd = ::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            throw WriteError("cannot open");
        writeAndClose(fd, bits);
        return;
    }
    if (exists) {
        // Replace the file a symbolic link points to, not the link.
        char* resolved = ::realpath(fileName.c_str(), nullptr);
        if (!resolved)
            throw WriteError("cannot resolve");
        target = resolved;
        std::free(resolved);
    }

    std::string folder = std::filesystem::path(target).parent_path().string();
    if (folder.empty())
        folder = ".";
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        throw WriteError("no such folder");
    if (*size > std::uint64_t{fs.f_bavail} * fs.f_frsize)
        throw WriteError("not enough free space");

    std::string temporary = folder + "/.bitlist-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw WriteError("cannot create");
    try {
        mode_t mode = existing.st_mode & 07777;
        if (!exists) {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(fd, mode);
        writeAndClose(fd, bits);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw WriteError("cannot rename");
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

int report(const char* line, int status) {
    std::fputs(line, stdout);
    std::fputs("\r\n", stdout);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Past a file size limit, write() must fail with EFBIG instead of killing the process, so
    // that the failure is reported and the temporary file removed.
    std::signal(SIGXFSZ, SIG_IGN);

    if (argc != 3)
        return report("not exact number of parameters", 2);
    const auto wordLength = parseInt32(argv[2]);
    if (!wordLength)
        return report("Bad parameters", 1);
    try {
        WriteGrayTable(*wordLength, argv[1]);
    } catch (const std::exception&) {
        return report("Bad parameters", 1);
    }
    return report("DONE", 0);
}
