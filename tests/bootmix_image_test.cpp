// The routines that work on a FAT disk image through the mtools, against
// real images: a 1.44 MB floppy that mkfs.fat makes, and a 32 MB hard disk
// whose MBR sfdisk writes, with one FAT16 partition that mkfs.fat makes in
// place. What the routines put on an image is read back with mtype, byte
// for byte, and what another tool put there is what they find.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "boot-tool/driveaccess.h"
#include "boot-tool/image.h"
#include "harness/harness.h"
#include "harness/scenario.h"

namespace {

constexpr std::uint64_t kPartitionStart = 2048 * 512;

// Bytes that a text conversion, a cut at a NUL or at the DOS end mark, or
// a file's last cluster would change: longer than a cluster of either
// image.
std::string Awkward() {
    std::string bytes = "FILES=30\r\nA lone CR\r, a LF\n, a NUL \0 and the end mark \x1a in the middle\r\n";
    bytes += std::string(40000, 'x') + "\xe9\xff\x80";
    return bytes + "\x1a";
}

struct ImageTest : testing::Test {
    harness::ScratchDir dir;
    std::string floppy = dir / "floppy.img";
    std::string disk = dir / "disk.img";
    FatImage image;

    void TearDown() override { CloseImage(&image); }

    // Runs a program of dosfstools, fdisk or mtools; fails the test unless
    // it succeeds.
    static std::string Tool(const std::string &name, std::vector<std::string> args, const std::string &input = "") {
        std::string program = harness::FindProgram(name);
        EXPECT_NE(program, "") << name << " not found: .ci/run installs dosfstools, fdisk and mtools";
        args.insert(args.begin(), program);
        harness::Outcome run = harness::Run(args, input, "", {"MTOOLS_SKIP_CHECK=1"});
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.errors;
        return run.output;
    }
    void MakeFloppy() { Tool("mkfs.fat", {"-C", floppy, "1440"}); }
    void MakeDisk() {
        std::filesystem::resize_file((harness::WriteBytes(disk, ""), disk), 32 << 20);
        Tool("sfdisk", {"-q", disk}, "start=2048, type=6\n");
        Tool("mkfs.fat", {"-F", "16", "--offset", "2048", disk});
    }
    // Every entry of the image as harness::Tree gives a directory's.
    static std::map<std::string, std::string> ImageTree(const std::string &drive) {
        std::map<std::string, std::string> tree;
        std::string listed = Tool("mdir", {"-/", "-b", "-a", "-i", drive, "::"});
        for (std::size_t start = 0, end; (end = listed.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string path = listed.substr(start + 3, end - start - 3);  // after "::/"
            tree[path] = path.back() == '/' ? "" : Typed(drive, path);
        }
        return tree;
    }
    // The file at the path on the image, as mtype reads it.
    static std::string Typed(const std::string &drive, const std::string &path) {
        return Tool("mtype", {"-i", drive, "::/" + path});
    }
};

// What a routine said on standard error while it ran.
template <typename Call>
std::string Said(Call call) {
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

TEST_F(ImageTest, FilesAndFoldersOnAFloppy) {
    MakeFloppy();
    ASSERT_TRUE(OpenImage(floppy.c_str(), 0, &image));
    EXPECT_EQ(image.offset, 0u);
    const std::string bytes = Awkward();
    ASSERT_TRUE(MakeImageFolder(&image, "WINDOWS"));
    ASSERT_TRUE(PutImageFile(&image, "WINDOWS/SYSTEM.INI", bytes.data(), bytes.size()));
    ASSERT_TRUE(PutImageFile(&image, "config.sys", "", 0));
    ASSERT_TRUE(SyncImage(&image));
    EXPECT_EQ(Typed(floppy, "WINDOWS/SYSTEM.INI"), bytes);
    EXPECT_EQ(Typed(floppy, "CONFIG.SYS"), "");

    // Found ignoring case, as the image spells it.
    ImageEntry entry;
    ASSERT_TRUE(LookUpImageEntry(&image, "", "windows", &entry));
    EXPECT_EQ(entry.kind, ImageFolder);
    EXPECT_STREQ(entry.name, "WINDOWS");
    ASSERT_TRUE(LookUpImageEntry(&image, "windows", "System.Ini", &entry));
    EXPECT_EQ(entry.kind, ImageFile);
    EXPECT_STREQ(entry.name, "SYSTEM.INI");
    EXPECT_EQ(entry.size, bytes.size());
    EXPECT_FALSE(entry.readOnly);
    ASSERT_TRUE(LookUpImageEntry(&image, "", "CONFIG.SYS", &entry));
    EXPECT_STREQ(entry.name, "config.sys");
    EXPECT_EQ(entry.size, 0u);
    char *read = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(ReadImageFile(&image, "WINDOWS/SYSTEM.INI", &read, &size));
    EXPECT_EQ(std::string(read, size), bytes);
    std::free(read);

    // Nothing there, and no folder there, are no failures.
    EXPECT_EQ(Said([&] {
                  EXPECT_TRUE(LookUpImageEntry(&image, "", "AUTOEXEC.BAT", &entry));
                  EXPECT_EQ(entry.kind, ImageMissing);
                  EXPECT_TRUE(LookUpImageEntry(&image, "DOS", "X", &entry));
                  EXPECT_EQ(entry.kind, ImageMissing);
              }),
              "");

    // A rename takes the place of the file of the new name.
    ASSERT_TRUE(PutImageFile(&image, "WINDOWS/NEW.TMP", "new\r\n", 5));
    ASSERT_TRUE(RenameImageEntry(&image, "WINDOWS/NEW.TMP", "system.ini"));
    EXPECT_EQ(Typed(floppy, "WINDOWS/SYSTEM.INI"), "new\r\n");
    ASSERT_TRUE(LookUpImageEntry(&image, "WINDOWS", "NEW.TMP", &entry));
    EXPECT_EQ(entry.kind, ImageMissing);

    // Removed, read-only or not; the folder once it is empty.
    Tool("mattrib", {"-i", floppy, "+r", "::/WINDOWS/SYSTEM.INI"});
    ASSERT_TRUE(LookUpImageEntry(&image, "WINDOWS", "SYSTEM.INI", &entry));
    EXPECT_TRUE(entry.readOnly);
    ASSERT_TRUE(RemoveImageFile(&image, "WINDOWS/SYSTEM.INI"));
    ASSERT_TRUE(RemoveImageFolder(&image, "WINDOWS"));
    ASSERT_TRUE(RemoveImageFile(&image, "CONFIG.SYS"));
    EXPECT_EQ(Tool("mdir", {"-a", "-b", "-i", floppy, "::/"}), "");
}

TEST_F(ImageTest, AHardDiskImageUsesItsFatPartition) {
    MakeDisk();
    const std::string drive = disk + "@@" + std::to_string(kPartitionStart);
    const std::string bytes = Awkward();
    for (int partition : {0, 1}) {
        SCOPED_TRACE(partition);
        ASSERT_TRUE(OpenImage(disk.c_str(), partition, &image));
        EXPECT_EQ(image.offset, kPartitionStart);
        ASSERT_TRUE(PutImageFile(&image, "AUTOEXEC.BAT", bytes.data(), bytes.size()));
        CloseImage(&image);
        EXPECT_EQ(Typed(drive, "AUTOEXEC.BAT"), bytes);
    }
    int fd = open(disk.c_str(), O_RDONLY);
    EXPECT_TRUE(LooksLikeDiskImage(fd));
    close(fd);
}

TEST_F(ImageTest, WhatIsNoFatImageOrPartitionIsRefused) {
    MakeFloppy();
    MakeDisk();
    const std::string text = dir / "CONFIG.SYS";
    harness::WriteBytes(text, std::string(2048, 'x'));
    // An MBR whose only partition is Linux's.
    const std::string linux = dir / "linux.img";
    std::filesystem::resize_file((harness::WriteBytes(linux, ""), linux), 4 << 20);
    Tool("sfdisk", {"-q", linux}, "start=2048, type=83\n");
    struct Refusal {
        std::string path;
        int partition;
        std::string said;
    };
    const Refusal refusals[] = {
        {text, 0, "Bootmix: '" + text + "' is neither a directory nor a FAT disk image\n"},
        {linux, 0, "Bootmix: '" + linux + "' has no FAT partition\n"},
        {disk, 2, "Bootmix: partition 2 of '" + disk + "' is not a FAT partition\n"},
        {floppy, 1, "Bootmix: '" + floppy + "' is a FAT image without partitions; -p is for a hard disk image\n"},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.path);
        EXPECT_EQ(Said([&] { EXPECT_FALSE(OpenImage(refusal.path.c_str(), refusal.partition, &image)); }),
                  refusal.said);
        CloseImage(&image);
        int fd = open(refusal.path.c_str(), O_RDONLY);
        EXPECT_EQ(LooksLikeDiskImage(fd), refusal.path != text);
        close(fd);
    }
}

// The mtools take '*', '?' and '[' in a name as patterns, and turn bytes
// beyond ASCII into '_': such a name would reach another file.
TEST_F(ImageTest, NamesTheToolsWouldTakeOtherwiseAreRefused) {
    MakeFloppy();
    Tool("mcopy", {"-i", floppy, "-", "::/A1.SYS"}, "mine\r\n");
    Tool("mcopy", {"-i", floppy, "-", "::/K_.SYS"}, "mine\r\n");
    ASSERT_TRUE(OpenImage(floppy.c_str(), 0, &image));
    for (const char *name : {"A[1].SYS", "A?.SYS", "A*", "K\x81.SYS", "K\t.SYS"}) {
        SCOPED_TRACE(name);
        const std::string refused = "Bootmix: '" + std::string(name) +
                                    "' is not a name the mtools can give a file on '" + floppy + "'\n";
        EXPECT_EQ(Said([&] { EXPECT_FALSE(PutImageFile(&image, name, "x", 1)); }), refused);
        EXPECT_EQ(Said([&] { EXPECT_FALSE(RemoveImageFile(&image, name)); }), refused);
        EXPECT_EQ(Said([&] { EXPECT_FALSE(RenameImageEntry(&image, "A1.SYS", name)); }), refused);
    }
    EXPECT_EQ(Typed(floppy, "A1.SYS"), "mine\r\n");
    EXPECT_EQ(Typed(floppy, "K_.SYS"), "mine\r\n");
}

// A failure of a tool is said in its words, and a file that did not fit
// is not left half there.
TEST_F(ImageTest, AToolsFailureIsSaidInItsWords) {
    MakeFloppy();
    ASSERT_TRUE(OpenImage(floppy.c_str(), 0, &image));
    const std::string big(1500 * 1024, 'x');
    EXPECT_EQ(Said([&] { EXPECT_FALSE(PutImageFile(&image, "BIG.DAT", big.data(), big.size())); }),
              "Bootmix: image '" + floppy + "': Disk full\n");
    EXPECT_EQ(Tool("mdir", {"-a", "-b", "-i", floppy, "::/"}), "");
    // What a caller says in its own words, as it says it of a directory.
    ASSERT_TRUE(MakeImageFolder(&image, "DOS"));
    ASSERT_TRUE(PutImageFile(&image, "DOS/X", "x", 1));
    struct Quiet {
        bool (*call)(const FatImage *image, const char *path);
        const char *path;
        int error;
    };
    for (const Quiet &quiet : {Quiet{RemoveImageFolder, "NOWHERE", ENOENT}, Quiet{RemoveImageFile, "DOS/Y", ENOENT},
                               Quiet{RemoveImageFolder, "DOS", ENOTEMPTY}}) {
        SCOPED_TRACE(quiet.path);
        errno = 0;
        EXPECT_EQ(Said([&] { EXPECT_FALSE(quiet.call(&image, quiet.path)); }), "");
        EXPECT_EQ(errno, quiet.error);
    }
    EXPECT_EQ(Typed(floppy, "DOS/X"), "x");
}

// The user's settings of the mtools change nothing: names are shown as
// the image holds them, not in lower case.
TEST_F(ImageTest, TheUsersMtoolsSettingsChangeNothing) {
    MakeFloppy();
    Tool("mmd", {"-i", floppy, "::/DOS"});
    harness::WriteBytes(dir / ".mtoolsrc", "MTOOLS_LOWER_CASE=1\n");
    harness::WriteBytes(dir / "mtoolsrc", "MTOOLS_LOWER_CASE=1\n");
    const char *home = std::getenv("HOME");
    const std::string oldHome = home != nullptr ? home : "";
    setenv("HOME", dir.path.c_str(), 1);
    setenv("MTOOLSRC", (dir / "mtoolsrc").c_str(), 1);
    setenv("MTOOLS_LOWER_CASE", "1", 1);
    ImageEntry entry;
    ASSERT_TRUE(OpenImage(floppy.c_str(), 0, &image));
    EXPECT_TRUE(LookUpImageEntry(&image, "", "DOS", &entry));
    home != nullptr ? setenv("HOME", oldHome.c_str(), 1) : unsetenv("HOME");
    unsetenv("MTOOLSRC");
    unsetenv("MTOOLS_LOWER_CASE");
    EXPECT_STREQ(entry.name, "DOS");
}

// The tools work on the image that was opened and locked, whatever its
// name leads to meanwhile.
TEST_F(ImageTest, TheToolsWorkOnTheImageOpened) {
    MakeFloppy();
    ASSERT_TRUE(OpenImage(floppy.c_str(), 0, &image));
    const std::string other = dir / "other.img";
    Tool("mkfs.fat", {"-C", other, "1440"});
    std::filesystem::rename(floppy, dir / "moved.img");
    std::filesystem::rename(other, floppy);
    ASSERT_TRUE(PutImageFile(&image, "CONFIG.SYS", "opened\r\n", 8));
    EXPECT_EQ(Typed(dir / "moved.img", "CONFIG.SYS"), "opened\r\n");
    EXPECT_EQ(Tool("mdir", {"-a", "-b", "-i", floppy, "::/"}), "");
}

// The lock is on the image itself, shared or exclusive, as flock has it
// between two runs: two openings of the image stand for them.
TEST_F(ImageTest, TheLockKeepsASecondRunOut) {
    MakeFloppy();
    FatImage second;
    ASSERT_TRUE(OpenImage(floppy.c_str(), 0, &image));
    ASSERT_TRUE(OpenImage(floppy.c_str(), 0, &second));
    ASSERT_TRUE(LockImage(&image, true, false));
    errno = 0;
    EXPECT_FALSE(LockImage(&second, false, false));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_FALSE(LockImage(&second, true, false));
    CloseImage(&image);
    EXPECT_TRUE(LockImage(&second, false, false));
    ASSERT_TRUE(OpenImage(floppy.c_str(), 0, &image));
    EXPECT_TRUE(LockImage(&image, false, false));
    EXPECT_FALSE(LockImage(&image, true, false));
    CloseImage(&second);
    EXPECT_TRUE(LockImage(&image, true, true));
}

// Only the entries whose names begin so, ignoring case; "." and ".." are
// none.
TEST_F(ImageTest, AFolderIsListedByThePrefixOfItsNames) {
    MakeFloppy();
    Tool("mmd", {"-i", floppy, "::/DOS", "::/DOS/BOOTMIX.D"});
    for (const char *name : {"::/DOS/bootmix.1", "::/DOS/BOOTMIX.2", "::/DOS/OTHER"})
        Tool("mcopy", {"-i", floppy, "-", name}, "x");
    ASSERT_TRUE(OpenImage(floppy.c_str(), 0, &image));
    std::vector<std::string> found;
    auto note = [](const ImageEntry *entry, void *context) {
        static_cast<std::vector<std::string> *>(context)->push_back(std::string(entry->name) +
                                                                    (entry->kind == ImageFolder ? "/" : ""));
    };
    ASSERT_TRUE(ListImageFolder(&image, "DOS", "Bootmix", note, &found));
    EXPECT_EQ(found, (std::vector<std::string>{"BOOTMIX.D/", "bootmix.1", "BOOTMIX.2"}));
    found.clear();
    ASSERT_TRUE(ListImageFolder(&image, "DOS/BOOTMIX.D", "", note, &found));
    EXPECT_EQ(found, std::vector<std::string>{});
}

// The drive of an image, through the record of operations that a run of
// write or export uses: a new file beside its place, put in place over the
// old one; the leftovers of cut-short runs, and only they, removed.
TEST_F(ImageTest, TheDriveOfAnImage) {
    MakeDisk();
    const std::string drive = disk + "@@" + std::to_string(kPartitionStart);
    Tool("mmd", {"-i", drive, "::/Win"});
    Tool("mcopy", {"-i", drive, "-", "::/Win/system.ini"}, "theirs\r\n");
    for (const char *name : {".bootmix-drive-AB12CD", ".bootmix-drive-AB12C", ".bootmix-AB12CD"})
        Tool("mcopy", {"-i", drive, "-", std::string("::/Win/") + name}, "old");
    // A leftover in a folder below, which no run works in.
    Tool("mmd", {"-i", drive, "::/Win/DEEP"});
    Tool("mcopy", {"-i", drive, "-", "::/Win/DEEP/.bootmix-drive-ZZ99ZZ"}, "old");
    DriveAccess access{};
    ASSERT_TRUE(OpenImageDrive(disk.c_str(), 0, &access));
    EXPECT_STREQ(access.lockName, disk.c_str());
    ASSERT_TRUE(access.lock(access.state, true, false));

    DriveEntry entry;
    ASSERT_TRUE(access.look(access.state, "", "WIN", &entry));
    EXPECT_EQ(entry.kind, EntryKind::Folder);
    EXPECT_STREQ(entry.name, "Win");
    ASSERT_TRUE(access.look(access.state, "Win", "SYSTEM.INI", &entry));
    EXPECT_EQ(entry.kind, EntryKind::File);
    EXPECT_STREQ(entry.name, "system.ini");
    EXPECT_EQ(entry.size, 8u);
    EXPECT_STREQ(entry.twin, "");

    char temp[NAME_MAX + 1];
    const std::string bytes = Awkward();
    ASSERT_TRUE(access.create(access.state, "Win", "system.ini", bytes.data(), bytes.size(), temp));
    EXPECT_EQ(std::string(temp).size(), sizeof DriveTempPattern - 1);
    EXPECT_EQ(std::string(temp).substr(0, 15), ".bootmix-drive-");
    EXPECT_EQ(Typed(drive, "Win/system.ini"), "theirs\r\n");
    ASSERT_TRUE(access.rename(access.state, "Win", temp, "system.ini"));
    ASSERT_TRUE(access.removeLeftovers(access.state, "Win"));
    ASSERT_TRUE(access.sync(access.state));
    EXPECT_EQ(Typed(drive, "Win/system.ini"), bytes);
    // mren gives an 8.3 name in upper case, which is all that DOS sees.
    EXPECT_EQ(Tool("mdir", {"-a", "-b", "-i", drive, "::/Win"}),
              "::/Win/SYSTEM.INI\n::/Win/.bootmix-drive-AB12C\n::/Win/.bootmix-AB12CD\n::/Win/DEEP/\n");
    EXPECT_EQ(Tool("mdir", {"-a", "-b", "-i", drive, "::/Win/DEEP"}), "");

    errno = 0;
    EXPECT_FALSE(access.makeFolder(access.state, "", "win"));
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(access.makeFolder(access.state, "Win", "DOS"));
    ASSERT_TRUE(access.removeFolder(access.state, "Win", "DOS"));
    ASSERT_TRUE(access.removeFolder(access.state, "Win", "DEEP"));
    ASSERT_TRUE(access.remove(access.state, "Win", "SYSTEM.INI"));
    ASSERT_TRUE(access.look(access.state, "Win", "SYSTEM.INI", &entry));
    EXPECT_EQ(entry.kind, EntryKind::Missing);

    DriveAccess second{};
    ASSERT_TRUE(OpenImageDrive(disk.c_str(), 0, &second));
    errno = 0;
    EXPECT_FALSE(second.lock(second.state, false, false));
    EXPECT_EQ(errno, EWOULDBLOCK);
    access.close(access.state, true);
    EXPECT_TRUE(second.lock(second.state, true, false));
    second.close(second.state, false);
}

// Runs of Bootmix onto an image, against the same runs into a directory:
// every run must print the same, end alike and leave the image holding
// the very files, byte for byte, that the directory holds. A floppy, a
// hard disk image, and the same with its partition named.
struct ImageLayout {
    const char *name;
    bool disk;
    std::vector<std::string> partition;  // the options that name it
};

void PrintTo(const ImageLayout &layout, std::ostream *os) { *os << layout.name; }

struct BootmixOnImage : ImageTest, testing::WithParamInterface<ImageLayout> {
    std::string image;  // the image, in the scratch directory
    std::string drive;  // the image as the mtools name it
    void SetUp() override {
        GetParam().disk ? MakeDisk() : MakeFloppy();
        image = GetParam().disk ? "disk.img" : "floppy.img";
        drive = dir / image + (GetParam().disk ? "@@" + std::to_string(kPartitionStart) : "");
        std::filesystem::create_directories(dir / "drive");
    }
    // Runs Bootmix with the arguments and the target last, into the
    // directory and onto the image, and checks that both end alike.
    void Both(std::vector<std::string> args) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::vector<std::string> onImage = GetParam().partition;
        onImage.insert(onImage.end(), args.begin(), args.end());
        args.push_back("drive");
        onImage.push_back(image);
        harness::Outcome intoDirectory = harness::RunIn(dir, BOOTMIX, args, "", {});
        harness::Outcome ontoImage = harness::RunIn(dir, BOOTMIX, onImage, "", {});
        EXPECT_EQ(ontoImage.exitCode, intoDirectory.exitCode);
        EXPECT_EQ(harness::Replaced(ontoImage.output, image + "/", "drive/"), intoDirectory.output);
        EXPECT_EQ(harness::Replaced(ontoImage.errors, image + "/", "drive/"), intoDirectory.errors);
        EXPECT_EQ(ImageTree(drive), harness::Tree(dir / "drive"));
    }
};

// Three configurations, a file of the user's in the way, and an export:
// the record after every step, the user's file refused and with -f kept
// as its .BAK, -n, and exactly one configuration's files each time.
TEST_P(BootmixOnImage, RunsAsIntoADirectory) {
    const std::string config = harness::ReadBytes(std::string(CORPUS_DIR) + "/msdos622-menu-config.sys");
    harness::WriteBytes(dir / "bootmix.cfg",
                        harness::Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n\tG\tGamma\n"
                                     "[file=C:\\CONFIG.SYS]\n\tA|B\tFILES=30\n\tG\tFILES=40\n"
                                     "[file=C:\\AUTOEXEC.BAT]\n\tA\tPATH C:\\DOS\n\t-G\tWIN\n"
                                     "[file=C:\\WINDOWS\\SYSTEM.INI]\n\tB\t[boot]\n\tB\tshell=progman.exe\n"
                                     "[file=C:\\GAMES\\GO.BAT]\n\tG\tCD \\GAMES\n"));
    // The user's own SYSTEM.INI, of six lines.
    const std::string theirs = harness::Dos(
        "[boot]\nshell=progman.exe\n[386Enh]\n32BitDiskAccess=on\n"
        "[drivers]\nwave=speaker.drv\n");
    std::filesystem::create_directories(dir / "drive/WINDOWS");
    harness::WriteBytes(dir / "drive/WINDOWS/SYSTEM.INI", theirs);
    Tool("mmd", {"-i", drive, "::/WINDOWS"});
    Tool("mcopy", {"-i", drive, "-", "::/WINDOWS/SYSTEM.INI"}, theirs);
    ASSERT_EQ(ImageTree(drive), harness::Tree(dir / "drive"));

