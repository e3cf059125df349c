#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "config/document.h"
#include "harness/harness.h"
#include "support/replacement.h"

using namespace std::string_literals;

namespace {

using harness::ReadBytes;
using harness::WriteBytes;

// What a save gives for bytes that were read: each LF not preceded by CR
// comes back as CR LF, every other byte as it was.
std::string AsWritten(const std::string &bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

struct WriterTest : harness::DocumentTest {
    // Reads path and writes the document to target.
    void RoundTrip(const std::string &target) {
        ASSERT_EQ(harness::ReadDocument(path).result, 0);
        auto printed = harness::WriteDocument(target);
        EXPECT_EQ(printed.result, 0);
        EXPECT_EQ(printed.output, "");
    }

    // The names in the directory that are not the ones given.
    std::vector<std::string> Strays(std::initializer_list<std::string> known) {
        std::vector<std::string> strays;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path)) {
            std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) strays.push_back(name);
        }
        return strays;
    }
};

TEST_F(WriterTest, WritesBackWhatItRead) {
    const std::string x254(252, 'x'), x255(253, 'x');
    struct Case {
        std::string what, bytes;
    };
    const Case cases[] = {
        {"everyday file",
         "; Bootmix\r\n[menu]\r\n\tA\tWindows 3.1\r\n  b   Plain DOS  \r\n\r\n[SCROLL=3]\r\n"
         "[file=C:\\CONFIG.SYS]\r\nA|B\tFILES=30\r\n\t-A\tDEVICE=C:\\DOS\\EMM386.EXE NOEMS\r\n; end\r\n"},
        {"warnings", "stray\r\n[menu]\r\nA\r\nA,B x\r\n[file=X]\r\nA| y\r\n((((((((((A)))))))))) z\r\n"},
        {"bytes 128 to 255", "[menu]\r\n\tA\tK\xf6nig \x80\xff\r\n"},
        {"lone CRs", "[menu]\r\nA x\ry\r\n\r\r\nA z\r\r"},
        {"last line without line feed", "[menu]\r\nA Windows"},
        {"254, 255, 256 and 300 characters",
         "A " + x254 + "\r\nA " + x255 + "\r\nA " + x255 + "y\r\nA " + std::string(298, 'z') + "\r\n"},
        {"several pieces", "A " + std::string(700, 'w') + "\r\n" + std::string(510, 'v')},
        {"end mark", "[menu]\r\nA Windows\r\n\x1a"},
        {"end mark after a last line without line feed", "[menu]\r\nA Windows\x1a"},
        {"byte 26 inside", "[menu]\r\nA Win\x1a\x64ows\r\n\x1a\r\n\x1a\x1a"},
        {"lone CR before the end mark", "A x\r\x1a"},
        {"LF only", "[menu]\nA Windows\n\n[file=X]\nA y\n"},
        {"mixed line ends", "[menu]\r\nA Windows\n\r\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReleaseDocument();
        WriteBytes(path, c.bytes);
        RoundTrip(path);
        EXPECT_EQ(ReadBytes(path), AsWritten(c.bytes));
        EXPECT_EQ(Strays({"bootmix.cfg"}), std::vector<std::string>{});
    }
}

TEST_F(WriterTest, NullAndEmptiedTextsWriteNothing) {
    WriteBytes(path, "one\r\ntwo\r\nthree\r\n");
    ASSERT_EQ(harness::ReadDocument(path).result, 0);
    Node *one = Document.LineList->head;
    one->succ->name[0] = '\0';
    ListAddTail(Document.LineList, NodeCreate(sizeof(Node), nullptr));
    EXPECT_EQ(harness::WriteDocument(path).result, 0);
    EXPECT_EQ(ReadBytes(path), "one\r\nthree\r\n");
}

TEST_F(WriterTest, AFileThatCannotBeMadeIsReported) {
    const std::string target = dir / "missing/bootmix.cfg";
    auto printed = harness::WriteDocument(target);
    EXPECT_EQ(printed.result, 1);
    EXPECT_EQ(printed.output, "Couldn't create configuration file '" + target +
                                  "': No such file or directory\nConfiguration file not changed.\n");
}

// Saves a document of many lines in a child process whose files may not
// grow beyond 1000 bytes. Gives the child's wait status; its output goes to
// outputPath.
int SaveWithSizeLimit(const std::string &path, const std::string &outputPath, bool ignoreSignal) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        FILE *output = std::freopen(outputPath.c_str(), "w", stdout);
        for (int i = 0; i < 1000; ++i) ListAddTail(Document.LineList, NodeCreate(sizeof(Node), "A DEVICE=HIMEM.SYS\n"));
        struct rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (ignoreSignal) std::signal(SIGXFSZ, SIG_IGN);
        int result = harness::WriteAsTheTools(path.c_str());
        std::fclose(output);
        _exit(result);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// SIGXFSZ is ignored while the file is saved, whatever the program did with
// it before: the write fails and is reported, and the old file stays.
TEST_F(WriterTest, AFailedSaveLeavesTheOldFile) {
    const std::string old = "[menu]\r\nA Old\r\n";
    const std::string output = dir / "output";
    WriteBytes(path, old);
    for (bool ignoredBefore : {true, false}) {
        int status = SaveWithSizeLimit(path, output, ignoredBefore);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ReadBytes(output), "Couldn't write configuration file '" + path +
                                         "': File too large\nConfiguration file not changed.\n");
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(Strays({"bootmix.cfg", "output"}), std::vector<std::string>{});
    }
}

