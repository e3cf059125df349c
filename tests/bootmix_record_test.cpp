// End-to-end runs of write and export against the drive's record: what
// Bootmix wrote it replaces and removes, what it did not write it refuses
// (with -f keeps as .BAK), -n says what the run does, and a run cut short
// is repaired by the next. Every step compares every file of the scratch
// directory, the record included, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/scenario.h"

namespace {

using harness::Dos;
using harness::DriveRecord;
using harness::File;
using harness::Files;
using harness::Recorded;

// Three configurations: Alpha has a SYSTEM.INI, Beta a PROTOCOL.INI, Gamma
// no AUTOEXEC.BAT.
const std::string kThree = Dos(
    "[menu]\n\tA\tAlpha\n\tB\tBeta\n\tG\tGamma\n"
    "[file=C:\\CONFIG.SYS]\n\tA|B|G\tFILES=30\n\tB\tDEVICE=C:\\NET\\NET.SYS\n"
    "[file=C:\\AUTOEXEC.BAT]\n\tA|B\tPATH C:\\DOS\n\tB\tNET START\n"
    "[file=C:\\WINDOWS\\SYSTEM.INI]\n\tA\t[boot]\n\tA\tshell=progman.exe\n"
    "[file=C:\\NET\\PROTOCOL.INI]\n\tB\t[protman]\n");
const File kAlphaConfig = {"drive/CONFIG.SYS", Dos("FILES=30\n")};
const File kBetaConfig = {"drive/CONFIG.SYS", Dos("FILES=30\nDEVICE=C:\\NET\\NET.SYS\n")};
const File kAlphaAutoexec = {"drive/AUTOEXEC.BAT", Dos("PATH C:\\DOS\n")};
const File kBetaAutoexec = {"drive/AUTOEXEC.BAT", Dos("PATH C:\\DOS\nNET START\n")};
const File kSystemIni = {"drive/WINDOWS/SYSTEM.INI", Dos("[boot]\nshell=progman.exe\n")};
const File kProtocolIni = {"drive/NET/PROTOCOL.INI", Dos("[protman]\n")};
const File kCfg = {"bootmix.cfg", kThree};

// The user's own SYSTEM.INI, of six lines.
const File kUsersIni = {"drive/WINDOWS/SYSTEM.INI",
                        Dos("[boot]\nshell=progman.exe\n[386Enh]\n32BitDiskAccess=off\n[drivers]\nwave=sb.drv\n")};

// The files plus more that are not Bootmix's, after the record.
Files With(Files files, const Files &more) {
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

struct Step {
    std::vector<std::string> args;
    std::string output, errors;
    int exitCode;
    Files after;  // every file of the scratch directory afterwards
};

// Runs the steps one after the other in one scratch directory.
void RunSteps(const Files &before, const std::vector<Step> &steps) {
    harness::ScratchDir dir;
    for (const File &file : before) harness::Make(dir, file);
    for (const Step &step : steps) {
        std::string shown;
        for (const std::string &arg : step.args) shown += " " + arg;
        SCOPED_TRACE("Bootmix" + shown);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, step.args, "", {});
        EXPECT_EQ(outcome.output, step.output);
        EXPECT_EQ(outcome.errors, step.errors);
        EXPECT_EQ(outcome.exitCode, step.exitCode);
        harness::ExpectFiles(dir, step.after);
        if (testing::Test::HasFailure()) return;
    }
}

// Switching between three configurations leaves exactly one
// configuration's files each time, and the record lists them.
TEST(BootmixRecord, SwitchingLeavesOneConfigurationsFiles) {
    const Files alpha = Recorded({kCfg, kAlphaConfig, kAlphaAutoexec, kSystemIni});
    const Files beta = Recorded({kCfg, kBetaConfig, kBetaAutoexec, kProtocolIni});
    const Files gamma = Recorded({kCfg, kAlphaConfig});
    RunSteps({kCfg, {"drive/", ""}}, {
                                         {{"write", "Alpha", "drive"}, "", "", 0, alpha},
                                         {{"write", "Beta", "drive"}, "", "", 0, beta},
                                         {{"write", "Gamma", "drive"}, "", "", 0, gamma},
                                         {{"write", "Alpha", "drive"}, "", "", 0, alpha},
                                         {{"write", "Alpha", "drive"}, "", "", 0, alpha},
                                         {{"-v", "write", "Gamma", "drive"}, "drive/CONFIG.SYS\n", "", 0, gamma},
                                     });
}

// An export leaves the menu's files alone, and the next write takes the
// export's FDCONFIG.SYS away, so that FreeDOS reads the new CONFIG.SYS.
TEST(BootmixRecord, ExportAndWriteTakeTurns) {
    const std::string menu = Dos(
        "[menu]\n\tA\tAlpha\n\tB\tBeta\n"
        "[file=C:\\CONFIG.SYS]\n\tA|B\tFILES=30\n\tB\tDEVICE=C:\\NET\\NET.SYS\n"
        "[file=C:\\AUTOEXEC.BAT]\n\tA|B\tPATH C:\\DOS\n");
    const File cfg = {"bootmix.cfg", menu};
    const File fdconfig = {"drive/FDCONFIG.SYS",
                           Dos("MENU 1 - Alpha\nMENU 2 - Beta\n012?REM\nFILES=30\n2?DEVICE=C:\\NET\\NET.SYS\n")};
    const File autoexec = {"drive/AUTOEXEC.BAT",
                           Dos("PATH C:\\DOS\nIF \"%CONFIG%\"==\"0\" GOTO BMX1\nIF \"%CONFIG%\"==\"1\" GOTO BMX1\n"
                               "IF \"%CONFIG%\"==\"2\" GOTO BMX2\nGOTO BMXEND\n:BMX1\nGOTO BMXEND\n:BMX2\nGOTO BMXEND\n"
                               ":BMXEND\n")};
    const Files exported = Recorded({cfg, fdconfig, autoexec});
    const Files alpha = Recorded({cfg, kAlphaConfig, kAlphaAutoexec});
    RunSteps({cfg, {"drive/", ""}}, {
                                        {{"write", "Alpha", "drive"}, "", "", 0, alpha},
                                        {{"export", "freedos", "drive"}, "", "", 0, exported},
                                        {{"-n", "write", "Alpha", "drive"},
                                         "write\tCONFIG.SYS\nreplace\tAUTOEXEC.BAT\nremove\tFDCONFIG.SYS\n",
                                         "",
                                         0,
                                         exported},
                                        {{"write", "Alpha", "drive"}, "", "", 0, alpha},
                                    });
}

// An FDCONFIG.SYS that is not Bootmix's is noted beside the CONFIG.SYS
// written, and left, by -n as by the run.
TEST(BootmixRecord, ForeignFdconfigIsNoted) {
    const File fdconfig = {"drive/FDCONFIG.SYS", Dos("FILES=10\n")};
    const Files alpha = Recorded({kCfg, kAlphaConfig, kAlphaAutoexec, kSystemIni});
    RunSteps({kCfg, fdconfig}, {
                                   {{"write", "Alpha", "drive"},
                                    "",
                                    "Bootmix: FreeDOS reads 'FDCONFIG.SYS' before 'CONFIG.SYS'\n",
                                    0,
                                    With(alpha, {fdconfig})},
                                   {{"-n", "write", "Gamma", "drive"},
                                    "replace\tCONFIG.SYS\nremove\tAUTOEXEC.BAT\nremove\tWINDOWS/SYSTEM.INI\n",
                                    "Bootmix: FreeDOS reads 'FDCONFIG.SYS' before 'CONFIG.SYS'\n",
                                    0,
                                    With(alpha, {fdconfig})},
                               });
}

// The user's SYSTEM.INI is never emptied: a configuration without lines
// for it leaves it, one with lines is refused, and with -f replaces it and
// keeps it as SYSTEM.BAK; a later switch removes only what Bootmix wrote.
TEST(BootmixRecord, UsersFileRefusedThenBackedUp) {
    const File backup = {"drive/WINDOWS/SYSTEM.BAK", kUsersIni.bytes};
    const Files gamma = Recorded({kCfg, kAlphaConfig});
    const Files alpha = Recorded({kCfg, kAlphaConfig, kAlphaAutoexec, kSystemIni});
    const std::string refused =
        "Bootmix: 'WINDOWS/SYSTEM.INI' was not written by Bootmix; -f replaces it and keeps it as "
        "'WINDOWS/SYSTEM.BAK'\n";
    RunSteps({kCfg, kUsersIni},
             {
                 {{"write", "Gamma", "drive"}, "", "", 0, With(gamma, {kUsersIni})},
                 {{"write", "Alpha", "drive"}, "", refused, 1, With(gamma, {kUsersIni})},
                 {{"-n", "write", "Alpha", "drive"},
                  "replace\tCONFIG.SYS\nwrite\tAUTOEXEC.BAT\nrefuse\tWINDOWS/SYSTEM.INI\n",
                  refused,
                  1,
                  With(gamma, {kUsersIni})},
                 {{"-n", "-f", "write", "Alpha", "drive"},
                  "replace\tCONFIG.SYS\nwrite\tAUTOEXEC.BAT\nback up\tWINDOWS/SYSTEM.INI\tWINDOWS/SYSTEM.BAK\n"
                  "replace\tWINDOWS/SYSTEM.INI\n",
                  "",
                  0,
                  With(gamma, {kUsersIni})},
                 {{"-f", "write", "Alpha", "drive"}, "", "", 0, With(alpha, {backup})},
                 {{"write", "Gamma", "drive"}, "", "", 0, With(gamma, {backup})},
             });
}

// A file Bootmix wrote that changed since is neither replaced nor
// removed; with -f it is kept as its .BAK. A read-only one is refused too.
TEST(BootmixRecord, ChangedAndReadOnlyFiles) {
    const Files alpha = Recorded({kCfg, kAlphaConfig, kAlphaAutoexec, kSystemIni});
    const File changedIni = {kSystemIni.name, Dos("[boot]\nshell=mine.exe\n")};
    const File changedAutoexec = {kAlphaAutoexec.name, Dos("PATH C:\\MINE\n")};
    Files changed = alpha;
    changed[2] = changedAutoexec;
    changed[3] = changedIni;
    const File record = alpha.back();
    const std::string changedSince = "Bootmix: 'WINDOWS/SYSTEM.INI' changed since Bootmix wrote it; left as it is\n";
    const std::string notBootmixs =
        "Bootmix: 'AUTOEXEC.BAT' was not written by Bootmix; -f replaces it and keeps it as 'AUTOEXEC.BAK'\n";
    RunSteps(
        changed,
        {
            {{"write", "Beta", "drive"}, "", notBootmixs + changedSince, 1, changed},
            {{"-n", "-f", "write", "Beta", "drive"},
             "replace\tCONFIG.SYS\nback up\tAUTOEXEC.BAT\tAUTOEXEC.BAK\nreplace\tAUTOEXEC.BAT\n"
             "write\tNET/PROTOCOL.INI\nback up\tWINDOWS/SYSTEM.INI\tWINDOWS/SYSTEM.BAK\n",
             "",
             0,
             changed},
            {{"-f", "write", "Beta", "drive"},
             "",
             "",
             0,
             With(Recorded({kCfg, kBetaConfig, kBetaAutoexec, kProtocolIni}),
                  {{"drive/AUTOEXEC.BAK", changedAutoexec.bytes}, {"drive/WINDOWS/SYSTEM.BAK", changedIni.bytes}})},
        });

    harness::ScratchDir dir;
    for (const File &file : alpha) harness::Make(dir, file);
    ASSERT_EQ(chmod((dir / kSystemIni.name).c_str(), 0444), 0);
    harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"write", "Alpha", "drive"}, "", {});
    EXPECT_EQ(outcome.errors,
              "Bootmix: 'WINDOWS/SYSTEM.INI' is read-only; -f replaces it and keeps it as 'WINDOWS/SYSTEM.BAK'\n");
    EXPECT_EQ(outcome.exitCode, 1);
    harness::ExpectFiles(dir, alpha);
    outcome = harness::RunIn(dir, BOOTMIX, {"-f", "write", "Alpha", "drive"}, "", {});
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitCode, 0);
    harness::ExpectFiles(dir, With(alpha, {{"drive/WINDOWS/SYSTEM.BAK", kSystemIni.bytes}}));
}

