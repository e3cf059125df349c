// What can happen to a drive while Bootmix switches it, end to end: a run
// killed at any moment, a full file system, two runs at once, links
// planted by another process during the run, the configuration file as a
// target, and the dry run beside the real one. Each case runs the built
// Bootmix as a user would and then reads every file of the drive: it
// holds exactly one configuration's files and a BOOTMIX.SUM that lists
// them, or it is left so that the next run repairs it; nothing outside the
// directory changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness/background.h"
#include "harness/harness.h"
#include "harness/scenario.h"
#include "harness/text.h"

namespace {

using harness::Dos;
using FileMap = std::map<std::string, std::string>;  // path below the drive: bytes

// A configuration of the menu and the files it has on the drive.
struct Configuration {
    std::string name;
    char id;
    std::map<std::string, std::vector<std::string>> lines;  // path below the drive: its lines

    // The files as write makes them, DOS text.
    FileMap Files() const {
        FileMap files;
        for (const auto &[path, text] : lines)
            for (const std::string &line : text) files[path] += line + "\r\n";
        return files;
    }
};

std::vector<std::string> Numbered(const std::string &text, int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back(text + " " + std::to_string(i));
    return lines;
}

// The configuration file of the configurations: every path a section,
// each line tagged with the ID of its configuration alone.
std::string ConfigFile(const std::vector<Configuration> &configurations) {
    std::string text = "[menu]\n";
    for (const Configuration &c : configurations) text += std::string("\t") + c.id + "\t" + c.name + "\n";
    std::map<std::string, std::string> sections;
    for (const Configuration &c : configurations)
        for (const auto &[path, lines] : c.lines)
            for (const std::string &line : lines) sections[path] += std::string("\t") + c.id + "\t" + line + "\n";
    for (const auto &[path, lines] : sections)
        text += "[file=C:\\" + harness::Replaced(path, "/", "\\") + "]\n" + lines;
    return Dos(text);
}

// Three configurations of different files: Alpha and Beta each have a
// folder of their own, Alpha and Gamma a long file (longer than the
// writer's buffer, so that a run spends a while on it) in a folder they
// share, Gamma no AUTOEXEC.BAT.
const std::vector<Configuration> kStress = {
    {"Alpha",
     'A',
     {{"CONFIG.SYS", {"FILES=30", "DEVICE=C:\\DOS\\HIMEM.SYS", "REM Alpha"}},
      {"AUTOEXEC.BAT", {"PATH C:\\DOS;C:\\WIN", "WIN"}},
      {"WIN/SYSTEM.INI", {"[boot]", "shell=progman.exe"}},
      {"DATA/BIG.TXT", Numbered("Alpha data line", 3000)}}},
    {"Beta",
     'B',
     {{"CONFIG.SYS", {"FILES=40", "DEVICE=C:\\NET\\NET.SYS"}},
      {"AUTOEXEC.BAT", {"NET START"}},
      {"NET/PROTOCOL.INI", {"[network]", "drivername=NET$"}}}},
    {"Gamma", 'G', {{"CONFIG.SYS", {"SHELL=C:\\COMMAND.COM /P"}}, {"DATA/BIG.TXT", Numbered("Gamma data line", 2000)}}},
};

// Three configurations, one without an AUTOEXEC.BAT, all of one
// SYSTEM.INI, so that export takes them.
const std::vector<Configuration> kDry = {
    {"Alpha",
     'A',
     {{"CONFIG.SYS", {"FILES=30", "REM Alpha"}},
      {"AUTOEXEC.BAT", {"PATH C:\\DOS"}},
      {"WINDOWS/SYSTEM.INI", {"[boot]", "shell=progman.exe"}}}},
    {"Beta",
     'B',
     {{"CONFIG.SYS", {"FILES=40"}},
      {"AUTOEXEC.BAT", {"NET START"}},
      {"WINDOWS/SYSTEM.INI", {"[boot]", "shell=progman.exe"}}}},
    {"Gamma",
     'G',
     {{"CONFIG.SYS", {"SHELL=C:\\COMMAND.COM /P"}}, {"WINDOWS/SYSTEM.INI", {"[boot]", "shell=progman.exe"}}}},
};

// The CRC-32 of zip and PNG: reflected, polynomial 0xEDB88320.
std::uint32_t Crc32(const std::string &bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A record's entries: path below the drive (folders separated by '/'):
// checksum and size. A line that is not an entry stands as a path of its
// own, "unreadable line: ...", so that it shows in a comparison.
using Record = std::map<std::string, std::pair<std::uint32_t, std::size_t>>;

Record RecordOf(const FileMap &files) {
    Record record;
    for (const auto &[path, bytes] : files) record[path] = {Crc32(bytes), bytes.size()};
    return record;
}

// The entries of a BOOTMIX.SUM: lines ended by CR LF, each 8 hex digits
// of CRC-32 in capitals, a blank, the size, a blank and the file's DOS
// path below the root, folders separated by backslashes.
Record ReadRecord(const std::string &bytes) {
    Record record;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find("\r\n", at);
        std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? bytes.size() : end + 2;
        static const std::regex entry("([0-9A-F]{8}) ([0-9]+) ([^\\\\/\r\n][^/\r\n]*)");
        std::smatch parts;
        if (end == std::string::npos || !std::regex_match(line, parts, entry)) {
            record["unreadable line: " + line] = {};
            continue;
        }
        record[harness::Replaced(parts[3], "\\", "/")] = {static_cast<std::uint32_t>(std::stoul(parts[1], nullptr, 16)),
                                                          std::stoul(parts[2])};
    }
    return record;
}

// Every file of the drive, folders left out; a link stands as "name ->
// target".
FileMap DriveFiles(const std::string &drive) {
    FileMap files;
    for (const auto &[name, bytes] : harness::Tree(drive))
        if (!name.ends_with('/')) files[name] = bytes;
    return files;
}

std::string Describe(const FileMap &files) {
    std::ostringstream text;
    for (const auto &[name, bytes] : files) text << "\n  " << name << " (" << bytes.size() << " bytes)";
    return text.str();
}

// A file a run leaves beside the one it writes, or the new record.
bool IsTemporary(const std::string &path) {
    std::string name = std::filesystem::path(path).filename().string();
    return name.starts_with(".bootmix-") || path == "BOOTMIX.NEW";
}

// The temporary files beside the drive's files, the new record aside.
std::vector<std::string> LeftOver(const std::string &drive) {
    std::vector<std::string> left;
    for (const auto &[path, bytes] : DriveFiles(drive))
        if (path != "BOOTMIX.NEW" && IsTemporary(path)) left.push_back(path);
    return left;
}
const std::vector<std::string> kNone;

// The name a file is backed up to: its extension BAK.
std::string BackupName(const std::string &path) {
    std::size_t slash = path.rfind('/'), dot = path.rfind('.');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + ".BAK";
}

// What a run switches the drive to: its arguments and the files it leaves
// there, beside their record.
struct Switch {
    std::string name;
    std::vector<std::string> args;
    FileMap files;
};

// Whether the files are exactly the switch's and a BOOTMIX.SUM that lists
// each with its checksum and size.
bool Whole(FileMap files, const Switch &to) {
    auto record = files.extract("BOOTMIX.SUM");
    return record && files == to.files && ReadRecord(record.mapped()) == RecordOf(to.files);
}

testing::AssertionResult HoldsWhole(const std::string &drive, const Switch &to) {
    FileMap files = DriveFiles(drive);
    if (Whole(files, to)) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "the drive does not hold exactly the files of " << to.name << " and their record:" << Describe(files);
    if (files.contains("BOOTMIX.SUM")) failure << "\nBOOTMIX.SUM:\n" << files["BOOTMIX.SUM"];
    return failure;
}

// After a run from one switch to another was cut short or failed: without
// BOOTMIX.NEW the drive holds one of the two whole (temporary files
// aside); with it, every file of the drive is whole, one of the two's, for
// the next run to repair.
testing::AssertionResult WholeOrRepairable(const std::string &drive, const Switch &from, const Switch &to) {
    FileMap files = DriveFiles(drive), kept;
    for (const auto &[path, bytes] : files)
        if (!IsTemporary(path)) kept[path] = bytes;
    if (!files.contains("BOOTMIX.NEW")) {
        if (Whole(kept, from) || Whole(kept, to)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "without BOOTMIX.NEW the drive holds neither " << from.name << " nor "
                                           << to.name << " whole:" << Describe(files);
    }
    for (const auto &[path, bytes] : kept) {
        if (path == "BOOTMIX.SUM") continue;
        auto a = from.files.find(path), b = to.files.find(path);
        if ((a == from.files.end() || a->second != bytes) && (b == to.files.end() || b->second != bytes))
            return testing::AssertionFailure()
                   << "'" << path << "' is a file of neither " << from.name << " nor " << to.name << Describe(files);
    }
    return testing::AssertionSuccess();
}

// A drive in a scratch directory with configuration files beside it: the
// configurations as bootmix.cfg, and kDry as export.cfg.
struct Drive {
    harness::ScratchDir dir;
    std::string drive = dir / "drive";

    explicit Drive(const std::vector<Configuration> &configurations, bool inMemory = true) : dir(inMemory) {
        harness::WriteBytes(dir / "bootmix.cfg", ConfigFile(configurations));
        harness::WriteBytes(dir / "export.cfg", ConfigFile(kDry));
        std::filesystem::create_directories(drive);
    }
    harness::Outcome Run(const std::vector<std::string> &args, const harness::Setup &setup = {}) const {
        return harness::RunIn(dir, BOOTMIX, args, "", {}, setup);
    }
    // Switches the drive; the run must succeed in silence.
    void SwitchTo(const Switch &to) const {
        harness::Outcome outcome = Run(to.args);
        ASSERT_EQ(outcome.errors, "");
        ASSERT_EQ(outcome.exitCode, 0);
        ASSERT_TRUE(HoldsWhole(drive, to));
    }
};

// The writes of the three configurations of kStress and the FreeDOS
// export of kDry, whose files an export into an empty drive shows.
const std::vector<Switch> &Switches() {
    static const std::vector<Switch> switches = [] {
        std::vector<Switch> made;
        for (const Configuration &c : kStress) made.push_back({c.name, {"write", c.name, "drive"}, c.Files()});
        Drive d(std::vector<Configuration>{});
        Switch exported = {"the export", {"-Cexport.cfg", "export", "freedos", "drive"}, {}};
        harness::Outcome outcome = d.Run(exported.args);
        EXPECT_EQ(outcome.errors, "");
        exported.files = DriveFiles(d.drive);
        exported.files.erase("BOOTMIX.SUM");
        made.push_back(exported);
        return made;
    }();
    return switches;
}

// The microseconds a switch takes here, at most (to draw moments from,
// never to judge).
long Duration(const Drive &d) {
    long longest = 1;
    for (const Switch &to : Switches()) {
        auto start = std::chrono::steady_clock::now();
        d.Run(to.args);
        auto took = std::chrono::steady_clock::now() - start;
        longest = std::max<long>(longest, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    }
    return longest;
}

// A run killed at a random moment, by SIGKILL or SIGTERM, leaves the drive
// whole or repairable; the next run, a write or an export, then succeeds
// without -f and leaves exactly its files and their record, and no
// temporary file. SIGTERM lets the run take its temporary files away.
TEST(BootmixStress, KilledRunIsRepairedByTheNext) {
    const std::vector<Switch> &switches = Switches();
    const int count = static_cast<int>(switches.size());
    Drive d(kStress);
    const long duration = Duration(d);
    ASSERT_NO_FATAL_FAILURE(d.SwitchTo(switches[0]));
    std::mt19937 random(26);
    int now = 0;  // the switch the drive holds
    for (int signal : {SIGKILL, SIGTERM}) {
        for (int attempt = 0; attempt < 120; ++attempt) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", try " + std::to_string(attempt));
            int to = (now + 1 + static_cast<int>(random() % (count - 1))) % count;
            int next = static_cast<int>(random() % count);
            harness::Setup setup;
            setup.killSignal = signal;
            setup.killAfterMicroseconds = static_cast<long>(random() % (duration * 3 / 2 + 1));
            harness::Outcome killed = d.Run(switches[to].args, setup);
            if (killed.signal == 0) {
                EXPECT_EQ(killed.errors, "");
                EXPECT_EQ(killed.exitCode, 0);
            }
            EXPECT_TRUE(WholeOrRepairable(d.drive, switches[now], switches[to]));
            if (signal == SIGTERM) {
                EXPECT_EQ(LeftOver(d.drive), kNone);
            }

            harness::Outcome repair = d.Run(switches[next].args);
            EXPECT_EQ(repair.errors, "");
            EXPECT_EQ(repair.exitCode, 0);
            ASSERT_TRUE(HoldsWhole(d.drive, switches[next]));
            now = next;
        }
    }
}

// The user's own files where Alpha writes, and a run with -f killed at a
// random moment: the user's bytes are never lost, they stand under their
// name or as its .BAK; the next run with -f then leaves Alpha's files, the
// user's as their .BAK files, and a record of Alpha's alone.
TEST(BootmixStress, UsersFilesSurviveAKilledForcedRun) {
    const Configuration &alpha = kStress[0];
    const FileMap users = {{"CONFIG.SYS", "FILES=10\r\n"}, {"WIN/SYSTEM.INI", "[boot]\r\nshell=mine.exe\r\n"}};
    FileMap after = alpha.Files();
    for (const auto &[path, bytes] : users) after[BackupName(path)] = bytes;
    const std::vector<std::string> args = {"-f", "write", alpha.name, "drive"};
    Drive d(kStress);
    auto usersDrive = [&d, &users] {
        std::filesystem::remove_all(d.drive);
        for (const auto &[path, bytes] : users) harness::Make(d.dir, {"drive/" + path, bytes});
    };
    usersDrive();
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(d.Run(args).exitCode, 0);
    auto took = std::chrono::steady_clock::now() - start;
    const long duration = std::max<long>(1, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    std::mt19937 random(2600);
    for (int attempt = 0; attempt < 80; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        usersDrive();
        harness::Setup setup;
        setup.killAfterMicroseconds = static_cast<long>(random() % (duration * 3 / 2 + 1));
        d.Run(args, setup);
        FileMap files = DriveFiles(d.drive);
        for (const auto &[path, bytes] : users)
            EXPECT_TRUE(files[path] == bytes || files[BackupName(path)] == bytes)
                << path << " is lost:" << Describe(files);

        harness::Outcome repair = d.Run(args);
        EXPECT_EQ(repair.errors, "");
        EXPECT_EQ(repair.exitCode, 0);
        files = DriveFiles(d.drive);
        auto record = files.extract("BOOTMIX.SUM");
        ASSERT_TRUE(record && files == after && ReadRecord(record.mapped()) == RecordOf(alpha.Files()))
            << Describe(files);
    }
}

// A small tmpfs mounted on a directory, unmounted when it goes.
struct Mounted {
    std::string path;
    bool mounted = false;
    Mounted(const std::string &at, const std::string &options) : path(at) {
        mounted = mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~Mounted() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
};

// Fills the file system of the path but for the given number of 4 KB
// blocks, with one file there.
void FillAllBut(const std::string &filler, long blocks) {
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    static const std::string block(4096, 'f');
    long written = 0;
    while (write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) ++written;
    EXPECT_EQ(ftruncate(fd, std::max(0L, written - blocks) * 4096), 0);
    close(fd);
}

// A run from one switch to another on a file system that the filling
// leaves short of room: it switches the drive whole, or fails with "No
// space left on device" and leaves the drive whole or repairable and no
// temporary file; then, with room again, the same run succeeds without -f
// and leaves exactly its files. True when the short run had room enough.
bool ShortOfRoom(const Drive &d, const Switch &from, const Switch &to, const std::function<void()> &fill,
                 const std::function<void()> &unfill) {
    static const std::regex noSpace("Bootmix: can't [a-z ]+ '[^'\n]*': No space left on device\n");
    fill();
    harness::Outcome full = d.Run(to.args);
    unfill();
    if (full.exitCode == 0) {
        EXPECT_EQ(full.errors, "");
        EXPECT_TRUE(HoldsWhole(d.drive, to));
        return true;
    }
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(std::regex_match(full.errors, noSpace)) << full.errors;
    EXPECT_TRUE(WholeOrRepairable(d.drive, from, to));
    EXPECT_EQ(LeftOver(d.drive), kNone);

    harness::Outcome room = d.Run(to.args);
    EXPECT_EQ(room.errors, "");
    EXPECT_EQ(room.exitCode, 0);
    EXPECT_TRUE(HoldsWhole(d.drive, to));
    return false;
}

// The drive on a full tmpfs, with room for a block more each time, until
// three runs have had room.
TEST(BootmixStress, FullFileSystemThenARunWithRoom) {
    Drive d(kStress, false);
    Mounted tmpfs(d.drive, "size=1m,mode=0755");
    if (!tmpfs.mounted) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::string filler = d.drive + "/FILLER";
    int succeeded = 0;
    int tries = 0;
    for (long blocks = 0; blocks < 96 && succeeded < 3; ++blocks, ++tries) {
        SCOPED_TRACE("room for " + std::to_string(blocks) + " blocks");
        const Switch &from = Switches()[blocks % 4], &to = Switches()[(blocks + 1) % 4];
        ASSERT_NO_FATAL_FAILURE(d.SwitchTo(from));
        succeeded += ShortOfRoom(
            d, from, to, [&] { FillAllBut(filler, blocks); }, [&] { std::filesystem::remove(filler); });
        ASSERT_FALSE(HasFailure());
    }
    EXPECT_GT(succeeded, 0) << "no run had room enough";
    EXPECT_LT(succeeded, tries) << "every run had room enough";
}

// The drive on a tmpfs with room for a few files or folders more, one
// more each time, until three runs have had room.
TEST(BootmixStress, NoFreeInodeThenARunWithRoom) {
    Drive d(kStress, false);
    Mounted tmpfs(d.drive, "size=4m,nr_inodes=1000,mode=0755");
    if (!tmpfs.mounted) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    auto limit = [&](unsigned long inodes) {
        std::string options = "nr_inodes=" + std::to_string(inodes);
        ASSERT_EQ(mount("tmpfs", d.drive.c_str(), "tmpfs", MS_REMOUNT, options.c_str()), 0) << std::strerror(errno);
    };
    int succeeded = 0;
    int tries = 0;
    for (unsigned long more = 0; more < 24 && succeeded < 3; ++more, ++tries) {
        SCOPED_TRACE("room for " + std::to_string(more) + " inodes");
        const Switch &from = Switches()[more % 4], &to = Switches()[(more + 1) % 4];
        ASSERT_NO_FATAL_FAILURE(d.SwitchTo(from));
        struct statvfs counts;
        ASSERT_EQ(statvfs(d.drive.c_str(), &counts), 0);
        succeeded += ShortOfRoom(
            d, from, to, [&] { limit(counts.f_files - counts.f_ffree + more); }, [&] { limit(1000); });
        ASSERT_FALSE(HasFailure());
    }
    EXPECT_GT(succeeded, 0) << "no run had room enough";
    EXPECT_LT(succeeded, tries) << "every run had room enough";
}

// A run that finds the drive locked says so once on standard error and
// waits, having changed nothing; once the lock is let go it switches the
// drive. The line it says is the one the runs below may say.
std::string WaitingLine(const Drive &d) {
    // Not inherited by the run, whose copy would hold the lock on.
    int lock = open((d.drive + "/BOOTMIX.SUM").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(lock, 0);
    EXPECT_EQ(flock(lock, LOCK_EX), 0);
    const FileMap before = DriveFiles(d.drive);
    const Switch &to = Switches()[1];
    std::vector<std::string> argv = {BOOTMIX};
    argv.insert(argv.end(), to.args.begin(), to.args.end());
    harness::Started run = harness::Start(argv, d.dir.path);
    std::string line = harness::ErrorsUntilItWaits(&run);
    EXPECT_TRUE(line.starts_with("Bootmix: ") && line.ends_with("\n") && line.find('\n') == line.size() - 1)
        << "said before it waits: " << line;
    EXPECT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0) << "it did not wait";
    EXPECT_EQ(DriveFiles(d.drive), before);
    close(lock);
    harness::Outcome outcome = harness::Finish(&run);
    EXPECT_EQ(outcome.errors, line);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(HoldsWhole(d.drive, to));
    return line;
}

TEST(BootmixStress, SecondRunWaitsForTheLock) {
    Drive d(kStress);
    ASSERT_NO_FATAL_FAILURE(d.SwitchTo(Switches()[0]));
    WaitingLine(d);
}

// Two or three runs of different switches (writes and an export) started
// together on one directory, every third time an empty one (whose record
// the first run makes): each succeeds, says at most that it waits, and the
// drive holds one of them whole, as if they ran one after the other; of
// two, the one that waited ran last.
TEST(BootmixStress, RunsAtOnceTakeTurns) {
    const std::vector<Switch> &switches = Switches();
    Drive d(kStress);
    ASSERT_NO_FATAL_FAILURE(d.SwitchTo(switches[0]));
    const std::string waiting = WaitingLine(d);
    const long duration = Duration(d);
    std::mt19937 random(2626);
    for (int attempt = 0; attempt < 120; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        std::vector<int> order = {0, 1, 2, 3};
        std::shuffle(order.begin(), order.end(), random);
        order.resize(attempt % 2 == 0 ? 3 : 2);
        if (attempt % 3 == 0) {
            std::filesystem::remove_all(d.drive);
            std::filesystem::create_directory(d.drive);
        }
        std::vector<harness::Started> runs;
        for (int c : order) {
            if (!runs.empty() && attempt % 4 >= 2) usleep(static_cast<useconds_t>(random() % (duration + 1)));
            std::vector<std::string> argv = {BOOTMIX};
            argv.insert(argv.end(), switches[c].args.begin(), switches[c].args.end());
            runs.push_back(harness::Start(argv, d.dir.path));
        }
        std::vector<int> waited;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            harness::Outcome outcome = harness::Finish(&runs[i]);
            EXPECT_EQ(outcome.exitCode, 0) << switches[order[i]].name << ": " << outcome.errors;
            EXPECT_TRUE(outcome.errors.empty() || outcome.errors == waiting) << outcome.errors;
            if (outcome.errors == waiting) waited.push_back(order[i]);
        }
        FileMap files = DriveFiles(d.drive);
        int holds = -1;
        for (int c : order)
            if (Whole(files, switches[c])) holds = c;
        ASSERT_NE(holds, -1) << "the drive holds no one switch whole:" << Describe(files);
        if (order.size() == 2 && waited.size() == 1) {
            EXPECT_EQ(holds, waited[0]);
        }
    }
}

// Beta refused over the user's NET/PROTOCOL.INI on a drive without a
// record, started just before two other runs: the record Beta's lock made
// and takes away again must not let the two others run at once. Beta
// refuses, the others succeed, and the drive holds one of them whole
// beside the user's file.
TEST(BootmixStress, RefusedRunAmongRunsAtOnce) {
    const std::vector<Switch> &switches = Switches();
    const std::string users = "[network]\r\nmine\r\n";
    const std::string refusal =
        "Bootmix: 'NET/PROTOCOL.INI' was not written by Bootmix; -f replaces it and keeps it as 'NET/PROTOCOL.BAK'\n";
    Drive d(kStress);
    ASSERT_NO_FATAL_FAILURE(d.SwitchTo(switches[0]));
    const std::string waiting = WaitingLine(d);
    std::mt19937 random(2662);
    for (int attempt = 0; attempt < 120; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        std::filesystem::remove_all(d.drive);
        harness::Make(d.dir, {"drive/NET/PROTOCOL.INI", users});
        std::vector<int> order = {0, 2, 3};
        std::shuffle(order.begin(), order.end(), random);
        order[0] = 1;
        std::vector<harness::Started> runs;
        for (int c : order) {
            std::vector<std::string> argv = {BOOTMIX};
            argv.insert(argv.end(), switches[c].args.begin(), switches[c].args.end());
            runs.push_back(harness::Start(argv, d.dir.path));
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            harness::Outcome outcome = harness::Finish(&runs[i]);
            if (order[i] == 1) {
                EXPECT_EQ(outcome.exitCode, 1);
                EXPECT_TRUE(outcome.errors == refusal || outcome.errors == waiting + refusal) << outcome.errors;
            } else {
                EXPECT_EQ(outcome.exitCode, 0) << switches[order[i]].name << ": " << outcome.errors;
                EXPECT_TRUE(outcome.errors.empty() || outcome.errors == waiting) << outcome.errors;
            }
        }
        FileMap files = DriveFiles(d.drive);
        EXPECT_EQ(files["NET/PROTOCOL.INI"], users);
        files.erase("NET/PROTOCOL.INI");
        ASSERT_TRUE(Whole(files, switches[order[1]]) || Whole(files, switches[order[2]])) << Describe(files);
    }
}

// A process that, until it is killed, takes an entry of the drive away
// and puts a link in its place, then the entry back, again and again, with
// pauses of random length between. The link is made beside the drive and
// renamed into place, so that the entry never is missing while the link
// goes in.
pid_t StartPlanter(const std::string &entry, const std::string &target, const std::string &aside,
                   const std::string &spare, unsigned seed) {
    const char *entryPath = entry.c_str(), *targetPath = target.c_str(), *asidePath = aside.c_str(),
               *sparePath = spare.c_str();
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::minstd_rand pause(seed);
    auto wait = [&pause] {
        for (unsigned spin = pause() % 2000; spin > 0; --spin) asm volatile("");
    };
    for (;;) {
        bool moved = rename(entryPath, asidePath) == 0;
        if (symlink(targetPath, sparePath) == 0 && rename(sparePath, entryPath) != 0) unlink(sparePath);
        wait();
        struct stat status;
        if (lstat(entryPath, &status) == 0 && S_ISLNK(status.st_mode)) unlink(entryPath);
        if (moved) rename(asidePath, entryPath);
        wait();
    }
}

// Every entry below the directory and the directory itself, with what
// lstat tells of it beyond its bytes: a file truncated or written, a mode
// changed, an entry made and taken away again shows.
std::map<std::string, std::string> Stamps(const std::string &top) {
    std::map<std::string, std::string> stamps;
    auto stamp = [&stamps](const std::string &name, const std::string &path) {
        struct stat status;
        std::ostringstream text;
        if (lstat(path.c_str(), &status) == 0)
            text << std::oct << status.st_mode << std::dec << " " << status.st_uid << ":" << status.st_gid << " "
                 << status.st_size << " " << status.st_mtim.tv_sec << "." << status.st_mtim.tv_nsec << " "
                 << status.st_ctim.tv_sec << "." << status.st_ctim.tv_nsec;
        stamps[name] = text.str();
    };
    stamp(".", top);
    for (const auto &entry : std::filesystem::recursive_directory_iterator(top))
        stamp(std::filesystem::relative(entry.path(), top).string(), entry.path().string());
    return stamps;
}

// Each run either succeeds or refuses with messages of its own. A link
// planted as FDCONFIG.SYS may draw the note that FreeDOS reads it first
// from a run that succeeds.
testing::AssertionResult Clean(const harness::Outcome &outcome) {
    static const std::string note = "Bootmix: FreeDOS reads 'FDCONFIG.SYS' before 'CONFIG.SYS'\n";
    bool said = outcome.errors.empty() || outcome.errors.ends_with("\n");
    for (std::size_t at = 0; said && at < outcome.errors.size(); at = outcome.errors.find('\n', at) + 1)
        said = outcome.errors.compare(at, 9, "Bootmix: ") == 0;
    bool succeeded = outcome.exitCode == 0 && (outcome.errors.empty() || outcome.errors == note);
    if (outcome.signal == 0 && said && (succeeded || (outcome.exitCode == 1 && !outcome.errors.empty())))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "exit " << outcome.exitCode << ", signal " << outcome.signal << ", said:\n"
                                       << outcome.errors;
}

// A folder or file of the drive, the record, the new record or the drive
// itself replaced by a link to a directory outside, or to a file there,
// over and over while a run writes or exports (every other time with -f,
// over a CONFIG.SYS of the user's that it keeps as CONFIG.BAK): no byte
// outside the directory changes, and each run succeeds or refuses cleanly.
TEST(BootmixStress, LinksPlantedDuringTheRunLetNothingOut) {
    Drive d(kStress);
    const std::string outside = d.dir / "outside", aside = d.dir / "aside", spare = d.dir / "spare";
    // Outside, what a run that followed a link would take for Bootmix's:
    // Alpha's drive with its record, and each file of a switch under its
    // name alone, for a folder's link.
    const std::vector<Switch> &switches = Switches();
    ASSERT_NO_FATAL_FAILURE(d.SwitchTo(switches[0]));
    FileMap outsideFiles = DriveFiles(d.drive);
    for (const Switch &to : switches)
        for (const auto &[path, bytes] : to.files) {
            outsideFiles.emplace(path, bytes);
            outsideFiles.emplace(std::filesystem::path(path).filename().string(), bytes);
        }
    outsideFiles["KEEP"] = "keep me";
    for (const auto &[path, bytes] : outsideFiles) harness::Make(d.dir, {"outside/" + path, bytes});
    const std::map<std::string, std::string> outsideTree = harness::Tree(outside), outsideStamps = Stamps(outside);
    struct Link {
        std::string entry, target;  // below the drive, and below the outside directory
    };
    const Link links[] = {
        {"WIN", ""},
        {"NET", ""},
        {"DATA", ""},
        {"WINDOWS", ""},
        {"WIN/SYSTEM.INI", "/SYSTEM.INI"},
        {"CONFIG.SYS", "/CONFIG.SYS"},
        {"CONFIG.BAK", "/CONFIG.BAK"},
        {"AUTOEXEC.BAT", "/AUTOEXEC.BAT"},
        {"NET/PROTOCOL.INI", "/NEW.INI"},
        {"DATA/BIG.TXT", "/BIG.TXT"},
        {"FDCONFIG.SYS", "/FDCONFIG.SYS"},
        {"BOOTMIX.SUM", "/BOOTMIX.SUM"},
        {"BOOTMIX.NEW", "/BOOTMIX.NEW"},
        {"", ""},
    };
    const std::pair<int, int> pairs[] = {{0, 1}, {1, 0}, {0, 2}, {2, 3}, {3, 1}, {1, 2}, {2, 0}, {3, 0}};
    unsigned seed = 1;
    for (const Link &link : links) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const Switch &from = switches[pairs[attempt % 8].first], &to = switches[pairs[attempt % 8].second];
            SCOPED_TRACE("link at '" + link.entry + "', try " + std::to_string(attempt) + ", " + from.name + " to " +
                         to.name);
            std::filesystem::remove_all(d.drive);
            std::filesystem::remove_all(aside);
            std::filesystem::create_directories(d.drive);
            ASSERT_NO_FATAL_FAILURE(d.SwitchTo(from));
            std::vector<std::string> args = to.args;
            if (attempt % 2 == 1) {
                harness::WriteBytes(d.drive + "/CONFIG.SYS", "the user's CONFIG.SYS\r\n");
                args.insert(args.begin(), "-f");
            }

            pid_t planter = StartPlanter(link.entry.empty() ? d.drive : d.drive + "/" + link.entry,
                                         outside + link.target, aside, spare, seed++);
            harness::Outcome outcome = d.Run(args);
            kill(planter, SIGKILL);
            waitpid(planter, nullptr, 0);
            std::filesystem::remove(spare);
            EXPECT_TRUE(Clean(outcome));
            ASSERT_EQ(harness::Tree(outside), outsideTree);
            ASSERT_EQ(Stamps(outside), outsideStamps);
        }
    }
}