TEST_F(WriterTest, ASymbolicLinkStaysALink) {
    std::filesystem::create_directory(dir / "real");
    WriteBytes(dir / "real/boot.cfg", "[menu]\nA Windows\n");
    // A chain of two links, the second relative to its own directory.
    std::filesystem::create_symlink("boot.cfg", dir / "real/link.cfg");
    std::filesystem::create_symlink(dir / "real/link.cfg", path);
    RoundTrip(path);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "real/link.cfg"));
    EXPECT_EQ(ReadBytes(dir / "real/boot.cfg"), "[menu]\r\nA Windows\r\n");
}

// The save replaces the file that was held and read, in its directory:
// when the file is gone, or another file or a link takes its name
// meanwhile, nothing is written, neither there nor where the link leads.
TEST_F(WriterTest, AFileReplacedMeanwhileIsNotWritten) {
    {
        SCOPED_TRACE("the file is gone");
        WriteBytes(path, "[menu]\r\nA Windows\r\n");
        HeldFile held;
        Failure failure;
        ASSERT_TRUE(OpenHeldFile(path.c_str(), &held, &failure));
        std::filesystem::remove(path);
        EXPECT_EQ(WriteConfigFile(&held, &failure), 1);
        EXPECT_EQ(failure.what, Failed::Replaced);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(Strays({}), std::vector<std::string>{});
    }
    for (bool byLink : {false, true}) {
        SCOPED_TRACE(byLink ? "a link took its place" : "another file took its place");
        WriteBytes(path, "[menu]\r\nA Windows\r\n");
        HeldFile held;
        Failure failure;
        ASSERT_TRUE(OpenHeldFile(path.c_str(), &held, &failure));
        ReaderReport silent = {[](void *, std::int32_t, const char *) {}, nullptr};
        ASSERT_EQ(ReadConfigFile(&held, &silent, &failure), 0);
        WriteBytes(dir / "other.cfg", "theirs\r\n");
        std::filesystem::remove(path);
        if (byLink)
            std::filesystem::create_symlink(dir / "other.cfg", path);
        else
            std::filesystem::rename(dir / "other.cfg", path);
        EXPECT_EQ(WriteConfigFile(&held, &failure), 1);
        EXPECT_EQ(failure.what, Failed::Replaced);
        EXPECT_EQ(ReadBytes(path), "theirs\r\n");
        EXPECT_EQ(std::filesystem::is_symlink(path), byLink);
        std::filesystem::remove(path);
        std::filesystem::remove(dir / "other.cfg");
        EXPECT_EQ(Strays({}), std::vector<std::string>{});
    }
}

// A file that was not there is made only where nothing has its name by
// the last step: a file made there after every check stays, and the new
// file goes.
TEST_F(WriterTest, ANewFileIsNotPutOverOneMadeAfterTheChecks) {
    int directory = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    char name[] = ".bootmix-XXXXXX";
    NewFileGuard guard;
    int fd = CreateNewFile(directory, name, 0600, &guard);
    ASSERT_GE(fd, 0);
    close(fd);
    WriteBytes(path, "theirs\r\n");
    errno = 0;
    EXPECT_FALSE(PutInPlace(&guard, "bootmix.cfg", false));
    EXPECT_EQ(errno, EEXIST);
    RemoveNewFile(&guard);
    EXPECT_EQ(ReadBytes(path), "theirs\r\n");
    EXPECT_EQ(Strays({"bootmix.cfg"}), std::vector<std::string>{});
    close(directory);
}

TEST_F(WriterTest, PermissionBitsAreKeptOrTakenFromTheUmask) {
    WriteBytes(path, "[menu]\r\nA Windows\r\n");
    chmod(path.c_str(), 0640);
    RoundTrip(path);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    mode_t previous = umask(027);
    EXPECT_EQ(harness::WriteDocument(dir / "new.cfg").result, 0);
    umask(previous);
    ASSERT_EQ(stat((dir / "new.cfg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(dir / "new.cfg"), "[menu]\r\nA Windows\r\n");
}

}  // namespace
