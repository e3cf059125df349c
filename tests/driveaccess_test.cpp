// The drive of a directory, operation by operation, on a real directory:
// names looked up as DOS does, new files beside their places, and links
// that are never followed.
#include "boot-tool/driveaccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "harness/harness.h"

namespace {

using harness::ReadBytes;
using harness::ScratchDir;
using harness::Tree;
using harness::WriteBytes;

// The drive's root is a folder inside the scratch directory, not the scratch directory itself, so
// a test can put files beside the drive and check that nothing reached them. OpenDirectoryDrive
// fills the table of operations, and drive.state goes back into each call.
struct DirectoryDrive : testing::Test {
    ScratchDir dir;
    std::string root = dir / "drive";
    DriveAccess drive{};
    void SetUp() override {
        ASSERT_EQ(mkdir(root.c_str(), 0777), 0);
        ASSERT_TRUE(OpenDirectoryDrive(root.c_str(), &drive));
    }
    // Runs after the test body, so a test that closes the drive itself has to open it again before
    // it ends.
    void TearDown() override { drive.close(drive.state, true); }
    // A look succeeds for an absent name as well: absence comes back as EntryKind::Missing in the
    // entry, while false means that the look could not be made.
    DriveEntry Look(const char *folder, const char *name) {
        DriveEntry entry;
        EXPECT_TRUE(drive.look(drive.state, folder, name, &entry)) << folder << " " << name;
        return entry;
    }
};

TEST_F(DirectoryDrive, LooksUpNamesIgnoringCase) {
    ASSERT_EQ(mkdir((root + "/Win").c_str(), 0777), 0);
    WriteBytes(root + "/Win/system.ini", "abc");
    WriteBytes(root + "/config.sys", "1");
    WriteBytes(root + "/Config.Sys", "22");
    ASSERT_EQ(symlink("/etc/passwd", (root + "/LINK.TXT").c_str()), 0);

    DriveEntry ini = Look("Win", "SYSTEM.INI");
    EXPECT_EQ(ini.kind, EntryKind::File);
    EXPECT_STREQ(ini.name, "system.ini");
    EXPECT_STREQ(ini.twin, "");
    EXPECT_EQ(ini.size, 3u);
    EXPECT_EQ(Look("", "win").kind, EntryKind::Folder);
    // Both spellings are there: the one asked for, and the other as its twin.
    DriveEntry config = Look("", "Config.Sys");
    EXPECT_STREQ(config.name, "Config.Sys");
    EXPECT_STREQ(config.twin, "config.sys");
    // Neither spelling matches exactly, and 'C' (67) sorts before 'c' (99).
    EXPECT_STREQ(Look("", "CONFIG.SYS").name, "Config.Sys");  // the first in byte order
    EXPECT_EQ(Look("", "link.txt").kind, EntryKind::Link);
    EXPECT_EQ(Look("", "NONE").kind, EntryKind::Missing);
    // A missing folder gives a missing entry, not a failed look; a link in the folder's place does
    // fail, as the next test shows.
    EXPECT_EQ(Look("NONE", "X").kind, EntryKind::Missing);

    chmod((root + "/Win/system.ini").c_str(), 0444);
    EXPECT_TRUE(Look("Win", "SYSTEM.INI").readOnly);
}

TEST_F(DirectoryDrive, NeverGoesThroughALink) {
    ASSERT_EQ(mkdir((dir / "outside").c_str(), 0777), 0);
    WriteBytes(dir / "outside/FILE.TXT", "theirs");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (root + "/DIR").c_str()), 0);
    ASSERT_EQ(symlink((dir / "outside/FILE.TXT").c_str(), (root + "/FILE.TXT").c_str()), 0);

    DriveEntry entry;
    // Cleared first, so that the value checked below comes from this look and not from an earlier
    // call.
    errno = 0;
    EXPECT_FALSE(drive.look(drive.state, "DIR", "FILE.TXT", &entry));
    EXPECT_EQ(errno, ENOTDIR);
    char *bytes = nullptr;
    std::size_t size = 0;
    EXPECT_FALSE(drive.read(drive.state, "DIR/FILE.TXT", &bytes, &size));
    EXPECT_FALSE(drive.read(drive.state, "FILE.TXT", &bytes, &size));
    char name[NAME_MAX + 1];
    EXPECT_FALSE(drive.create(drive.state, "DIR", nullptr, "x", 1, name));
    // The link already holds the name DIR, so making the folder must fail even though the link
    // leads to a folder.
    EXPECT_FALSE(drive.makeFolder(drive.state, "", "DIR"));
    EXPECT_FALSE(drive.remove(drive.state, "DIR", "FILE.TXT"));
    // A new file renamed over the link replaces the link, not what it names.
    ASSERT_TRUE(drive.create(drive.state, "", nullptr, "mine", 4, name));
    ASSERT_TRUE(drive.rename(drive.state, "", name, "FILE.TXT"));
    EXPECT_EQ(ReadBytes(dir / "outside/FILE.TXT"), "theirs");
    EXPECT_EQ(ReadBytes(root + "/FILE.TXT"), "mine");
}

