// bitlist: writes the reflected binary Gray code of a word length to a file, one word per line.
//
//   bitlist FILE N
//
// Prints one line on standard output: "DONE" (exit 0), "Bad parameters" (exit 1) or
// "not exact number of parameters" (exit 2). When that line cannot be delivered (standard output
// full, closed or a pipe whose reader left), a DONE becomes exit status 1.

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
#include <utility>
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

// Owns an open file descriptor.
class File {
  public:
    explicit File(int fd = -1) : m_fd(fd) {}
    File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    File& operator=(File&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~File() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

    // Closes the file, reporting a failure of the close itself (some file systems report write
    // errors only there).
    void close() {
        if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
            throw WriteError("close failed");
    }

  private:
    int m_fd;
};

// Streams the table to file and closes it; a regular file is synced to the disk first, so that
// once the table is renamed into place a crash cannot leave an empty file under the name.
void writeTable(File file, unsigned bits, bool sync) {
    streamTable(file.fd(), bits);
    if (sync && ::fsync(file.fd()) != 0)
        throw WriteError("fsync failed");
    file.close();
}

// The signals on which an interrupted run removes its temporary file before it ends.
constexpr int cleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary file a cleanup signal must remove, or null. It is set and cleared only while
// those signals are blocked, so the handler never sees it half-changed.
const char* volatile pendingTemporary = nullptr;

void removeTemporaryAndDie(int number) {
    if (pendingTemporary)
        ::unlink(pendingTemporary);
    // The signal is blocked while its handler runs: raised again with its default action, it
    // ends the program as soon as the handler returns, with the status the signal gives.
    ::signal(number, SIG_DFL);
    ::raise(number);
}

void removeTemporaryOnSignals() {
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    for (int signal : cleanupSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : cleanupSignals) {
        struct sigaction previous {};
        // A signal the caller ignores (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

// Blocks the cleanup signals for its lifetime.
class CleanupSignalsBlocked {
  public:
    CleanupSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : cleanupSignals)
            sigaddset(&set, signal);
        ::sigprocmask(SIG_BLOCK, &set, &m_previous);
    }
    ~CleanupSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
    CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

  private:
    sigset_t m_previous;
};

// A hidden file in folder, removed again (also by a cleanup signal) unless it is renamed over
// its target. file is not open when the folder takes no new file.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& folder) : m_name(folder + "/.bitlist-XXXXXX") {
        const CleanupSignalsBlocked blocked;
        file = File(::mkstemp(m_name.data()));
        if (file)
            pendingTemporary = m_name.c_str();
    }
    ~TemporaryFile() {
        const CleanupSignalsBlocked blocked;
        if (pendingTemporary == m_name.c_str()) {
            ::unlink(m_name.c_str());
            pendingTemporary = nullptr;
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void renameOver(const std::string& target) {
        const CleanupSignalsBlocked blocked;
        if (::rename(m_name.c_str(), target.c_str()) != 0)
            throw WriteError("cannot rename");
        pendingTemporary = nullptr;
    }

    File file;

  private:
    std::string m_name;
};

// Makes a rename in folder durable. A folder the caller may not open for reading is left as it
// is; a file system that cannot sync folders says EINVAL.
void syncFolder(const std::string& folder) {
    const File handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle && ::fsync(handle.fd()) != 0 && errno != EINVAL)
        throw WriteError("folder fsync failed");
}

// The folder that holds path: its parent, or "." for a bare name.
std::filesystem::path folderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent;
}

// The name at the end of path's chain of symbolic links: path itself when it is no link, else
// the file a link points to, existing or not (a dangling link is written through). Like the
// kernel, this refuses a chain of more than 40 links (a loop) and a link in a sticky
// world-writable folder (/tmp) owned by neither the caller nor the folder's owner.
std::string followLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return path;
        const std::filesystem::path folder = folderOf(path);
        struct stat folderStatus {};
        if (::stat(folder.c_str(), &folderStatus) != 0)
            throw WriteError("no such folder");
        const bool shared = (folderStatus.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
        if (shared && link.st_uid != ::geteuid() && link.st_uid != folderStatus.st_uid)
            throw WriteError("link in a shared folder");
        const std::filesystem::path next = std::filesystem::read_symlink(path);
        path = (next.is_absolute() ? next : folder / next).string();
    }
    throw WriteError("too many levels of links");
}

