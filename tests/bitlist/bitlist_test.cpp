// Drives the bitlist binary through its command line and checks its output, status and file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct User {
    uid_t uid;
    gid_t gid;
};

struct Options {
    std::optional<rlim_t> fileSizeLimit; // applied to the child like `ulimit -f`
    std::optional<User> user;            // run as this user (the tests must run as root)
    bool hangupIgnored = false;          // start with SIGHUP ignored, as nohup does
};

// What a run printed and how it ended: status is the exit status, or -1 when a signal (signal)
// ended it.
struct Outcome {
    std::string out;
    int status = -1;
    int signal = 0;
};

struct Child {
    pid_t pid;
    int outFd; // read end of the child's standard output, or -1
};

// Starts bitlist with args and its standard output on outFd (closed when -1).
pid_t startBitlist(const std::vector<std::string>& args, int outFd, const Options& options) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (outFd >= 0)
        ::dup2(outFd, STDOUT_FILENO);
    else
        ::close(STDOUT_FILENO);
    if (options.fileSizeLimit) {
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Whatever the test runner ignores or blocks, bitlist starts with the usual dispositions.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(signal, SIG_DFL);
    if (options.hangupIgnored)
        std::signal(SIGHUP, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.user && (::setgroups(0, nullptr) != 0 || ::setgid(options.user->gid) != 0 ||
                         ::setuid(options.user->uid) != 0))
        ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(BITLIST_PATH)};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(BITLIST_PATH, argv.data());
    ::_exit(127);
}

// Starts bitlist with its standard output captured.
Child startCaptured(const std::vector<std::string>& args, const Options& options) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = startBitlist(args, pipeFds[1], options);
    ::close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// Reads what the child prints until it ends, and how it ended.
Outcome finish(const Child& child) {
    Outcome run;
    if (child.outFd >= 0) {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(child.outFd, buffer, sizeof buffer)) > 0)
            run.out.append(buffer, static_cast<std::size_t>(n));
        ::close(child.outFd);
    }
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

Outcome runBitlist(const std::vector<std::string>& args, const Options& options = {}) {
    return finish(startCaptured(args, options));
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary file of bitlist's in folder that holds part of the table, if there is one.
bool temporaryWithDataIn(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().starts_with(".bitlist-") && entry.file_size(error) > 0)
            return true;
    return false;
}

class BitlistTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("bitlist-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0755));
        file = folder / "out.txt";
    }
    void TearDown() override {
        // Folders a case made unwritable become removable again.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_directory(error) && !entry.is_symlink(error))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder, error);
    }

    // Only the expected file may be left in the folder: no temporary file survives a run.
    void expectNoStrayFiles() {
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path(), file);
    }

    fs::path folder;
    fs::path file;
};

// Runs bitlist as an ordinary user, for whom permissions count: as nobody when the tests run as
// root, else as the current user. Files and folders "of the user" belong to that user; the
// other user is root.
class OrdinaryUserTest : public BitlistTest {
  protected:
    void SetUp() override {
        BitlistTest::SetUp();
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            GTEST_SKIP() << "running as root, but there is no user nobody to run bitlist as";
        user = User{nobody->pw_uid, nobody->pw_gid};
        // Check in a child that the switch works here and that nobody can reach the folder and
        // run bitlist.
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 ||
                ::setuid(user->uid) != 0)
                ::_exit(1);
            if (::access(folder.c_str(), X_OK) != 0)
                ::_exit(2);
            ::_exit(::access(BITLIST_PATH, X_OK) == 0 ? 0 : 3);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 1)
            GTEST_SKIP() << "running as root, but cannot switch to user nobody (no CAP_SETUID?)";
        if (WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "user nobody cannot reach the test folder " << folder;
        if (WEXITSTATUS(status) != 0)
            GTEST_SKIP() << "user nobody cannot run " << BITLIST_PATH;
    }

    // Gives path (not the file a link names) to the user.
    void giveToUser(const fs::path& path) {
        if (user) {
            ASSERT_EQ(::lchown(path.c_str(), user->uid, user->gid), 0) << path;
        }
    }

    Options asUser() const { return Options{std::nullopt, user, false}; }

    std::optional<User> user; // nobody when the tests run as root
};