TEST_F(DirectoryDrive, NewFilesBesideTheirPlaces) {
    // The lock makes BOOTMIX.SUM, which is why the tree at the end of the test holds that file
    // with no bytes in it.
    ASSERT_TRUE(drive.lock(drive.state, true, false));
    ASSERT_TRUE(drive.makeFolder(drive.state, "", "WIN"));
    char kept[NAME_MAX + 1], dropped[NAME_MAX + 1];
    ASSERT_TRUE(drive.create(drive.state, "WIN", nullptr, "[boot]\r\n", 8, kept));
    ASSERT_TRUE(drive.create(drive.state, "WIN", nullptr, "x", 1, dropped));
    // sizeof counts the pattern's ending NUL, hence the minus one: a made name is as long as the
    // pattern and begins with the fixed 15 characters.
    EXPECT_EQ(std::string(kept).size(), sizeof DriveTempPattern - 1);
    EXPECT_EQ(std::string(kept).substr(0, 15), ".bootmix-drive-");
    ASSERT_TRUE(drive.rename(drive.state, "WIN", kept, "SYSTEM.INI"));
    ASSERT_TRUE(drive.remove(drive.state, "WIN", dropped));
    ASSERT_TRUE(drive.sync(drive.state));
    char *bytes = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(drive.read(drive.state, "WIN/SYSTEM.INI", &bytes, &size));
    EXPECT_EQ(std::string(bytes, size), "[boot]\r\n");
    std::free(bytes);
    // Leftovers of the pattern go, in the folder and below it; other names
    // stay, and so does what a link leads to.
    WriteBytes(root + "/WIN/.bootmix-drive-Ab12Cd", "old");
    // Five characters follow the prefix here, where the names that are removed have six; the next
    // name lacks the "drive-" part.
    WriteBytes(root + "/WIN/.bootmix-drive-Ab12C", "not ours");
    WriteBytes(root + "/WIN/.bootmix-Ab12Cd", "the tools'");
    ASSERT_EQ(mkdir((root + "/WIN/SUB").c_str(), 0777), 0);
    WriteBytes(root + "/WIN/SUB/.bootmix-drive-000000", "old");
    ASSERT_EQ(mkdir((dir / "outside").c_str(), 0777), 0);
    WriteBytes(dir / "outside/.bootmix-drive-Ab12Cd", "outside");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (root + "/WIN/OUT").c_str()), 0);
    ASSERT_TRUE(drive.removeLeftovers(drive.state, "WIN"));
    EXPECT_EQ(ReadBytes(dir / "outside/.bootmix-drive-Ab12Cd"), "outside");
    EXPECT_TRUE(std::filesystem::is_symlink(root + "/WIN/OUT"));
    // Taken away by hand so that the tree compared next holds plain files and folders only.
    std::filesystem::remove(root + "/WIN/OUT");
    EXPECT_EQ(Tree(root), (std::map<std::string, std::string>{{"BOOTMIX.SUM", ""},
                                                              {"WIN/", ""},
                                                              {"WIN/.bootmix-Ab12Cd", "the tools'"},
                                                              {"WIN/.bootmix-drive-Ab12C", "not ours"},
                                                              {"WIN/SUB/", ""},
                                                              {"WIN/SYSTEM.INI", "[boot]\r\n"}}));
}

// The lock makes the record when it is missing, and takes it away again
// when the run changed nothing; a second run cannot have it meanwhile.
TEST_F(DirectoryDrive, LockOnTheRecord) {
    ASSERT_TRUE(drive.lock(drive.state, true, false));
    EXPECT_TRUE(harness::Exists(root + "/BOOTMIX.SUM"));
    DriveAccess second{};
    ASSERT_TRUE(OpenDirectoryDrive(root.c_str(), &second));
    errno = 0;
    // The same directory opened twice in one process still counts as two runs. The second lock
    // fails at once with EWOULDBLOCK instead of waiting, whichever value its second argument has.
    EXPECT_FALSE(second.lock(second.state, true, false));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_FALSE(second.lock(second.state, false, false));
    EXPECT_STREQ(second.lockName, (root + "/BOOTMIX.SUM").c_str());
    second.close(second.state, false);
    // Closing with false takes the record away, whereas TearDown closes with true. TearDown needs
    // an open drive, so the test ends by opening it again.
    drive.close(drive.state, false);
    EXPECT_FALSE(harness::Exists(root + "/BOOTMIX.SUM"));
    ASSERT_TRUE(OpenDirectoryDrive(root.c_str(), &drive));
}

TEST(DirectoryDriveOpen, RefusesALinkOrAFile) {
    ScratchDir dir;
    WriteBytes(dir / "file", "");
    ASSERT_EQ(symlink(dir.path.c_str(), (dir / "link").c_str()), 0);
    DriveAccess drive{};
    errno = 0;
    EXPECT_FALSE(OpenDirectoryDrive((dir / "link").c_str(), &drive));
    // The link is refused with ELOOP even though it leads to a directory; a plain file gives
    // ENOTDIR.
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(OpenDirectoryDrive((dir / "file").c_str(), &drive));
    EXPECT_EQ(errno, ENOTDIR);
}

}  // namespace