    Both({"write", "Beta"});
    Both({"-n", "write", "Beta"});
    Both({"-n", "-f", "write", "Beta"});
    Both({"-v", "-f", "write", "Beta"});
    Both({"write", "Alpha"});
    Both({"export", "freedos"});
    Both({"write", "Gamma"});
    Both({"-n", "export", "msdos6"});
    Both({"-v", "export", "msdos6"});
    Both({"write", "Beta"});
    EXPECT_TRUE(harness::Exists(dir / "drive/WINDOWS/SYSTEM.BAK"));
}

INSTANTIATE_TEST_SUITE_P(Image, BootmixOnImage,
                         testing::Values(ImageLayout{"Floppy", false, {}}, ImageLayout{"Disk", true, {}},
                                         ImageLayout{"DiskPartitionOne", true, {"-p1"}}),
                         [](const testing::TestParamInfo<ImageLayout> &info) { return info.param.name; });

// What cannot be the drive: a partition that is not FAT, a partition of a
// floppy or of a directory, a file that holds no FAT file system.
TEST_F(ImageTest, BootmixRefusesWhatIsNoDrive) {
    MakeFloppy();
    MakeDisk();
    harness::WriteBytes(dir / "bootmix.cfg", harness::Dos("[menu]\n\tA\tAlpha\n[file=C:\\CONFIG.SYS]\n\tA\tx\n"));
    harness::WriteBytes(dir / "CONFIG.SYS", std::string(1024, 'x'));
    std::filesystem::resize_file((harness::WriteBytes(dir / "linux.img", ""), dir / "linux.img"), 4 << 20);
    Tool("sfdisk", {"-q", dir / "linux.img"}, "start=2048, type=83\n");
    std::filesystem::create_directories(dir / "drive");
    struct Refusal {
        std::vector<std::string> args;
        std::string errors;
    };
    const Refusal refusals[] = {
        {{"-p2", "write", "Alpha", "disk.img"}, "Bootmix: partition 2 of 'disk.img' is not a FAT partition\n"},
        {{"write", "Alpha", "linux.img"}, "Bootmix: 'linux.img' has no FAT partition\n"},
        {{"-p", "1", "write", "Alpha", "floppy.img"},
         "Bootmix: 'floppy.img' is a FAT image without partitions; -p is for a hard disk image\n"},
        {{"-p1", "export", "freedos", "drive"},
         "Bootmix: 'drive' is a directory; -p names a partition of a disk image\n"},
        {{"write", "Alpha", "CONFIG.SYS"}, "Bootmix: 'CONFIG.SYS' is not a directory\n"},
    };
    const std::map<std::string, std::string> before = harness::Tree(dir.path);
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(testing::PrintToString(refusal.args));
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, refusal.args, "", {});
        EXPECT_EQ(outcome.errors, refusal.errors);
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(harness::Tree(dir.path), before);
    }
}