const std::string done = "DONE\r\n";
const std::string bad = "Bad parameters\r\n";
const std::string table1 = "0\r\n1\r\n";
const std::string table2 = "00\r\n01\r\n11\r\n10\r\n";
const std::string table3 = "000\r\n001\r\n011\r\n010\r\n110\r\n111\r\n101\r\n100\r\n";

struct Case {
    const char* name;
    std::vector<std::string> args; // "@" stands for the output file
    std::string out;
    int status;
    std::optional<std::string> file; // nothing: no file is created
};

TEST_F(BitlistTest, CommandLines) {
    const std::string notExact = "not exact number of parameters\r\n";
    const std::vector<Case> cases = {
        {"n=1", {"@", "1"}, done, 0, table1},
        {"n=2", {"@", "2"}, done, 0, table2},
        {"n=3", {"@", "3"}, done, 0, table3},
        {"n=0", {"@", "0"}, done, 0, table1},
        {"negative", {"@", "-7"}, done, 0, table1},
        {"most negative", {"@", "-2147483648"}, done, 0, table1},
        {"plus sign", {"@", "+2"}, done, 0, table2},
        {"dollar hex", {"@", "$3"}, done, 0, table3},
        {"x hex", {"@", "x2"}, done, 0, table2},
        {"0x hex", {"@", "0x3"}, done, 0, table3},
        {"negative hex", {"@", "-$A"}, done, 0, table1},
        {"one argument", {"@"}, notExact, 2, std::nullopt},
        {"no argument", {}, notExact, 2, std::nullopt},
        {"three arguments", {"@", "2", "3"}, notExact, 2, std::nullopt},
        {"letters", {"@", "abc"}, bad, 1, std::nullopt},
        {"empty", {"@", ""}, bad, 1, std::nullopt},
        {"trailing junk", {"@", "3a"}, bad, 1, std::nullopt},
        {"decimal point", {"@", "2.0"}, bad, 1, std::nullopt},
        {"bare prefix", {"@", "0x"}, bad, 1, std::nullopt},
        {"double sign", {"@", "--2"}, bad, 1, std::nullopt},
        {"beyond 32 bits", {"@", "2147483648"}, bad, 1, std::nullopt},
        {"beyond 64-bit counter", {"@", "64"}, bad, 1, std::nullopt},
        {"larger than the disk", {"@", "50"}, bad, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        std::vector<std::string> args = c.args;
        for (auto& a : args)
            if (a == "@")
                a = file.string();
        const Outcome run = runBitlist(args);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(readFile(file), c.file);
        expectNoStrayFiles();
    }
}

TEST_F(BitlistTest, MissingFolderIsBadParameters) {
    const Outcome run = runBitlist({(folder / "missing" / "out.txt").string(), "3"});
    EXPECT_EQ(run.out, bad);
    EXPECT_EQ(run.status, 1);
}

TEST_F(BitlistTest, TargetThatIsAFolderIsBadParameters) {
    const Outcome run = runBitlist({folder.string(), "3"});
    EXPECT_EQ(run.out, bad);
    EXPECT_EQ(run.status, 1);
}

TEST_F(BitlistTest, ExistingFileIsOverwrittenCompletely) {
    writeFile(file, std::string(1000, 'x'));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Outcome run = runBitlist({file.string(), "2"});
    EXPECT_EQ(run.out, done);
    EXPECT_EQ(readFile(file), table2);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    expectNoStrayFiles();
}

TEST_F(BitlistTest, SymbolicLinkTargetIsReplacedThroughTheLink) {
    writeFile(file, "old");
    const fs::path link = folder / "link.txt";
    fs::create_symlink(file, link);
    EXPECT_EQ(runBitlist({link.string(), "1"}).out, done);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(file), table1);
}

TEST_F(BitlistTest, LongTableFollowsTheReflectionRule) {
    const unsigned n = 12;
    ASSERT_EQ(runBitlist({file.string(), std::to_string(n)}).out, done);
    const std::string bytes = readFile(file).value();
    ASSERT_EQ(bytes.size(), (std::size_t{1} << n) * (n + 2));
    for (std::size_t k = 0; k < (std::size_t{1} << n); ++k) {
        const std::size_t gray = k ^ (k >> 1);
        std::string word;
        for (unsigned b = n; b-- > 0;)
            word += (gray >> b) & 1 ? '1' : '0';
        ASSERT_EQ(bytes.substr(k * (n + 2), n + 2), word + "\r\n") << "line " << k;
    }
}