// A record, or a new record left as by a cut-short run, that lists files
// outside the directory, or behind a link of the drive, with their right
// checksums and sizes, as Bootmix's files that the next run does not
// write: the run removes none of them and changes nothing outside; it
// succeeds or refuses cleanly, and when it succeeds the drive holds the
// configuration's files.
TEST(BootmixStress, RecordListingFilesOutsideTouchesNothingThere) {
    const std::string keep = "keep me\r\n";
    char entry[32];
    std::snprintf(entry, sizeof entry, "%08X %zu ", Crc32(keep), keep.size());
    const std::string listed[] = {"..\\outside\\KEEP",   "WIN\\..\\..\\outside\\KEEP",
                                  "C:..\\outside\\KEEP", "\\..\\outside\\KEEP",
                                  "LINK\\KEEP",          "..\\outside"};
    const Switch &alpha = Switches()[0], &beta = Switches()[1];
    for (const char *record : {"BOOTMIX.SUM", "BOOTMIX.NEW"}) {
        for (const std::string &path : listed) {
            SCOPED_TRACE(std::string(record) + " lists " + path);
            Drive d(kStress);
            harness::Make(d.dir, {"outside/KEEP", keep});
            ASSERT_NO_FATAL_FAILURE(d.SwitchTo(alpha));
            std::filesystem::create_directory_symlink("../outside", d.drive + "/LINK");
            harness::WriteBytes(d.drive + "/" + record,
                                harness::ReadBytes(d.drive + "/BOOTMIX.SUM") + entry + path + "\r\n");
            const std::map<std::string, std::string> tree = harness::Tree(d.dir / "outside"),
                                                     stamps = Stamps(d.dir / "outside");

            harness::Outcome outcome = d.Run(beta.args);
            EXPECT_TRUE(Clean(outcome));
            EXPECT_EQ(harness::Tree(d.dir / "outside"), tree);
            EXPECT_EQ(Stamps(d.dir / "outside"), stamps);
            std::filesystem::remove(d.drive + "/LINK");
            FileMap files = DriveFiles(d.drive);
            if (outcome.exitCode == 0) {
                EXPECT_TRUE(Whole(files, beta)) << Describe(files);
            }
        }
    }
}