// The tree less its empty folders: a cut between the removal of a folder's
// last file and that of the folder leaves the folder, which no record
// lists.
std::map<std::string, std::string> WithoutEmptyFolders(std::map<std::string, std::string> tree) {
    for (auto entry = tree.begin(); entry != tree.end();) {
        auto next = std::next(entry);
        bool empty = entry->first.back() == '/' &&
                     (next == tree.end() || next->first.compare(0, entry->first.size(), entry->first) != 0);
        entry = empty ? tree.erase(entry) : next;
    }
    return tree;
}

// A run onto an image killed at any moment, by SIGKILL or SIGTERM, leaves
// what the next run repairs without -f: it ends as an uncut run would,
// leftovers gone, and the file system whole. The moments are spread over
// the run; nothing is timed.
TEST_F(ImageTest, TheRunAfterAKillRepairsTheImage) {
    MakeFloppy();
    harness::WriteBytes(dir / "bootmix.cfg", harness::Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n"
                                                          "[file=C:\\CONFIG.SYS]\n\tA\tFILES=30\n\tB\tFILES=40\n"
                                                          "[file=C:\\AUTOEXEC.BAT]\n\tA|B\tPATH C:\\DOS\n\tB\tWIN\n"
                                                          "[file=C:\\WINDOWS\\SYSTEM.INI]\n\tB\t[boot]\n"
                                                          "[file=C:\\DOS\\ALPHA.BAT]\n\tA\tECHO Alpha\n"));
    std::filesystem::create_directories(dir / "drive");
    for (const char *name : {"Alpha", "Beta"})
        ASSERT_EQ(harness::RunIn(dir, BOOTMIX, {"write", name, "drive"}, "", {}).exitCode, 0);
    const std::map<std::string, std::string> beta = harness::Tree(dir / "drive");
    const std::string fsck = harness::FindProgram("fsck.fat");
    for (int signal : {SIGKILL, SIGTERM})
        for (long moment = 0; moment <= 96000; moment += 8000) {
            SCOPED_TRACE(std::to_string(signal) + " after " + std::to_string(moment) + " microseconds");
            ASSERT_EQ(harness::RunIn(dir, BOOTMIX, {"write", "Alpha", "floppy.img"}, "", {}).exitCode, 0);
            harness::Setup cut;
            cut.killAfterMicroseconds = moment;
            cut.killSignal = signal;
            harness::RunIn(dir, BOOTMIX, {"write", "Beta", "floppy.img"}, "", {}, cut);
            harness::Outcome repair = harness::RunIn(dir, BOOTMIX, {"write", "Beta", "floppy.img"}, "", {});
            EXPECT_EQ(repair.exitCode, 0) << repair.errors;
            EXPECT_EQ(WithoutEmptyFolders(ImageTree(floppy)), beta);
            // It reads the image and changes nothing.
            harness::Outcome checked = harness::Run({fsck, "-n", floppy}, "", "", {});
            EXPECT_EQ(checked.exitCode, 0) << checked.output << checked.errors;
            if (HasFailure()) return;
        }
}

