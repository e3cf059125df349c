// Saves that fail or are cut short. Whatever happens while a tool saves, the
// configuration file afterwards is either the old one or the complete new
// one; after a failure that the tool saw, no new file is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "harness/harness.h"
#include "harness/scenario.h"
#include "harness/tooltexts.h"

namespace {

using harness::Dos;

// A file of two configurations whose section holds lines lines of each, and
// the same file after Enmix adds Delta and after Unmix deletes Beta.
struct Versions {
    std::string old, added, deleted;
};

Versions MakeVersions(int lines) {
    std::string alpha = "\tA\tAlpha\n", beta = "\tB\tBeta\n", delta = "\tD\tDelta\n";
    std::string both, alphaOnly;
    for (int i = 0; i < lines; ++i) {
        std::string a = "A\tDEVICE=C:\\DRIVERS\\ALPHA" + std::to_string(i) + ".SYS\n";
        both += a + "B\tDEVICE=C:\\DRIVERS\\BETA" + std::to_string(i) + ".SYS\n";
        alphaOnly += a;
    }
    std::string section = "[file=CONFIG.SYS]\n";
    return {Dos("[menu]\n" + alpha + beta + section + both), Dos("[menu]\n" + alpha + beta + delta + section + both),
            Dos("[menu]\n" + alpha + section + alphaOnly)};
}

// A run of a tool that saves the file, and the file it saves.
struct Save {
    const char *name;
    const char *program;
    std::vector<std::string> args;     // a change that is saved
    std::vector<std::string> refused;  // a run that reads the file and stops
    std::string Versions::*result;
    std::string printed;  // before the save
};

void PrintTo(const Save &save, std::ostream *os) { *os << save.name; }

const std::vector<Save> kSaves = {
    {"Enmix", ENMIX, {"-Q", "Delta"}, {"-Q", "Alpha"}, &Versions::added, harness::kEnmixBanner},
    {"Unmix",
     UNMIX,
     {"Beta"},
     {"Omega"},
     &Versions::deleted,
     harness::kUnmixBanner + "Configuration \"Beta\" deleted.\n"},
};

// Checks that the file is the old or the new one, and that nothing else is
// in the directory but, when the tool did not see its save fail, new files
// it had not finished.
void ExpectOldOrNew(const harness::ScratchDir &dir, const Versions &versions, const Save &save, bool seen) {
    std::string now = harness::ReadBytes(dir / "bootmix.cfg");
    EXPECT_TRUE(now == versions.old || now == versions.*save.result) << "a file of " << now.size() << " bytes";
    for (const auto &entry : std::filesystem::directory_iterator(dir.path)) {
        std::string name = entry.path().filename().string();
        bool unfinished = name.starts_with(".bootmix-") && name.size() == 15;
        EXPECT_TRUE(name == "bootmix.cfg" || (unfinished && !seen)) << "left behind: " << name;
    }
}

struct FileSizeLimit : testing::TestWithParam<Save> {};

// The new file may not grow past 4096 bytes. The tool ignores SIGXFSZ while
// it saves, whether it was ignored when it started or not, so it sees its
// write fail and says why.
TEST_P(FileSizeLimit, KeepsTheOldFile) {
    const Save &save = GetParam();
    Versions versions = MakeVersions(200);
    for (bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ raised");
        harness::ScratchDir dir;
        harness::WriteBytes(dir / "bootmix.cfg", versions.old);
        harness::Setup setup{.fileSizeLimit = 4096, .ignoreFileSizeSignal = ignored};
        harness::Outcome outcome = harness::RunIn(dir, save.program, save.args, "", {}, setup);
        EXPECT_EQ(outcome.output, save.printed +
                                      "Couldn't write configuration file 'bootmix.cfg': File too large\n"
                                      "Configuration file not changed.\n");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.errors, "");
        ExpectOldOrNew(dir, versions, save, true);
        EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"), versions.old);
    }
}

INSTANTIATE_TEST_SUITE_P(BothTools, FileSizeLimit, testing::ValuesIn(kSaves),
                         [](const testing::TestParamInfo<Save> &info) { return std::string(info.param.name); });

