// Drives the bitlist binary through its command line and checks its output, status and file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    std::string out;
    int status = -1;
};

// Runs bitlist with args; fileSizeLimit, when given, is applied to the child like `ulimit -f`.
Outcome runBitlist(const std::vector<std::string>& args,
                   std::optional<rlim_t> fileSizeLimit = std::nullopt) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (fileSizeLimit) {
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(BITLIST_PATH)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(BITLIST_PATH, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    Outcome run;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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

class BitlistTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("bitlist-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "out.txt";
    }
    void TearDown() override { fs::remove_all(folder); }

    // Only the expected file may be left in the folder: no temporary file survives a run.
    void expectNoStrayFiles() {
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path(), file);
    }

    fs::path folder;
    fs::path file;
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
    const Outcome run = runBitlist({file.string(), "16"}, 64 * 1024);
    EXPECT_EQ(run.out, bad);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(file), "previous");
    expectNoStrayFiles();
}

TEST_F(BitlistTest, DeviceTargetIsWrittenDirectly) {
    EXPECT_EQ(runBitlist({"/dev/null", "10"}).out, done);
}

} // namespace