// Two runs at once onto one image end one after the other in effect: the
// image holds one configuration's files, whole, as if they had run in
// turn, and its file system is sound.
TEST_F(ImageTest, TwoRunsAtOnceEndOneAfterTheOther) {
    MakeFloppy();
    harness::WriteBytes(dir / "bootmix.cfg", harness::Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n"
                                                          "[file=C:\\CONFIG.SYS]\n\tA\tFILES=30\n\tB\tFILES=40\n"
                                                          "[file=C:\\WINDOWS\\SYSTEM.INI]\n\tB\t[boot]\n"
                                                          "[file=C:\\DOS\\ALPHA.BAT]\n\tA\tECHO Alpha\n"));
    std::map<std::string, std::map<std::string, std::string>> trees;
    for (const char *name : {"Alpha", "Beta"}) {
        harness::ScratchDir alone;
        harness::WriteBytes(alone / "bootmix.cfg", harness::ReadBytes(dir / "bootmix.cfg"));
        std::filesystem::create_directories(alone / "drive");
        ASSERT_EQ(harness::RunIn(alone, BOOTMIX, {"write", name, "drive"}, "", {}).exitCode, 0);
        trees[name] = harness::Tree(alone / "drive");
    }
    const std::string fsck = harness::FindProgram("fsck.fat");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        harness::Outcome outcomes[2];
        std::thread alpha([&] {
            outcomes[0] = harness::RunIn(dir, BOOTMIX, {"write", "Alpha", "floppy.img"}, "", {});
        });
        outcomes[1] = harness::RunIn(dir, BOOTMIX, {"write", "Beta", "floppy.img"}, "", {});
        alpha.join();
        for (const harness::Outcome &outcome : outcomes) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
            // At most the notice that it waited.
            EXPECT_TRUE(outcome.errors.empty() ||
                        outcome.errors == "Bootmix: waiting for another program to release 'floppy.img'...\n")
                << outcome.errors;
        }
        std::map<std::string, std::string> tree = ImageTree(floppy);
        EXPECT_TRUE(tree == trees["Alpha"] || tree == trees["Beta"]) << testing::PrintToString(tree);
        EXPECT_EQ(harness::Run({fsck, "-n", floppy}, "", "", {}).exitCode, 0);
        if (HasFailure()) return;
    }
}

}  // namespace