TEST_F(BitlistTest, DiskFullIsBadParameters) {
    const Outcome run = runBitlist({"/dev/full", "3"});
    EXPECT_EQ(run.out, bad);
    EXPECT_EQ(run.status, 1);
}

TEST_F(BitlistTest, FileSizeLimitLeavesThePreviousFileIntact) {
    writeFile(file, "previous");
    // n = 16 needs 1 MiB; the limit allows 64 KiB.
    const Outcome run = runBitlist({file.string(), "16"}, Options{64 * 1024, std::nullopt, false});
    EXPECT_EQ(run.out, bad);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(file), "previous");
    expectNoStrayFiles();
}

TEST_F(BitlistTest, DeviceTargetIsWrittenDirectly) {
    EXPECT_EQ(runBitlist({"/dev/null", "10"}).out, done);
    // A pipe, named through the kernel's links of /proc/self/fd.
    EXPECT_EQ(runBitlist({"/dev/stdout", "2"}).out, table2 + done);
}

// Whether an existing file may be replaced is the kernel's answer to opening it for writing;
// where the folder takes no new file or the file is another user's, it is written in place.
// Either way the file keeps its owner, group and mode, and no temporary file is left.
struct PermissionCase {
    const char* name;
    fs::perms folderMode;
    bool folderOfUser;
    std::optional<fs::perms> fileMode; // nothing: no file before the run
    bool fileOfUser;
    bool written;
};

class PermissionTest : public OrdinaryUserTest {
  protected:
    void check(const std::vector<PermissionCase>& cases) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const PermissionCase& c = cases[i];
            SCOPED_TRACE(c.name);
            const fs::path sub = folder / ("case" + std::to_string(i));
            const fs::path target = sub / "out.txt";
            fs::create_directory(sub);
            if (c.fileMode) {
                writeFile(target, "old");
                fs::permissions(target, *c.fileMode);
                if (c.fileOfUser)
                    giveToUser(target);
            }
            if (c.folderOfUser)
                giveToUser(sub);
            fs::permissions(sub, c.folderMode);
            struct stat before {};
            const bool existed = ::stat(target.c_str(), &before) == 0;

            const Outcome run = runBitlist({target.string(), "2"}, asUser());
            EXPECT_EQ(run.out, c.written ? done : bad);
            EXPECT_EQ(run.status, c.written ? 0 : 1);
            std::optional<std::string> expected;
            if (c.written)
                expected = table2;
            else if (existed)
                expected = "old";
            EXPECT_EQ(readFile(target), expected);
            if (existed) {
                struct stat after {};
                ASSERT_EQ(::stat(target.c_str(), &after), 0);
                EXPECT_EQ(after.st_uid, before.st_uid);
                EXPECT_EQ(after.st_gid, before.st_gid);
                EXPECT_EQ(after.st_mode, before.st_mode);
            }
            const auto left =
                expected ? std::vector<std::string>{"out.txt"} : std::vector<std::string>{};
            EXPECT_EQ(namesIn(sub), left);
        }
    }
};

TEST_F(PermissionTest, OwnFiles) {
    check({
        {"own file", fs::perms(0755), true, fs::perms(0640), true, true},
        {"new file", fs::perms(0755), true, std::nullopt, true, true},
        {"read-only file", fs::perms(0755), true, fs::perms(0444), true, false},
        {"writable file in an unwritable folder", fs::perms(0555), true, fs::perms(0644), true,
         true},
        {"new file in an unwritable folder", fs::perms(0555), true, std::nullopt, true, false},
    });
}