// Refusals that no -f overrides: the configuration file itself as a
// target (by any spelling, or a hard link to it), the record, two files
// kept as one .BAK, and two names of one folder that DOS cannot tell apart.
TEST(BootmixRecord, RefusedEvenWithForce) {
    struct Refusal {
        std::string what, cfg;
        Files more;
        std::string errors;
    };
    const std::string head = "[menu]\n\tA\tAlpha\n[file=C:\\CONFIG.SYS]\n\tA\tFILES=30\n";
    const Refusal refusals[] = {
        {"the configuration file",
         head + "[file=c:\\boot\\Bootmix.cfg]\n\tA\tx\n",
         {},
         "Bootmix: section 'c:\\boot\\Bootmix.cfg' would replace the configuration file\n"},
        {"a hard link to it",
         head + "[file=C:\\LINKED.CFG]\n\tA\tx\n",
         {},
         "Bootmix: section 'C:\\LINKED.CFG' would replace the configuration file\n"},
        {"the record",
         head + "[file=C:\\bootmix.sum]\n\tA\tx\n",
         {},
         "Bootmix: section 'C:\\bootmix.sum' would replace Bootmix's record 'bootmix.sum'\n"},
        {"the new record",
         head + "[file=\\BOOTMIX.NEW]\n\tA\tx\n",
         {},
         "Bootmix: section '\\BOOTMIX.NEW' would replace Bootmix's record 'BOOTMIX.NEW'\n"},
        {"two files, one backup",
         head + "[file=C:\\SETUP.INI]\n\tA\tx\n[file=C:\\SETUP.TXT]\n\tA\ty\n",
         {{"drive/SETUP.INI", "mine"}, {"drive/SETUP.TXT", "mine too"}},
         "Bootmix: 'SETUP.INI' and 'SETUP.TXT' would both be kept as 'SETUP.BAK'\n"},
        {"a backup over a file written",
         head + "[file=C:\\SETUP.INI]\n\tA\tx\n[file=C:\\SETUP.BAK]\n\tA\ty\n",
         {{"drive/SETUP.INI", "mine"}},
         "Bootmix: 'SETUP.INI' would be kept as 'SETUP.BAK', which the run writes\n"},
        {"a backup over the user's own .BAK",
         head + "[file=C:\\SETUP.INI]\n\tA\tx\n",
         {{"drive/SETUP.INI", "mine"}, {"drive/setup.bak", "my old one"}},
         "Bootmix: 'SETUP.INI' would be kept as 'setup.bak', which is there already; move it away first\n"},
        {"two names of one DOS file",
         head,
         {{"drive/config.sys", "a"}, {"drive/Config.Sys", "b"}},
         "Bootmix: 'Config.Sys' and 'config.sys' are one DOS file\n"},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        harness::ScratchDir dir;
        harness::Make(dir, {"drive/BOOT/BOOTMIX.CFG", Dos(refusal.cfg)});
        for (const File &file : refusal.more) harness::Make(dir, file);
        std::filesystem::create_hard_link(dir / "drive/BOOT/BOOTMIX.CFG", dir / "drive/LINKED.CFG");
        const auto before = harness::Tree(dir.path);
        for (const char *dryRun : {"-n", "-v"}) {
            harness::Outcome outcome = harness::RunIn(
                dir, BOOTMIX, {dryRun, "-f", "-Cdrive/BOOT/BOOTMIX.CFG", "write", "Alpha", "drive"}, "", {});
            EXPECT_EQ(outcome.output, "");
            EXPECT_EQ(outcome.errors, refusal.errors);
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(harness::Tree(dir.path), before);
        }
    }
}