// How long a run of the tool on the file takes, in microseconds: the
// shorter of two runs.
long RunTime(const Save &save, const std::vector<std::string> &args, const std::string &file) {
    long shortest = LONG_MAX;
    for (int run = 0; run < 2; ++run) {
        harness::ScratchDir dir;
        harness::WriteBytes(dir / "bootmix.cfg", file);
        auto start = std::chrono::steady_clock::now();
        harness::RunIn(dir, save.program, args, "", {});
        auto took = std::chrono::steady_clock::now() - start;
        shortest = std::min(shortest,
                            static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
    }
    return shortest;
}

// Sends the signal to the tool at random moments of the save of a file of
// some 2.5 MB. The moments are drawn from near the end of the reading to a
// little after the end of a whole run, both measured first. The file is the
// old or the new one after each; a new file may be left only where the
// signal cannot be caught.
void InterruptSaves(const Save &save, int signal, unsigned seed) {
    Versions versions = MakeVersions(30000);
    long reading = RunTime(save, save.refused, versions.old);
    long whole = RunTime(save, save.args, versions.old);
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(std::min(reading, whole) * 9 / 10, std::max(reading, whole) * 11 / 10);
    for (int run = 0; run < 16; ++run) {
        harness::ScratchDir dir;
        harness::WriteBytes(dir / "bootmix.cfg", versions.old);
        harness::Setup setup{.killAfterMicroseconds = moment(random), .killSignal = signal};
        SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(setup.killAfterMicroseconds) +
                     " us");
        harness::Outcome outcome = harness::RunIn(dir, save.program, save.args, "", {}, setup);
        EXPECT_TRUE(outcome.signal == signal || outcome.exitCode == 0);
        ExpectOldOrNew(dir, versions, save, signal != SIGKILL || outcome.signal != SIGKILL);
    }
}

struct InterruptedSave : testing::TestWithParam<Save> {};

// SIGKILL cannot be caught: the new file may stay behind, the old file is
// whole.
TEST_P(InterruptedSave, KilledLeavesTheOldOrTheNewFile) { InterruptSaves(GetParam(), SIGKILL, 6); }

// SIGTERM ends the tool too, but never leaves its new file behind.
TEST_P(InterruptedSave, EndedLeavesNoNewFileBehind) { InterruptSaves(GetParam(), SIGTERM, 7); }

INSTANTIATE_TEST_SUITE_P(BothTools, InterruptedSave, testing::ValuesIn(kSaves),
                         [](const testing::TestParamInfo<Save> &info) { return std::string(info.param.name); });

// A small file system of its own, mounted for the test and unmounted after.
struct SmallFileSystem {
    harness::ScratchDir mountPoint;
    bool mounted = false;
    explicit SmallFileSystem(const char *size) {
        mounted = harness::Run(
                      {"/bin/mount", "-t", "tmpfs", "-o", std::string("size=") + size, "tmpfs", mountPoint.path}, "",
                      "", {"PATH=/usr/bin:/bin"})
                      .exitCode == 0;
    }
    ~SmallFileSystem() {
        if (mounted) harness::Run({"/bin/umount", mountPoint.path}, "", "", {"PATH=/usr/bin:/bin"});
    }
};

struct FullFileSystem : testing::TestWithParam<Save> {};

// The new file does not fit beside the old one: the tool says why, and the
// old file stays whole with nothing beside it.
TEST_P(FullFileSystem, KeepsTheOldFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
    const Save &save = GetParam();
    Versions versions = MakeVersions(800);  // some 52 KB: no new file of either tool fits beside it
    SmallFileSystem small("64k");
    ASSERT_TRUE(small.mounted);
    const harness::ScratchDir &dir = small.mountPoint;
    harness::WriteBytes(dir / "bootmix.cfg", versions.old);
    harness::Outcome outcome = harness::RunIn(dir, save.program, save.args, "", {});
    EXPECT_EQ(outcome.output, save.printed +
                                  "Couldn't write configuration file 'bootmix.cfg': No space left on device\n"
                                  "Configuration file not changed.\n");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_TRUE(harness::ReadBytes(dir / "bootmix.cfg") == versions.old) << "the old file changed";
    ExpectOldOrNew(dir, versions, save, true);
}

INSTANTIATE_TEST_SUITE_P(BothTools, FullFileSystem, testing::ValuesIn(kSaves),
                         [](const testing::TestParamInfo<Save> &info) { return std::string(info.param.name); });

}  // namespace