TEST_F(PermissionTest, OtherUsersFilesAndFolders) {
    if (!user)
        GTEST_SKIP() << "needs root to make files of two users";
    check({
        {"another user's file", fs::perms(0755), true, fs::perms(0644), false, false},
        {"another user's writable file", fs::perms(0755), true, fs::perms(0666), false, true},
        {"another user's writable file in a sticky folder", fs::perms(01777), false,
         fs::perms(0666), false, true},
        {"own file in another user's sticky folder", fs::perms(01777), false, fs::perms(0640), true,
         true},
        {"own file in another user's folder", fs::perms(0755), false, fs::perms(0640), true, true},
    });
}

TEST_F(BitlistTest, RootReplacesAFileKeepingItsOwnerGroupAndMode) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and a user nobody to make a file of another user";
    writeFile(file, "old");
    ASSERT_EQ(::chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    fs::permissions(file, fs::perms(0640));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    EXPECT_EQ(runBitlist({file.string(), "2"}).out, done);
    EXPECT_EQ(readFile(file), table2);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, nobody->pw_uid);
    EXPECT_EQ(after.st_gid, nobody->pw_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced as a whole, not written in place";
    expectNoStrayFiles();
}

TEST_F(BitlistTest, FileWithOtherHardLinksIsWrittenThroughAllOfThem) {
    writeFile(file, "old");
    const fs::path second = folder / "second.txt";
    fs::create_hard_link(file, second);
    EXPECT_EQ(runBitlist({file.string(), "2"}).out, done);
    EXPECT_EQ(readFile(file), table2);
    EXPECT_EQ(readFile(second), table2);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"out.txt", "second.txt"}));
}

// A link is written through to the file it names, existing or not; the links stay as they
// are. "@" in a link's target stands for the case's folder.
struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // the first one is bitlist's argument
    const char* written;                                    // where the table lands; null: refused
};

TEST_F(OrdinaryUserTest, SymbolicLinks) {
    const std::vector<LinkCase> cases = {
        {"dangling link", {{"out.txt", "target.txt"}}, "target.txt"},
        {"dangling link relative to its own folder",
         {{"sub/out.txt", "../target.txt"}},
         "target.txt"},
        {"dangling absolute link", {{"out.txt", "@/sub/target.txt"}}, "sub/target.txt"},
        {"chain of links",
         {{"out.txt", "link2.txt"}, {"link2.txt", "sub/target.txt"}},
         "sub/target.txt"},
        {"link loop", {{"out.txt", "link2.txt"}, {"link2.txt", "out.txt"}}, nullptr},
        {"link to itself", {{"out.txt", "out.txt"}}, nullptr},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LinkCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path base = folder / ("case" + std::to_string(i));
        fs::create_directories(base / "sub");
        giveToUser(base);
        giveToUser(base / "sub");
        for (const auto& [name, to] : c.links) {
            const std::string target = to.starts_with("@") ? base.string() + to.substr(1) : to;
            fs::create_symlink(target, base / name);
        }

        const Outcome run = runBitlist({(base / c.links.front().first).string(), "2"}, asUser());
        EXPECT_EQ(run.out, c.written ? done : bad);
        EXPECT_EQ(run.status, c.written ? 0 : 1);
        if (c.written) {
            EXPECT_EQ(readFile(base / c.written), table2);
        }
        for (const auto& [name, to] : c.links)
            EXPECT_TRUE(fs::is_symlink(base / name)) << name;
        for (const fs::path& f : {base, base / "sub"})
            for (const std::string& name : namesIn(f))
                EXPECT_FALSE(name.starts_with(".bitlist-")) << "temporary file left";
    }
}

TEST_F(BitlistTest, LinkInASharedFolderOfAnotherUserIsNotFollowed) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and a user nobody to make a link of another user";
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    fs::create_symlink("planted.txt", shared / "theirs.txt");
    ASSERT_EQ(::lchown((shared / "theirs.txt").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    fs::create_symlink("mine-target.txt", shared / "mine.txt");

    const Outcome refused = runBitlist({(shared / "theirs.txt").string(), "2"});
    EXPECT_EQ(refused.out, bad);
    EXPECT_FALSE(fs::exists(shared / "planted.txt"));
    EXPECT_EQ(runBitlist({(shared / "mine.txt").string(), "2"}).out, done);
    EXPECT_EQ(readFile(shared / "mine-target.txt"), table2);
}

TEST_F(OrdinaryUserTest, FifoWhoseReaderLeavesIsBadParameters) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::permissions(fifo, fs::perms(0666));
    std::thread reader([&fifo] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buffer[100];
        std::size_t got = 0;
        ssize_t n = 1;
        while (fd >= 0 && got < sizeof buffer && n > 0) {
            n = ::read(fd, buffer + got, sizeof buffer - got);
            got += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        ::close(fd);
    });
    const Outcome run = runBitlist({fifo.string(), "20"}, asUser());
    // Should bitlist never have opened the FIFO, this lets the reader go.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    reader.join();
    EXPECT_EQ(run.out, bad);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.signal, 0);
}