// A section whose file on the drive is the configuration file itself, by
// its name in any case or by a hard link, is refused, with -f too, and
// nothing changes; a configuration without a line there writes its files.
TEST(BootmixStress, ConfigurationFileAsATarget) {
    struct Target {
        std::string what;
        std::string config;   // the configuration file, below the scratch directory
        std::string link;     // a hard link to it made below the drive, or nothing
        std::string section;  // the section that names it
        std::vector<std::string> options;
    };
    const Target targets[] = {
        {"in a folder", "drive/BOOT/BOOTMIX.CFG", "", "C:\\BOOT\\BOOTMIX.CFG", {}},
        {"in another case", "drive/BOOT/BOOTMIX.CFG", "", "c:\\boot\\Bootmix.cfg", {}},
        {"at the root, with slashes", "drive/bootmix.cfg", "", "C:/BOOTMIX.CFG", {}},
        {"by a hard link", "bootmix.cfg", "drive/COPY.CFG", "C:\\COPY.CFG", {}},
        {"with -f", "drive/BOOT/BOOTMIX.CFG", "", "C:\\BOOT\\BOOTMIX.CFG", {"-f"}},
    };
    for (const Target &target : targets) {
        SCOPED_TRACE(target.what);
        harness::ScratchDir dir;
        const std::string cfg = Dos(
            "[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=C:\\CONFIG.SYS]\n\tA\tFILES=30\n\tB\tFILES=40\n"
            "[file=" +
            target.section + "]\n\tA\tREM not the configuration file\n");
        harness::Make(dir, {target.config, cfg});
        std::filesystem::create_directories(dir / "drive");
        if (!target.link.empty()) std::filesystem::create_hard_link(dir / target.config, dir / target.link);
        const std::vector<std::string> config = {"-C" + target.config};

        std::vector<std::string> args = config;
        args.insert(args.end(), {"write", "Beta", "drive"});
        harness::Outcome beta = harness::RunIn(dir, BOOTMIX, args, "", {});
        EXPECT_EQ(beta.errors, "");
        EXPECT_EQ(beta.exitCode, 0);
        EXPECT_EQ(harness::ReadBytes(dir / "drive/CONFIG.SYS"), Dos("FILES=40\n"));

        const std::map<std::string, std::string> before = harness::Tree(dir.path);
        args = config;
        args.insert(args.end(), target.options.begin(), target.options.end());
        args.insert(args.end(), {"write", "Alpha", "drive"});
        harness::Outcome alpha = harness::RunIn(dir, BOOTMIX, args, "", {});
        EXPECT_EQ(alpha.output, "");
        EXPECT_EQ(alpha.errors, "Bootmix: section '" + target.section + "' would replace the configuration file\n");
        EXPECT_EQ(alpha.exitCode, 1);
        EXPECT_EQ(harness::Tree(dir.path), before);
    }
}