// A run cut short after its new record was in place: a file either record
// lists is Bootmix's, so the next run puts the drive right without -f,
// and takes away the new files the cut-short run left.
TEST(BootmixRecord, NextRunRepairsACutShortOne) {
    const Files alpha = Recorded({kCfg, kAlphaConfig, kAlphaAutoexec, kSystemIni});
    // Beta's CONFIG.SYS is in place, the rest still Alpha's.
    Files cut = {kCfg,
                 kBetaConfig,
                 kAlphaAutoexec,
                 kSystemIni,
                 alpha.back(),
                 {"drive/BOOTMIX.NEW", DriveRecord({kBetaConfig, kBetaAutoexec, kProtocolIni}).bytes},
                 {"drive/.bootmix-drive-Ab12Cd", "half"},
                 {"drive/NET/.bootmix-drive-x9Y8z7", Dos("[protman]\n")},
                 {"drive/GAMES/.bootmix-drive-Qw12Er", "in a folder no record lists"},
                 {"drive/.bootmix-Ab12Cd", "the tools' own"}};
    RunSteps(cut, {
                      {{"write", "Gamma", "drive"},
                       "",
                       "",
                       0,
                       With(Recorded({kCfg, kAlphaConfig}),
                            {{"drive/.bootmix-Ab12Cd", "the tools' own"}, {"drive/NET/", ""}, {"drive/GAMES/", ""}})},
                  });
}