// The outcome line that cannot be delivered: a DONE nobody sees is no success.
TEST_F(OrdinaryUserTest, StatusLineNotDelivered) {
    enum class Output { Full, Closed, PipeWithoutReader };
    struct Case {
        const char* name;
        Output output;
        std::vector<std::string> args; // "@" stands for the output file
        int status;
    };
    const std::vector<Case> cases = {
        {"DONE into a full output", Output::Full, {"@", "3"}, 1},
        {"DONE into a closed output", Output::Closed, {"@", "3"}, 1},
        {"DONE into a pipe without reader", Output::PipeWithoutReader, {"@", "3"}, 1},
        {"usage error into a full output", Output::Full, {"@"}, 2},
    };
    giveToUser(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        std::vector<std::string> args = c.args;
        for (auto& a : args)
            if (a == "@")
                a = file.string();
        int outFd = -1;
        if (c.output == Output::Full)
            outFd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (c.output == Output::PipeWithoutReader) {
            int pipeFds[2];
            ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
            ::close(pipeFds[0]);
            outFd = pipeFds[1];
        }
        const pid_t pid = startBitlist(args, outFd, asUser());
        if (outFd >= 0)
            ::close(outFd);
        const Outcome run = finish({pid, -1});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.signal, 0);
        if (c.status == 1) {
            EXPECT_EQ(readFile(file), table3);
        }
        expectNoStrayFiles();
    }
}

// Starts bitlist and stops it (SIGSTOP) while its temporary file in folder holds part of the
// table. Returns nothing when the run ended before that could be seen.
std::optional<Child> stopMidWrite(const std::vector<std::string>& args, const fs::path& folder,
                                  const Options& options) {
    const Child child = startCaptured(args, options);
    int status = 0;
    while (::waitpid(child.pid, &status, WNOHANG) == 0) {
        if (!temporaryWithDataIn(folder)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ::kill(child.pid, SIGSTOP);
        ::waitpid(child.pid, &status, WUNTRACED);
        if (!WIFSTOPPED(status))
            break;
        if (temporaryWithDataIn(folder))
            return child;
        ::kill(child.pid, SIGCONT);
        finish(child);
        return std::nullopt;
    }
    ::close(child.outFd);
    return std::nullopt;
}

// A signal that ends bitlist mid-write leaves the old file as it was and no temporary file,
// and the program ends as that signal ends it; a hang-up that the caller ignores (nohup) is
// ignored.
TEST_F(BitlistTest, SignalMidWrite) {
    struct Case {
        const char* name;
        int signal;
        bool hangupIgnored;
    };
    const std::vector<Case> cases = {
        {"SIGINT", SIGINT, false},
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGHUP under nohup", SIGHUP, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, "previous");
        Options options;
        options.hangupIgnored = c.hangupIgnored;
        // Larger tables take longer to write, if a smaller one ends before it can be caught.
        std::optional<Child> child;
        for (unsigned n = 22; n <= 26 && !child; n += 2)
            child = stopMidWrite({file.string(), std::to_string(n)}, folder, options);
        ASSERT_TRUE(child) << "every run ended before it could be stopped mid-write";
        ::kill(child->pid, c.signal);
        ::kill(child->pid, SIGCONT);
        const Outcome run = finish(*child);
        if (c.hangupIgnored) {
            EXPECT_EQ(run.out, done);
            EXPECT_EQ(run.status, 0);
            EXPECT_GT(fs::file_size(file), 22u << 22);
        } else {
            EXPECT_EQ(run.signal, c.signal);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(readFile(file), "previous");
        }
        expectNoStrayFiles();
    }
}

} // namespace