// An action a dry run prints: the verb, a TAB, the path below the drive,
// and for "back up" another TAB and the name the file is kept as.
struct Action {
    std::string verb, path, keptAs;
};

std::vector<Action> Actions(const std::string &output) {
    std::vector<Action> actions;
    static const std::regex action("(write|replace|remove|refuse)\t([^\t]+)|back up\t([^\t]+)\t([^\t]+)");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch parts;
        if (!std::regex_match(line, parts, action))
            ADD_FAILURE() << "not an action: " << line;
        else if (parts[1].matched)
            actions.push_back({parts[1], parts[2], ""});
        else
            actions.push_back({"back up", parts[3], parts[4]});
    }
    return actions;
}

// Checks that the dry run's actions are what the real run did, from the
// files before to the files after (the record aside): a file written or
// replaced holds the configuration's bytes, one removed is gone, one
// backed up is at its .BAK with its bytes from before, one refused is as
// it was; and every change the real run made is one of the actions.
void ExpectActionsTaken(const std::string &output, FileMap before, FileMap after, const FileMap &wanted) {
    for (FileMap *files : {&before, &after}) files->erase("BOOTMIX.SUM");
    std::map<std::string, bool> explained;  // changed paths, and whether an action says so
    for (const auto &[path, bytes] : before)
        if (!after.contains(path) || after[path] != bytes) explained[path] = false;
    for (const auto &[path, bytes] : after)
        if (!before.contains(path)) explained[path] = false;
    for (const auto &[verb, path, keptAs] : Actions(output)) {
        SCOPED_TRACE(verb + " " + path + " " + keptAs);
        bool was = before.contains(path), is = after.contains(path);
        if (verb == "write" || verb == "replace") {
            EXPECT_EQ(was, verb == "replace");
            EXPECT_TRUE(is && wanted.contains(path) && after[path] == wanted.at(path));
        } else if (verb == "remove") {
            EXPECT_TRUE(was && !is);
        } else if (verb == "back up") {
            EXPECT_EQ(keptAs, BackupName(path));
            EXPECT_TRUE(was && after.contains(keptAs) && after[keptAs] == before[path]);
            explained[keptAs] = true;
        } else {
            EXPECT_TRUE(was == is && (!was || before[path] == after[path]));
        }
        explained[path] = true;
    }
    for (const auto &[path, said] : explained) EXPECT_TRUE(said) << "'" << path << "' changed, and -n did not say so";
}