// Writes the table over the old file's own bytes, as a plain create-and-truncate does. Used
// where no replacement can be made that keeps what the old file was; a failure can leave an
// incomplete file.
void writeInPlace(File old, unsigned bits) {
    if (::ftruncate(old.fd(), 0) != 0)
        throw WriteError("cannot truncate");
    writeTable(std::move(old), bits, true);
}

// Writes the table to a temporary file in folder and renames it over target, which old (if
// any) describes. Returns false, having changed nothing, when that replacement could not keep
// what the old file was: the folder takes no new file, or the new file cannot be given the old
// one's owner and group (only root may give a file away).
bool replaceByRename(const std::string& target, const std::string& folder, const struct stat* old,
                     unsigned bits) {
    TemporaryFile temporary(folder);
    if (!temporary.file) {
        if (old)
            return false;
        throw WriteError("cannot create");
    }
    mode_t mode = 0;
    if (old) {
        if (::fchown(temporary.file.fd(), old->st_uid, old->st_gid) != 0)
            return false;
        mode = old->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // After the fchown, which clears the set-user-ID and set-group-ID bits.
    if (::fchmod(temporary.file.fd(), mode) != 0)
        throw WriteError("cannot set the mode");
    writeTable(std::move(temporary.file), bits, true);
    temporary.renameOver(target);
    syncFolder(folder);
    return true;
}

// Writes the Gray code table of wordLength digits (1 when wordLength <= 1) to fileName, or
// through a symbolic link to the file it names. A regular file is replaced only by a complete
// table: the table goes to a temporary file in the same folder, which is renamed over the
// target once every byte is on the disk. An existing file is written only if the caller may
// open it for writing, and keeps its mode, owner and group; where a replacement cannot keep
// them, or the file has other hard links, the file is written in place. A target that is not a
// regular file (a device, a FIFO) is written directly.
void WriteGrayTable(std::int32_t wordLength, const std::string& fileName) {
    const unsigned bits = static_cast<unsigned>(std::max(wordLength, 1));
    const auto size = tableSize(bits);
    if (!size)
        throw WriteError("table too large");

    // A device or FIFO is found as the kernel finds it: /dev/stdout, for one, names a pipe only
    // through the kernel's own links.
    struct stat existing {};
    if (::stat(fileName.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        File device(::open(fileName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!device)
            throw WriteError("cannot open");
        writeTable(std::move(device), bits, false);
        return;
    }

    const std::string target = followLinks(fileName);
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        throw WriteError("cannot reach the file");
    File old;
    if (exists) {
        // The kernel decides whether the caller may write the file, following fileName's links
        // as any other program would.
        old = File(::open(fileName.c_str(), O_WRONLY | O_CLOEXEC));
        struct stat opened {};
        if (!old || ::fstat(old.fd(), &opened) != 0 || opened.st_dev != existing.st_dev ||
            opened.st_ino != existing.st_ino)
            throw WriteError("cannot open");
    }

    const std::string folder = folderOf(target).string();
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        throw WriteError("no such folder");
    if (*size > std::uint64_t{fs.f_bavail} * fs.f_frsize)
        throw WriteError("not enough free space");

    if (exists && existing.st_nlink > 1) {
        writeInPlace(std::move(old), bits);
        return;
    }
    if (!replaceByRename(target, folder, exists ? &existing : nullptr, bits))
        writeInPlace(std::move(old), bits);
}

// Prints the outcome line; a line that cannot be delivered turns success into status 1.
int report(const char* line, int status) {
    const bool delivered = std::fputs(line, stdout) >= 0 && std::fputs("\r\n", stdout) >= 0 &&
                           std::fflush(stdout) == 0;
    return delivered || status != 0 ? status : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Past a file size limit, write() must fail with EFBIG instead of killing the process, so
    // that the failure is reported and the temporary file removed.
    std::signal(SIGXFSZ, SIG_IGN);
    // Likewise a FIFO or standard output whose reader left fails the write with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    removeTemporaryOnSignals();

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