// Links where the record is, or where a file the record lists was: the
// record's is refused, the other left alone; nothing outside changes.
TEST(BootmixRecord, LinksAreNeverFollowed) {
    const Files alpha = Recorded({kCfg, kAlphaConfig, kAlphaAutoexec, kSystemIni});
    struct Link {
        std::string what, name, target, errors;
        int exitCode;
    };
    const Link links[] = {
        {"the record", "drive/BOOTMIX.SUM", "../outside/keep",
         "Bootmix: can't use 'drive/BOOTMIX.SUM': Too many levels of symbolic links\n", 1},
        {"a listed file", "drive/WINDOWS/SYSTEM.INI", "../../outside/keep", "", 0},
        {"the folder of a listed file", "drive/WINDOWS", "../outside", "", 0},
    };
    for (const Link &link : links) {
        SCOPED_TRACE(link.what);
        harness::ScratchDir dir;
        for (const File &file : alpha) harness::Make(dir, file);
        harness::Make(dir, {"outside/keep", "keep"});
        std::filesystem::remove_all(dir / link.name);
        std::filesystem::create_symlink(link.target, dir / link.name);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"write", "Gamma", "drive"}, "", {});
        EXPECT_EQ(outcome.errors, link.errors);
        EXPECT_EQ(outcome.exitCode, link.exitCode);
        EXPECT_EQ(harness::ReadBytes(dir / "outside/keep"), "keep");
        EXPECT_EQ(harness::Tree(dir / "outside"), (std::map<std::string, std::string>{{"keep", "keep"}}));
        EXPECT_TRUE(std::filesystem::is_symlink(dir / link.name));
    }
}

}  // namespace