// -n against the real run, from drives as a user leaves them: for each,
// the dry run changes nothing and prints the actions, then the real run
// takes them; both say the same on standard error and end alike.
TEST(BootmixStress, DryRunPrintsWhatTheRealRunDoes) {
    struct DryCase {
        std::string what;
        std::vector<std::vector<std::string>> before;  // Bootmix runs that make the drive
        FileMap changes;                               // then files of the drive made so
        std::string readOnly;                          // then a file of the drive made read-only
        std::vector<std::string> args;                 // options and the configuration written
    };
    const DryCase cases[] = {
        {"an empty drive", {}, {}, "", {"Alpha"}},
        {"another configuration", {{"write", "Alpha", "drive"}}, {}, "", {"Beta"}},
        {"files the next one lacks", {{"write", "Beta", "drive"}}, {}, "", {"Gamma"}},
        {"the same again", {{"write", "Alpha", "drive"}}, {}, "", {"Alpha"}},
        {"the user's file", {}, {{"WINDOWS/SYSTEM.INI", "[boot]\r\nshell=mine.exe\r\n"}}, "", {"Alpha"}},
        {"the user's file, -f", {}, {{"WINDOWS/SYSTEM.INI", "[boot]\r\nshell=mine.exe\r\n"}}, "", {"-f", "Alpha"}},
        {"a changed file", {{"write", "Alpha", "drive"}}, {{"CONFIG.SYS", "FILES=99\r\n"}}, "", {"Beta"}},
        {"a changed file, -f", {{"write", "Alpha", "drive"}}, {{"CONFIG.SYS", "FILES=99\r\n"}}, "", {"-f", "Beta"}},
        {"a changed file not written now", {{"write", "Beta", "drive"}}, {{"AUTOEXEC.BAT", "REM\r\n"}}, "", {"Gamma"}},
        {"a changed file not written now, -f",
         {{"write", "Beta", "drive"}},
         {{"AUTOEXEC.BAT", "REM\r\n"}},
         "",
         {"-f", "Gamma"}},
        {"a read-only file", {{"write", "Alpha", "drive"}}, {}, "CONFIG.SYS", {"Beta"}},
        {"a read-only file, -f", {{"write", "Alpha", "drive"}}, {}, "CONFIG.SYS", {"-f", "Beta"}},
        {"the user's FDCONFIG.SYS", {}, {{"FDCONFIG.SYS", "MENU=Mine\r\n"}}, "", {"Alpha"}},
        {"after export freedos", {{"export", "freedos", "drive"}}, {}, "", {"Beta"}},
        {"export freedos after a write", {{"write", "Alpha", "drive"}}, {}, "", {"export"}},
    };
    for (const DryCase &c : cases) {
        SCOPED_TRACE(c.what);
        Drive d(kDry, false);
        for (const auto &args : c.before) {
            harness::Outcome made = d.Run(args);
            ASSERT_EQ(made.exitCode, 0) << made.errors;
        }
        for (const auto &[path, bytes] : c.changes) harness::Make(d.dir, {"drive/" + path, bytes});
        if (!c.readOnly.empty()) {
            ASSERT_EQ(chmod((d.drive + "/" + c.readOnly).c_str(), 0444), 0);
        }

        std::vector<std::string> args = {"-n"};
        if (c.args[0] == "-f") args.push_back("-f");
        FileMap wanted;
        if (c.args.back() == "export") {
            args.insert(args.end(), {"export", "freedos", "drive"});
        } else {
            args.insert(args.end(), {"write", c.args.back(), "drive"});
            for (const Configuration &configuration : kDry)
                if (configuration.name == c.args.back()) wanted = configuration.Files();
        }
        const std::map<std::string, std::string> tree = harness::Tree(d.dir.path);
        const FileMap before = DriveFiles(d.drive);
        harness::Outcome dry = d.Run(args);
        EXPECT_EQ(harness::Tree(d.dir.path), tree) << "the dry run changed something";

        args.erase(args.begin());
        harness::Outcome real = d.Run(args);
        EXPECT_EQ(real.output, "");
        EXPECT_EQ(dry.errors, real.errors);
        EXPECT_EQ(dry.exitCode, real.exitCode);
        const FileMap after = DriveFiles(d.drive);
        if (c.args.back() == "export") {
            // The export's own files are not the configuration's: what they
            // hold, a real export shows; here only that the dry run named them.
            wanted = after;
        }
        if (real.exitCode != 0 && after == before) {
            for (const auto &[verb, path, keptAs] : Actions(dry.output))
                if (verb == "refuse") {
                    EXPECT_NE(real.errors.find("'" + path + "'"), std::string::npos) << path;
                }
            continue;
        }
        ExpectActionsTaken(dry.output, before, after, wanted);
    }
}

}  // namespace
