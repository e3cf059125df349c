// End-to-end runs of "Bootmix export": the configurations of the file as
// the boot menu of MS-DOS 6 (CONFIG.SYS) or of FreeDOS (FDCONFIG.SYS), with
// an AUTOEXEC.BAT that jumps to the lines of the configuration chosen.
//
// Cases of hand-written files compare every file of the scratch directory
// afterwards byte for byte, and refusals and usage errors must leave it as
// it was. Files made at random, and real start-up files added with Enmix,
// are exported and booted in models of both menus and of COMMAND.COM
// (harness/dosboot.h): for every configuration, its menu choice must run
// exactly its own CONFIG.SYS and AUTOEXEC.BAT lines, in order, as
// "Bootmix show" gives them, and FreeDOS's choice 0 those of the default
// configuration; with CONFIG unset only the AUTOEXEC.BAT lines that all
// have at the start and at the end run. The exported AUTOEXEC.BAT also
// runs in DOSBox.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "harness/dosboot.h"
#include "harness/harness.h"
#include "harness/scenario.h"

namespace {

using dosboot::Lines;
using harness::Case;
using harness::CaseName;
using harness::Dos;
using harness::DriveRecord;
using harness::Files;
using harness::LinesOf;
using harness::Recorded;

struct BootmixExport : testing::TestWithParam<Case> {};

TEST_P(BootmixExport, Case) { harness::RunCase(BOOTMIX, GetParam()); }

// What a usage error prints on standard error.
std::string Usage(const std::string &wrong) { return "Bootmix: " + wrong + "\nTry 'Bootmix --help'.\n"; }

// Four configurations: tokens that are a block name (D, w, NET) and one
// that is too long for one; CONFIG.SYS and AUTOEXEC.BAT lines that all
// have at the start and at the end, a label of a configuration's own, a
// name with a comma, and a plain section that is the same for all.
//   D          IDs D                W          IDs W
//   NET        IDs N E T            LONGTOKEN  IDs L O N G T K E
const std::string kMenu = Dos(
    "[menu]\n"
    "\tD\tPlain DOS\n"
    "\tw\tWindows 3.1\n"
    "\tNET\tNetwork, sound\n"
    "\tLONGTOKEN\tLong token\n"
    "[file=C:\\CONFIG.SYS]\n"
    "\tDWNL\tDEVICE=C:\\DOS\\HIMEM.SYS\n"
    "\t-Q\tDOS=HIGH\n"
    "\tW\tDEVICE=C:\\DOS\\EMM386.EXE NOEMS\n"
    "\tN&-L\tDEVICE=C:\\NET\\NET.SYS\n"
    "\tL\t   BUFFERS=20  \n"
    "\tD|W\tFILES=30\n"
    "\tE&-O\tFILES=40\n"
    "\tDWNL\tLASTDRIVE=Z\n"
    "[file=C:\\AUTOEXEC.BAT]\n"
    "\t-Q\t@ECHO OFF\n"
    "\t-Q\tPROMPT $P$G\n"
    "\tW\tWIN\n"
    "\tT&-G\tC:\\NET\\NET START\n"
    "\tD\tECHO Plain\n"
    "\tG\t:LONGLABEL\n"
    "\t-Q\tPATH C:\\DOS\n"
    "[file=C:\\WINDOWS\\SYSTEM.INI]\n"
    "\t-Q\t[boot]\n"
    "\tDWNL\tshell=progman.exe\n");

const std::string kSystemIni = Dos("[boot]\nshell=progman.exe\n");

// The MS-DOS 6 menu of kMenu, with the MENUDEFAULT line given (or none).
std::string Msdos6Config(const std::string &menuDefault) {
    return Dos(
        "[MENU]\n"
        "MENUITEM=D,Plain DOS\n"
        "MENUITEM=W,Windows 3.1\n"
        "MENUITEM=NET,Network, sound\n"
        "MENUITEM=CFG4,Long token\n" +
        menuDefault +
        "[COMMON]\n"
        "DEVICE=C:\\DOS\\HIMEM.SYS\n"
        "DOS=HIGH\n"
        "[D]\n"
        "FILES=30\n"
        "[W]\n"
        "DEVICE=C:\\DOS\\EMM386.EXE NOEMS\n"
        "FILES=30\n"
        "[NET]\n"
        "DEVICE=C:\\NET\\NET.SYS\n"
        "FILES=40\n"
        "[CFG4]\n"
        "   BUFFERS=20  \n"
        "[COMMON]\n"
        "LASTDRIVE=Z\n");
}

const std::string kMsdos6Autoexec = Dos(
    "@ECHO OFF\n"
    "PROMPT $P$G\n"
    "IF \"%CONFIG%\"==\"\" GOTO BMXEND\n"
    "GOTO %CONFIG%\n"
    ":D\n"
    "ECHO Plain\n"
    "GOTO BMXEND\n"
    ":W\n"
    "WIN\n"
    "GOTO BMXEND\n"
    ":NET\n"
    "C:\\NET\\NET START\n"
    "GOTO BMXEND\n"
    ":CFG4\n"
    ":LONGLABEL\n"
    "GOTO BMXEND\n"
    ":BMXEND\n"
    "PATH C:\\DOS\n");

// The prefix of a FreeDOS line for the choices of the digits; zero is
// the digit of the configuration that choice 0 boots, and its lines carry
// 0 first.
std::string Prefix(const std::string &digits, char zero) {
    return (digits.find(zero) == std::string::npos ? "" : "0") + digits + "?";
}

// The FreeDOS menu of kMenu, with the MENUDEFAULT line given (or none)
// and the digit of the default configuration.
std::string FreedosConfig(const std::string &menuDefault, char zero) {
    std::string config =
        "MENU 1 - Plain DOS\n"
        "MENU 2 - Windows 3.1\n"
        "MENU 3 - Network, sound\n"
        "MENU 4 - Long token\n" +
        menuDefault +
        "01234?REM\n"
        "DEVICE=C:\\DOS\\HIMEM.SYS\n"
        "DOS=HIGH\n";
    const std::pair<std::string, std::string> own[] = {
        {"2", "DEVICE=C:\\DOS\\EMM386.EXE NOEMS"},
        {"3", "DEVICE=C:\\NET\\NET.SYS"},
        {"4", "   BUFFERS=20  "},
        {"12", "FILES=30"},
        {"3", "FILES=40"},
    };
    for (const auto &[digits, text] : own) config += Prefix(digits, zero) + text + "\n";
    return Dos(config + "LASTDRIVE=Z\n");
}

// Its AUTOEXEC.BAT, with the digit of the default configuration.
std::string FreedosAutoexec(char zero) {
    return harness::Replaced(Dos("@ECHO OFF\n"
                                 "PROMPT $P$G\n"
                                 "IF \"%CONFIG%\"==\"0\" GOTO BMX{zero}\n"
                                 "IF \"%CONFIG%\"==\"1\" GOTO BMX1\n"
                                 "IF \"%CONFIG%\"==\"2\" GOTO BMX2\n"
                                 "IF \"%CONFIG%\"==\"3\" GOTO BMX3\n"
                                 "IF \"%CONFIG%\"==\"4\" GOTO BMX4\n"
                                 "GOTO BMXEND\n"
                                 ":BMX1\n"
                                 "ECHO Plain\n"
                                 "GOTO BMXEND\n"
                                 ":BMX2\n"
                                 "WIN\n"
                                 "GOTO BMXEND\n"
                                 ":BMX3\n"
                                 "C:\\NET\\NET START\n"
                                 "GOTO BMXEND\n"
                                 ":BMX4\n"
                                 ":LONGLABEL\n"
                                 "GOTO BMXEND\n"
                                 ":BMXEND\n"
                                 "PATH C:\\DOS\n"),
                             "{zero}", std::string(1, zero));
}

// The files of the scratch directory after an export of kMenu into drive.
// The record lists the files in the order the export writes them: the
// plain sections, then the menu and AUTOEXEC.BAT.
Files Msdos6Files(const std::string &menuDefault) {
    return Recorded({{"bootmix.cfg", kMenu},
                     {"drive/WINDOWS/SYSTEM.INI", kSystemIni},
                     {"drive/CONFIG.SYS", Msdos6Config(menuDefault)},
                     {"drive/AUTOEXEC.BAT", kMsdos6Autoexec}});
}

Files FreedosFiles(const std::string &menuDefault, char zero = '1') {
    return Recorded({{"bootmix.cfg", kMenu},
                     {"drive/WINDOWS/SYSTEM.INI", kSystemIni},
                     {"drive/FDCONFIG.SYS", FreedosConfig(menuDefault, zero)},
                     {"drive/AUTOEXEC.BAT", FreedosAutoexec(zero)}});
}

// The layout of both menus, the default choice and its countdown, and the
// files of the directory: new ones, ones there in another case, and others.
std::vector<Case> MenuCases() {
    const Files cfg = {{"bootmix.cfg", kMenu}, {"drive/", ""}};
    return {
        {.name = "Msdos6", .before = cfg, .args = {"export", "msdos6", "drive"}, .after = Msdos6Files("")},
        {.name = "Msdos6DefaultByName",
         .before = cfg,
         .args = {"-D", "windows 3.1", "export", "msdos6", "drive"},
         .after = Msdos6Files("MENUDEFAULT=W\n")},
        {.name = "Msdos6DefaultOfALongTokenWithACountdown",
         .before = cfg,
         .args = {"-DLong token,30", "export", "msdos6", "drive"},
         .after = Msdos6Files("MENUDEFAULT=CFG4,30\n")},
        {.name = "Msdos6DefaultByTokenWithoutWaiting",
         .before = cfg,
         .args = {"export", "-Dd,0", "msdos6", "drive"},
         .after = Msdos6Files("MENUDEFAULT=D,0\n")},
        // The countdown follows the last comma: a name may hold one.
        {.name = "Msdos6DefaultOfANameWithACommaAndTheLongestCountdown",
         .before = cfg,
         .args = {"export", "msdos6", "drive", "-DNetwork, sound,90"},
         .after = Msdos6Files("MENUDEFAULT=NET,90\n")},
        {.name = "Freedos", .before = cfg, .args = {"export", "freedos", "drive"}, .after = FreedosFiles("")},
        {.name = "FreedosDefaultByToken",
         .before = cfg,
         .args = {"-Dw", "export", "freedos", "drive"},
         .after = FreedosFiles("MENUDEFAULT=2\n", '2')},
        {.name = "FreedosDefaultByNameWithACountdown",
         .before = cfg,
         .args = {"-D", " LONG TOKEN ,09", "export", "freedos", "drive"},
         .after = FreedosFiles("MENUDEFAULT=4,9\n", '4')},
        {.name = "VerbosePrintsEveryPathAfterTheOperands",
         .before = cfg,
         .args = {"export", "freedos", "drive/", "-v", "-DNetwork, sound,5"},
         .output = "drive/WINDOWS/SYSTEM.INI\ndrive/FDCONFIG.SYS\ndrive/AUTOEXEC.BAT\n",
         .after = FreedosFiles("MENUDEFAULT=3,5\n", '3')},
        {.name = "ConfigurationFileByOption",
         .before = {{"menus.cfg", kMenu}, {"out/", ""}},
         .args = {"-C{dir}/menus.cfg", "-v", "export", "msdos6", "{dir}/out"},
         .output = "{dir}/out/WINDOWS/SYSTEM.INI\n{dir}/out/CONFIG.SYS\n{dir}/out/AUTOEXEC.BAT\n",
         .after = Recorded({{"menus.cfg", kMenu},
                            {"out/WINDOWS/SYSTEM.INI", kSystemIni},
                            {"out/CONFIG.SYS", Msdos6Config("")},
                            {"out/AUTOEXEC.BAT", kMsdos6Autoexec}},
                           "out/")},
        // As write does: a file of Bootmix's there in another case is the
        // same file and keeps its name; other files stay.
        {.name = "FilesThereAreReplacedUnderTheirOwnNames",
         .before = {{"bootmix.cfg", kMenu},
                    {"drive/config.sys", "old"},
                    {"drive/AutoExec.Bat", Dos("ECHO stale\n")},
                    {"drive/Windows/System.ini", "old"},
                    DriveRecord({{"drive/CONFIG.SYS", "old"},
                                 {"drive/AUTOEXEC.BAT", Dos("ECHO stale\n")},
                                 {"drive/WINDOWS/SYSTEM.INI", "old"}}),
                    {"drive/COMMAND.COM", "MZ"}},
         .args = {"export", "msdos6", "drive", "-v"},
         .output = "drive/Windows/System.ini\ndrive/config.sys\ndrive/AutoExec.Bat\n",
         .after =
             [] {
                 Files after = Recorded({{"bootmix.cfg", kMenu},
                                         {"drive/Windows/System.ini", kSystemIni},
                                         {"drive/config.sys", Msdos6Config("")},
                                         {"drive/AutoExec.Bat", kMsdos6Autoexec}});
                 after.push_back({"drive/COMMAND.COM", "MZ"});
                 return after;
             }()},
        // -n says what the export would write, and writes nothing.
        {.name = "DryRunWritesNothing",
         .before = {{"bootmix.cfg", kMenu}, {"drive/AUTOEXEC.BAT", "mine"}},
         .args = {"-n", "export", "msdos6", "drive"},
         .output = "write\tWINDOWS/SYSTEM.INI\nwrite\tCONFIG.SYS\nrefuse\tAUTOEXEC.BAT\n",
         .errors = "Bootmix: 'AUTOEXEC.BAT' was not written by Bootmix; -f replaces it and keeps it as "
                   "'AUTOEXEC.BAK'\n",
         .exitCode = 1},
        // FreeDOS reads FDCONFIG.SYS: a CONFIG.SYS there is left alone.
        {.name = "FreedosLeavesAConfigSysAlone",
         .before = {{"bootmix.cfg", kMenu}, {"drive/CONFIG.SYS", Dos("FILES=99\n")}},
         .args = {"export", "freedos", "drive"},
         .after =
             [] {
                 Files files = FreedosFiles("");
                 files.push_back({"drive/CONFIG.SYS", Dos("FILES=99\n")});
                 return files;
             }()},
    };
}
INSTANTIATE_TEST_SUITE_P(Menu, BootmixExport, testing::ValuesIn(MenuCases()), CaseName);

// One configuration: every line is one that all have, so it all stands
// before the configuration's own (empty) part. A line with a prefix of
// its own means nothing to MS-DOS, and a label of FreeDOS's names nothing
// there.
const std::string kAlone = Dos(
    "[menu]\n"
    "\tA\tAlone\n"
    "[file=CONFIG.SYS]\n"
    "\tA\tFILES=30\n"
    "\tA\t12?DEVICE=X.SYS\n"
    "[file=AUTOEXEC.BAT]\n"
    "\tA\tPATH C:\\DOS\n"
    "\tA\t:BMX2\n");

// Two configurations with no line in common, a section without a line
// for Beta and no AUTOEXEC.BAT section at all.
const std::string kApart = Dos(
    "[menu]\n"
    "\tA\tAlpha\n"
    "\tB\tBeta\n"
    "[file=C:\\CONFIG.SYS]\n"
    "\tA\tFILES=30\n"
    "\tA\tDOS=HIGH\n"
    "[file=C:\\NET\\PROTOCOL.INI]\n"
    "\tB&A\tnever\n");

// Nine configurations, the most a menu holds, with tokens that are no
// block name: too long, MENU and COMMON in any case, one token twice, CFG
// and the number of another place, BMXEND; and tokens that are: eight
// digits, CFG and the number of its own place.
const std::vector<std::pair<std::string, std::string>> kNine = {
    {"A", "A"},    {"12345678", "12345678"}, {"ABCDEFGHI", "CFG3"}, {"menu", "CFG4"}, {"Common", "CFG5"}, {"X", "CFG6"},
    {"x", "CFG7"}, {"CFG3", "CFG8"},         {"BMXEND", "CFG9"},
};

std::string NineFile() {
    std::string file = "[menu]\n";
    for (std::size_t i = 0; i < kNine.size(); ++i)
        file += "\t" + kNine[i].first + "\tSetup " + std::to_string(i + 1) + "\n";
    return Dos(file + "[file=AUTOEXEC.BAT]\n\tA|-A\tECHO every\n");
}

std::string NineMsdos6Config() {
    std::string file = "[MENU]\n";
    for (std::size_t i = 0; i < kNine.size(); ++i)
        file += "MENUITEM=" + kNine[i].second + ",Setup " + std::to_string(i + 1) + "\n";
    for (const auto &[token, block] : kNine) file += "[" + block + "]\n";
    return Dos(file);
}

std::string NineMsdos6Autoexec() {
    std::string file = "ECHO every\nIF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n";
    for (const auto &[token, block] : kNine) file += ":" + block + "\nGOTO BMXEND\n";
    return Dos(file + ":BMXEND\n");
}

// Names longer than a menu shows: MS-DOS 6 shows 70 characters of an
// item's text, and the FreeDOS kernel 79 of a MENU line's "D - NAME", so
// 75 characters of the name.
constexpr std::string_view kName83 =
    "Windows for Workgroups 3.11 with the network, a sound card, the CD-ROM, and a mouse";
constexpr std::string_view kName70 = "Plain MS-DOS 6.22 with HIMEM, EMM386 and SMARTDRV for the games in EMS";
constexpr std::string_view kName75 = "Network with the NE2000 card, the Microsoft client and TCP/IP, and no sound";
constexpr std::string_view kName76 = "Network with the NE2000 card, the Microsoft client and TCP/IP, and the sound";
static_assert(kName83.size() == 83 && kName70.size() == 70 && kName75.size() == 75 && kName76.size() == 76);

const std::string kLongNames = Dos("[menu]\n\tA\t" + std::string(kName83) + "\n\tB\t" + std::string(kName70) +
                                   "\n\tC\t" + std::string(kName75) + "\n\tD\t" + std::string(kName76) +
                                   "\n[file=CONFIG.SYS]\n\tABCD\tFILES=30\n");

// The note of a name cut to the characters given.
std::string Cut(std::string_view name, int characters) {
    return "Bootmix: the menu text of '" + std::string(name) + "' is cut to " + std::to_string(characters) +
           " characters\n";
}

std::vector<Case> ShapeCases() {
    return {
        {.name = "OneConfigurationMsdos6",
         .before = {{"bootmix.cfg", kAlone}, {"d/", ""}},
         .args = {"export", "msdos6", "d"},
         .after = Recorded(
             Files{{"bootmix.cfg", kAlone},
                   {"d/CONFIG.SYS", Dos("[MENU]\nMENUITEM=A,Alone\n[COMMON]\nFILES=30\n12?DEVICE=X.SYS\n[A]\n")},
                   {"d/AUTOEXEC.BAT", Dos("PATH C:\\DOS\n:BMX2\nIF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\n"
                                          "GOTO BMXEND\n:BMXEND\n")}},
             "d/")},
        {.name = "OneConfigurationFreedos",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlone\n[file=CONFIG.SYS]\n\tA\tFILES=30\n[file=AUTOEXEC.BAT]\n"
                                        "\tA\tPATH C:\\DOS\n\tA\t:A\n")},
                    {"d/", ""}},
         .args = {"export", "freedos", "d", "-DAlone,1"},
         .after = Recorded(
             Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlone\n[file=CONFIG.SYS]\n\tA\tFILES=30\n[file=AUTOEXEC.BAT]\n"
                                       "\tA\tPATH C:\\DOS\n\tA\t:A\n")},
                   {"d/FDCONFIG.SYS", Dos("MENU 1 - Alone\nMENUDEFAULT=1,1\n01?REM\nFILES=30\n")},
                   {"d/AUTOEXEC.BAT",
                    Dos("PATH C:\\DOS\n:A\nIF \"%CONFIG%\"==\"0\" GOTO BMX1\n"
                        "IF \"%CONFIG%\"==\"1\" GOTO BMX1\nGOTO BMXEND\n:BMX1\nGOTO BMXEND\n:BMXEND\n")}},
             "d/")},
        // Nothing in common: no [COMMON] block. A section without lines
        // makes no file, as with write.
        {.name = "NothingInCommonMsdos6",
         .before = {{"bootmix.cfg", kApart}, {"d/", ""}},
         .args = {"export", "msdos6", "d"},
         .after = Recorded(
             Files{{"bootmix.cfg", kApart},
                   {"d/CONFIG.SYS", Dos("[MENU]\nMENUITEM=A,Alpha\nMENUITEM=B,Beta\n[A]\nFILES=30\nDOS=HIGH\n[B]\n")},
                   {"d/AUTOEXEC.BAT", Dos("IF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\nGOTO BMXEND\n:B\n"
                                          "GOTO BMXEND\n:BMXEND\n")}},
             "d/")},
        {.name = "NothingInCommonFreedos",
         .before = {{"bootmix.cfg", kApart}, {"d/", ""}},
         .args = {"export", "freedos", "d"},
         .after = Recorded(
             Files{{"bootmix.cfg", kApart},
                   {"d/FDCONFIG.SYS", Dos("MENU 1 - Alpha\nMENU 2 - Beta\n012?REM\n01?FILES=30\n01?DOS=HIGH\n")},
                   {"d/AUTOEXEC.BAT", Dos("IF \"%CONFIG%\"==\"0\" GOTO BMX1\nIF \"%CONFIG%\"==\"1\" GOTO BMX1\n"
                                          "IF \"%CONFIG%\"==\"2\" GOTO BMX2\nGOTO BMXEND\n:BMX1\nGOTO BMXEND\n:BMX2\n"
                                          "GOTO BMXEND\n:BMXEND\n")}},
             "d/")},
        {.name = "NineConfigurationsAndTheirBlockNames",
         .before = {{"bootmix.cfg", NineFile()}, {"d/", ""}},
         .args = {"export", "msdos6", "d", "-DSetup 9"},
         .after = Recorded(
             Files{{"bootmix.cfg", NineFile()},
                   {"d/CONFIG.SYS", harness::Replaced(NineMsdos6Config(), "[A]", "MENUDEFAULT=CFG9\r\n[A]")},
                   {"d/AUTOEXEC.BAT", NineMsdos6Autoexec()}},
             "d/")},
        {.name = "NineConfigurationsFreedos",
         .before = {{"bootmix.cfg", NineFile()}, {"d/", ""}},
         .args = {"export", "freedos", "d"},
         .after = Recorded(Files{{"bootmix.cfg", NineFile()},
                                 {"d/FDCONFIG.SYS",
                                  [] {
                                      std::string file;
                                      for (int i = 1; i <= 9; ++i)
                                          file += "MENU " + std::to_string(i) + " - Setup " + std::to_string(i) + "\n";
                                      return Dos(file + "0123456789?REM\n");
                                  }()},
                                 {"d/AUTOEXEC.BAT",
                                  [] {
                                      std::string file = "ECHO every\nIF \"%CONFIG%\"==\"0\" GOTO BMX1\n";
                                      for (int i = 1; i <= 9; ++i)
                                          file += "IF \"%CONFIG%\"==\"" + std::to_string(i) + "\" GOTO BMX" +
                                                  std::to_string(i) + "\n";
                                      file += "GOTO BMXEND\n";
                                      for (int i = 1; i <= 9; ++i)
                                          file += ":BMX" + std::to_string(i) + "\nGOTO BMXEND\n";
                                      return Dos(file + ":BMXEND\n");
                                  }()}},
                           "d/")},
        // A reader warning is said and the run goes on: a token that is no
        // block name gets CFG and its place. CFG and its own place, and
        // BMX and a digit, are block names.
        {.name = "ReaderWarningsAndMoreBlockNames",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tcfg1\tOne\n\tCFG2\tTwo\n\tNET_2\tThree\n\tBMX1\tFour\n")},
                    {"d/", ""}},
         .args = {"export", "msdos6", "d"},
         .errors = "Bootmix: bootmix.cfg:4: Illegal flag character: '_'\n",
         .after = Recorded(
             Files{{"bootmix.cfg", Dos("[menu]\n\tcfg1\tOne\n\tCFG2\tTwo\n\tNET_2\tThree\n\tBMX1\tFour\n")},
                   {"d/CONFIG.SYS", Dos("[MENU]\nMENUITEM=CFG1,One\nMENUITEM=CFG2,Two\nMENUITEM=CFG3,Three\n"
                                        "MENUITEM=BMX1,Four\n[CFG1]\n[CFG2]\n[CFG3]\n[BMX1]\n")},
                   {"d/AUTOEXEC.BAT", Dos("IF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:CFG1\nGOTO BMXEND\n"
                                          ":CFG2\nGOTO BMXEND\n:CFG3\nGOTO BMXEND\n:BMX1\nGOTO BMXEND\n:BMXEND\n")}},
             "d/")},
        // The text is cut, the name said whole; the run goes on.
        {.name = "LongNamesMsdos6",
         .before = {{"bootmix.cfg", kLongNames}, {"d/", ""}},
         .args = {"export", "msdos6", "d"},
         .errors = Cut(kName83, 70) + Cut(kName75, 70) + Cut(kName76, 70),
         .after = Recorded(
             Files{{"bootmix.cfg", kLongNames},
                   {"d/CONFIG.SYS",
                    Dos("[MENU]\nMENUITEM=A," + std::string(kName83.substr(0, 70)) + "\nMENUITEM=B," +
                        std::string(kName70) + "\nMENUITEM=C," + std::string(kName75.substr(0, 70)) + "\nMENUITEM=D," +
                        std::string(kName76.substr(0, 70)) + "\n[COMMON]\nFILES=30\n[A]\n[B]\n[C]\n[D]\n")},
                   {"d/AUTOEXEC.BAT", Dos("IF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\nGOTO BMXEND\n:B\n"
                                          "GOTO BMXEND\n:C\nGOTO BMXEND\n:D\nGOTO BMXEND\n:BMXEND\n")}},
             "d/")},
        {.name = "LongNamesFreedos",
         .before = {{"bootmix.cfg", kLongNames}, {"d/", ""}},
         .args = {"export", "freedos", "d"},
         .errors = Cut(kName83, 79) + Cut(kName76, 79),
         .after = Recorded(
             Files{{"bootmix.cfg", kLongNames},
                   {"d/FDCONFIG.SYS", Dos("MENU 1 - " + std::string(kName83.substr(0, 75)) + "\nMENU 2 - " +
                                          std::string(kName70) + "\nMENU 3 - " + std::string(kName75) + "\nMENU 4 - " +
                                          std::string(kName76.substr(0, 75)) + "\n01234?REM\nFILES=30\n")},
                   {"d/AUTOEXEC.BAT", Dos("IF \"%CONFIG%\"==\"0\" GOTO BMX1\nIF \"%CONFIG%\"==\"1\" GOTO BMX1\n"
                                          "IF \"%CONFIG%\"==\"2\" GOTO BMX2\nIF \"%CONFIG%\"==\"3\" GOTO BMX3\n"
                                          "IF \"%CONFIG%\"==\"4\" GOTO BMX4\nGOTO BMXEND\n:BMX1\nGOTO BMXEND\n"
                                          ":BMX2\nGOTO BMXEND\n:BMX3\nGOTO BMXEND\n:BMX4\nGOTO BMXEND\n:BMXEND\n")}},
             "d/")},
    };
}
INSTANTIATE_TEST_SUITE_P(Shape, BootmixExport, testing::ValuesIn(ShapeCases()), CaseName);

// A file of three configurations for the refusals, Alpha (A), Beta (B) and
// Gamma (GHIJKLMN, its block name with msdos6); the lines of its
// CONFIG.SYS and AUTOEXEC.BAT sections and more sections as given, each
// line "expression<TAB>text". Its lines are numbered:
//   1 [menu]   2-4 the configurations   5 [file=CONFIG.SYS]
//   6 onwards the CONFIG.SYS lines, then [file=AUTOEXEC.BAT] and its lines
std::string Trio(const std::vector<std::string> &config, const std::vector<std::string> &autoexec,
                 const std::string &more = "") {
    std::string file = "[menu]\n\tA\tAlpha\n\tB\tBeta\n\tGHIJKLMN\tGamma\n[file=CONFIG.SYS]\n";
    for (const std::string &line : config) file += "\t" + line + "\n";
    file += "[file=AUTOEXEC.BAT]\n";
    for (const std::string &line : autoexec) file += "\t" + line + "\n";
    return Dos(file + more);
}

// The plain CONFIG.SYS and AUTOEXEC.BAT of Trio: 6-7, and 9-12.
const std::vector<std::string> kTrioConfig = {"ABG\tFILES=30", "A\tDOS=HIGH"};
const std::vector<std::string> kTrioAutoexec = {"ABG\t@ECHO OFF", "A\tECHO alpha", "B\tECHO beta", "ABG\tPATH C:\\DOS"};

std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string> &more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// Every refusal: exit 1, the reason on standard error, and the directory
// as it was, a stale file in it too. The AUTOEXEC.BAT lines added to
// Trio's begin at line 13, the CONFIG.SYS lines at line 8.
std::vector<Case> RefusalCases() {
    std::vector<Case> cases;
    auto refuse = [&cases](const std::string &name, const std::string &file, const std::vector<std::string> &args,
                           const std::string &errors) {
        cases.push_back({.name = name,
                         .before = {{"bootmix.cfg", file}, {"drive/AUTOEXEC.BAT", Dos("ECHO stale\n")}},
                         .args = args,
                         .errors = errors,
                         .exitCode = 1});
    };
    const std::vector<std::string> msdos6 = {"export", "msdos6", "drive"}, freedos = {"export", "freedos", "drive"};
    auto both = [&](const std::string &name, const std::string &file, const std::string &reason) {
        refuse(name + "Msdos6", file, msdos6,
               "Bootmix: bootmix.cfg:" + harness::Replaced(reason, "{menu}", "CONFIG.SYS") + "\n");
        refuse(name + "Freedos", file, freedos,
               "Bootmix: bootmix.cfg:" + harness::Replaced(reason, "{menu}", "FDCONFIG.SYS") + "\n");
    };
    auto autoexec = [](const std::vector<std::string> &more) { return Trio(kTrioConfig, With(kTrioAutoexec, more)); };
    auto config = [](const std::vector<std::string> &more) { return Trio(With(kTrioConfig, more), kTrioAutoexec); };

    // A CONFIG.SYS line that means something to the menu itself.
    both("BlockHeader", config({"A\t[COMMON]"}), "8: a block header cannot be exported to {menu}");
    both("BlockHeaderInBlanks", config({"B\tFILES=40", "G\t  [Net]  "}),
         "9: a block header cannot be exported to {menu}");
    both("MenuItem", config({"G\tMENUITEM=X,Y"}), "8: a MENU directive cannot be exported to {menu}");
    both("MenuDefaultInLowerCase", config({"B\tmenudefault=1,5"}), "8: a MENU directive cannot be exported to {menu}");
    both("MenuLineOfAll", config({"ABG\tMENU Choose"}), "8: a MENU directive cannot be exported to {menu}");
    refuse("ChoicePrefixFreedos", config({"A\t12?DEVICE=C:\\NET\\NET.SYS"}), freedos,
           "Bootmix: bootmix.cfg:8: a line with a choice prefix cannot be exported to FDCONFIG.SYS\n");
    refuse("ChoicePrefixAfterBlanksFreedos", config({"ABG\t   3?REM"}), freedos,
           "Bootmix: bootmix.cfg:8: a line with a choice prefix cannot be exported to FDCONFIG.SYS\n");
    // A header with more on its line; the directives that run or show the
    // lines of other blocks; a "::" comment is no label.
    both("BlockHeaderWithACommentAfterIt", config({"B\t[NET] ; the network"}),
         "8: a block header cannot be exported to {menu}");
    refuse("IncludeMsdos6", config({"B\tinclude=A"}), msdos6,
           "Bootmix: bootmix.cfg:8: INCLUDE directives cannot be exported to CONFIG.SYS\n");
    refuse("SubmenuMsdos6", config({"G\tSUBMENU=NET,Network"}), msdos6,
           "Bootmix: bootmix.cfg:8: SUBMENU directives cannot be exported to CONFIG.SYS\n");
    // A GOTO whose label the export cannot know: a variable's, after FOR too.
    both("GotoTheConfigurationVariable", autoexec({"G\tGOTO %CONFIG%"}),
         "13: a GOTO to the label a variable names cannot be exported");
    both("GotoAfterForToItsVariable", autoexec({"B\tfor %%L in (A B) do goto %%L"}),
         "13: a GOTO to the label a variable names cannot be exported");

    // A line that sets CONFIG, which the jump to the choice's lines reads:
    // in any case and spacing, empty, asked for, after IF or FOR, and in
    // CONFIG.SYS.
    const std::string sets = "a line that sets CONFIG cannot be exported";
    both("SetConfigBeforeTheJump", Trio(kTrioConfig, With({"ABG\tSET CONFIG=B"}, kTrioAutoexec)), "9: " + sets);
    both("SetConfigInAnyCaseAndSpacing", autoexec({"G\t  set   Config = A"}), "13: " + sets);
    both("SetConfigEmpty", autoexec({"B\tSET CONFIG="}), "13: " + sets);
    both("SetConfigAskedFor", autoexec({"A\tSET /P CONFIG=Which one?"}), "13: " + sets);
    both("SetConfigAfterIf", autoexec({"B\tIF \"%CONFIG%\"==\"B\" SET CONFIG=A"}), "13: " + sets);
    both("SetConfigAfterFor", autoexec({"A\t@FOR %%V IN (B) DO SET CONFIG=%%V"}), "13: " + sets);
    both("SetConfigInConfigSys", config({"ABG\tSET CONFIG=A"}), "8: " + sets);

    // The first line refused of the first configuration in menu order.

    both("FirstOfTheFirstConfiguration", config({"B\tMENUCOLOR=7", "A\t[X]"}),
         "9: a block header cannot be exported to {menu}");

    // A plain section must be the same for every configuration; the
    // earlier line of the first difference is named.
    const std::string sections = "[file=C:\\WINDOWS\\SYSTEM.INI]\n\tABG\t[boot]\n\tA|B\tshell=progman.exe\n";
    both("PlainSectionDiffers", Trio(kTrioConfig, kTrioAutoexec, Dos(sections)),
         "15: section 'C:\\WINDOWS\\SYSTEM.INI' differs between configurations");
    both("PlainSectionOfALineTheFirstLacks",
         Trio(kTrioConfig, kTrioAutoexec, Dos("[file=NET.CFG]\n\tB\tx\n\tABG\ty\n\tABG\tz\n")),
         "14: section 'NET.CFG' differs between configurations");
    both("PlainSectionEndsEarlier", Trio(kTrioConfig, kTrioAutoexec, Dos("[file=NET.CFG]\n\tABG\tx\n\tAB\ty\n")),
         "15: section 'NET.CFG' differs between configurations");
    // A plain section that write would put where the export puts its file.
    refuse("PlainSectionOnTheConfigSys", Trio(kTrioConfig, kTrioAutoexec, Dos("[file=C:/CONFIG.SYS]\n\tABG\tx\n")),
           msdos6, "Bootmix: section 'C:/CONFIG.SYS' is written to the same file as the export's 'CONFIG.SYS'\n");
    refuse("PlainSectionOnTheFdconfigSys", Trio(kTrioConfig, kTrioAutoexec, Dos("[file=c:\\fdconfig.sys]\n\tABG\tx\n")),
           freedos, "Bootmix: section 'c:\\fdconfig.sys' is written to the same file as the export's 'FDCONFIG.SYS'\n");

    // A configuration's own jumps and "::" comments are exported.
    cases.push_back(
        {.name = "OwnJumpsAndCommentsAreKept",
         .before = {{"bootmix.cfg",
                     autoexec({"A\t:: alpha", "B\t:: beta", "A\tGOTO LATER", "A\tECHO skipped", "A\t:LATER"})},
                    {"drive/AUTOEXEC.BAT", Dos("ECHO stale\n")},
                    DriveRecord({{"drive/AUTOEXEC.BAT", Dos("ECHO stale\n")}})},
         .args = {"export", "msdos6", "drive"},
         .after = Recorded(Files{
             {"bootmix.cfg", autoexec({"A\t:: alpha", "B\t:: beta", "A\tGOTO LATER", "A\tECHO skipped", "A\t:LATER"})},
             {"drive/CONFIG.SYS", Dos("[MENU]\nMENUITEM=A,Alpha\nMENUITEM=B,Beta\n"
                                      "MENUITEM=GHIJKLMN,Gamma\n[COMMON]\nFILES=30\n[A]\n"
                                      "DOS=HIGH\n[B]\n[GHIJKLMN]\n")},
             {"drive/AUTOEXEC.BAT", Dos("@ECHO OFF\nIF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\nECHO alpha\n"
                                        "PATH C:\\DOS\n:: alpha\nGOTO LATER\nECHO skipped\n:LATER\nGOTO BMXEND\n:B\n"
                                        "ECHO beta\nPATH C:\\DOS\n:: beta\nGOTO BMXEND\n:GHIJKLMN\nPATH C:\\DOS\n"
                                        "GOTO BMXEND\n:BMXEND\n")}})});

    // Words that only look like a jump or a setting of CONFIG are exported.
    const std::string lookalikes = Trio(
        With(kTrioConfig, {"B\tSET CONFIGS=2"}),
        With(kTrioAutoexec,
             {"A\tECHO GOTO BMXEND", "B\tREM SET CONFIG=A", "G\tSET CONFIGS=1", "G\tSET CONFIG",
              "A\tIF EXIST C:\\X ECHO GOTO BMXEND", "B\tGOTOX BMXEND", "G\tFOR %%V IN (A) DO ECHO GOTO %%V"}));
    cases.push_back(
        {.name = "LookalikesAreKept",
         .before = {{"bootmix.cfg", lookalikes},
                    {"drive/AUTOEXEC.BAT", Dos("ECHO stale\n")},
                    DriveRecord({{"drive/AUTOEXEC.BAT", Dos("ECHO stale\n")}})},
         .args = {"export", "msdos6", "drive"},
         .after = Recorded(Files{
             {"bootmix.cfg", lookalikes},
             {"drive/CONFIG.SYS", Dos("[MENU]\nMENUITEM=A,Alpha\nMENUITEM=B,Beta\n"
                                      "MENUITEM=GHIJKLMN,Gamma\n[COMMON]\nFILES=30\n[A]\n"
                                      "DOS=HIGH\n[B]\nSET CONFIGS=2\n[GHIJKLMN]\n")},
             {"drive/AUTOEXEC.BAT", Dos("@ECHO OFF\nIF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\nECHO alpha\n"
                                        "PATH C:\\DOS\nECHO GOTO BMXEND\nIF EXIST C:\\X ECHO GOTO BMXEND\nGOTO BMXEND\n"
                                        ":B\nECHO beta\nPATH C:\\DOS\nREM SET CONFIG=A\nGOTOX BMXEND\nGOTO BMXEND\n"
                                        ":GHIJKLMN\nPATH C:\\DOS\nSET CONFIGS=1\nSET CONFIG\n"
                                        "FOR %%V IN (A) DO ECHO GOTO %%V\nGOTO BMXEND\n:BMXEND\n")}})});

    // Ten configurations; none.

    std::string ten = "[menu]\n";
    for (int i = 0; i < 10; ++i)
        ten += "\t" + std::string(1, static_cast<char>('A' + i)) + "\tSetup " + std::to_string(i) + "\n";
    ten = Dos(ten + "[file=CONFIG.SYS]\n\tA\tFILES=30\n");
    refuse("TenConfigurationsMsdos6", ten, msdos6, "Bootmix: MS-DOS menus hold at most 9 items\n");
    refuse("TenConfigurationsFreedos", ten, freedos, "Bootmix: FreeDOS menus hold at most 9 items\n");
    refuse("NoConfigurationMsdos6", Dos("[file=CONFIG.SYS]\n\tA\tFILES=30\n"), msdos6,
           "Bootmix: 'bootmix.cfg' has no configuration to export\n");
    refuse("NoConfigurationFreedos", Dos("; nothing yet\n"), freedos,
           "Bootmix: 'bootmix.cfg' has no configuration to export\n");

    // The default choice must be a configuration, as show takes it: a name,
    // or a token of one character.
    const std::string trio = autoexec({});
    refuse("DefaultOfNoConfiguration", trio, {"-DZeta,5", "export", "msdos6", "drive"},
           "Bootmix: no configuration named 'Zeta'\n");
    refuse("DefaultByATokenOfSeveralCharacters", trio, {"-DGHIJKLMN", "export", "freedos", "drive"},
           "Bootmix: no configuration named 'GHIJKLMN'\n");
    refuse("DefaultOfBlanks", trio, {"-D  ", "export", "freedos", "drive"}, "Bootmix: no configuration named ''\n");
    refuse("DefaultBeforeTheLastComma", trio, {"-DAlpha,5,7", "export", "freedos", "drive"},
           "Bootmix: no configuration named 'Alpha,5'\n");
    refuse("NoDirectory", trio, {"export", "msdos6", "nowhere"},
           "Bootmix: can't use directory 'nowhere': No such file or directory\n");
    refuse("DirectoryIsAFile", trio, {"export", "freedos", "bootmix.cfg"},
           "Bootmix: 'bootmix.cfg' is not a directory\n");
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Refusal, BootmixExport, testing::ValuesIn(RefusalCases()), CaseName);

// Labels that a GOTO could find in the wrong place get names of their own,
// BMX and the next number that no label or GOTO target of the file has, in
// the order of the exported AUTOEXEC.BAT; every GOTO to such a label among
// its configuration's lines follows it, and a GOTO to a label that its
// configuration lacks but the exported file has goes to a name no line
// defines. All else of each line stays as it was. Each file is Trio's with
// these AUTOEXEC.BAT lines; modelled: the batch model can run every choice.
struct Renaming {
    std::string name;
    std::vector<std::string> autoexec;
    std::string msdos6, freedos;  // the exported AUTOEXEC.BAT
    bool modelled;
};

// The jumps of the exported AUTOEXEC.BAT of Trio to its choices, with
// freedos: 0 is Alpha's, as no -D names another.
const std::string kTrioJumps =
    "IF \"%CONFIG%\"==\"0\" GOTO BMX1\nIF \"%CONFIG%\"==\"1\" GOTO BMX1\nIF \"%CONFIG%\"==\"2\" GOTO BMX2\n"
    "IF \"%CONFIG%\"==\"3\" GOTO BMX3\nGOTO BMXEND\n";

const std::vector<Renaming> kRenamings = {
    // Labels of several configurations' own lines, also where they agree
    // in their first 8 characters only, which FreeCOM keeps apart; a label
    // twice in one configuration keeps one name; Gamma jumps to a label
    // only the others have.
    {"LabelsOfSeveralConfigurations",
     {"ABG\t@ECHO OFF", "A\tGOTO again", "A\tECHO skipped", "A\t:AGAIN", "A\tECHO alpha", "B\t  :again here",
      "B\tIF ERRORLEVEL 1 GOTO :Again,x", "B\t:LONGLABEL1", "G\t:longlabel2", "G\t:LONGLABEL2 again", "G\t@GOTO AGAIN",
      "ABG\tPATH C:\\DOS"},
     Dos("@ECHO OFF\nIF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\nGOTO BMX1\nECHO skipped\n:BMX1\nECHO alpha\n"
         "GOTO BMXEND\n:B\n  :BMX2 here\nIF ERRORLEVEL 1 GOTO :BMX2,x\n:BMX3\nGOTO BMXEND\n:GHIJKLMN\n:BMX4\n"
         ":BMX4 again\n@GOTO BMX5\nGOTO BMXEND\n:BMXEND\nPATH C:\\DOS\n"),
     Dos("@ECHO OFF\n" + kTrioJumps +
         ":BMX1\nGOTO BMX4\nECHO skipped\n:BMX4\nECHO alpha\nGOTO BMXEND\n:BMX2\n  :BMX5 here\n"
         "IF ERRORLEVEL 1 GOTO :BMX5,x\n:LONGLABEL1\nGOTO BMXEND\n:BMX3\n:longlabel2\n:LONGLABEL2 again\n@GOTO BMX6\n"
         "GOTO BMXEND\n"
         ":BMXEND\nPATH C:\\DOS\n"),
     true},
    // Labels of the export's own in a configuration's lines, in their
    // first 8 characters, in any case, after blanks around the ':' and
    // before a separator: BMXEND, a block name of msdos6, a choice's label
    // of freedos. A new name skips BMX3, a label of the file. Beta jumps to
    // the export's BMXEND, which it lacks.
    {"LabelsOfTheExportsOwn",
     {"ABG\t@ECHO OFF", "A\t:ghijklmnop", "A\tGOTO bmx3", "A\tECHO skipped", "A\t:Bmx3", "A\t  :  BMXEND,x",
      "A\tECHO alpha", "B\t@ @@goto:bmxend", "G\tIF EXIST C:\\X GOTO :A", "G\t:a", "ABG\tPATH C:\\DOS"},
     Dos("@ECHO OFF\nIF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\n:BMX1\nGOTO bmx3\nECHO skipped\n:Bmx3\n"
         "  :  BMX2,x\nECHO alpha\nGOTO BMXEND\n:B\n@ @@goto:BMX5\nGOTO BMXEND\n:GHIJKLMN\nIF EXIST C:\\X GOTO :BMX4\n"
         ":BMX4\nGOTO BMXEND\n:BMXEND\nPATH C:\\DOS\n"),
     Dos("@ECHO OFF\n" + kTrioJumps +
         ":BMX1\n:ghijklmnop\nGOTO BMX4\nECHO skipped\n:BMX4\n  :  BMX5,x\nECHO alpha\nGOTO BMXEND\n"
         ":BMX2\n@ @@goto:BMX6\nGOTO BMXEND\n:BMX3\nIF EXIST C:\\X GOTO :A\n:a\nGOTO BMXEND\n:BMXEND\n"
         "PATH C:\\DOS\n"),
     true},
    // The lines all have: a label of the export's own there gets one new
    // name, and every configuration's GOTO to it follows. A label of the
    // lines at the start that a configuration's own lines define again
    // keeps its name, as every GOTO finds the first; one that the lines at
    // the end define again is renamed in the configuration's own lines.
    {"LabelsOfTheLinesAllHave",
     {"ABG\t:START", "ABG\t@ECHO OFF", "ABG\t:bmxend here", "A\t:START", "A\tIF ERRORLEVEL 1 GOTO START",
      "B\tIF NOT ERRORLEVEL 1 GOTO DONE", "B\tECHO skipped", "B\t:DONE", "B\tECHO beta",
      "G\tFOR %%V IN (1) DO GOTO DONE", "G\tECHO skipped", "G\tIF ERRORLEVEL 1 GOTO BMXEND", "ABG\t:DONE",
      "ABG\tPATH C:\\DOS"},
     Dos(":START\n@ECHO OFF\n:BMX1 here\nIF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\n:START\n"
         "IF ERRORLEVEL 1 GOTO START\nGOTO BMXEND\n:B\nIF NOT ERRORLEVEL 1 GOTO BMX2\nECHO skipped\n:BMX2\nECHO beta\n"
         "GOTO BMXEND\n:GHIJKLMN\nFOR %%V IN (1) DO GOTO DONE\nECHO skipped\nIF ERRORLEVEL 1 GOTO BMX1\nGOTO BMXEND\n"
         ":BMXEND\n:DONE\nPATH C:\\DOS\n"),
     Dos(":START\n@ECHO OFF\n:BMX4 here\n" + kTrioJumps +
         ":BMX1\n:START\nIF ERRORLEVEL 1 GOTO START\nGOTO BMXEND\n"
         ":BMX2\nIF NOT ERRORLEVEL 1 GOTO BMX5\nECHO skipped\n:BMX5\nECHO beta\nGOTO BMXEND\n:BMX3\n"
         "FOR %%V IN (1) DO GOTO DONE\nECHO skipped\nIF ERRORLEVEL 1 GOTO BMX4\nGOTO BMXEND\n:BMXEND\n:DONE\n"
         "PATH C:\\DOS\n"),
     true},
    // Two labels of the same configurations that agree in their first 8
    // characters: COMMAND.COM's GOTO to the second finds the first, and
    // FreeCOM's the second, so msdos6 gives both one name and freedos one
    // each.
    {"LabelsAlikeInTheirFirst8Characters",
     {"ABG\t@ECHO OFF", "A|B\tGOTO CHOICELONG7", "A|B\t:CHOICELONG8", "A|B\tECHO 8", "A|B\tGOTO DONE",
      "A|B\t:CHoiceloNG7 part 14", "A|B\tECHO 7", "A|B\tGOTO CHOICELONG8", "ABG\t:DONE"},
     Dos("@ECHO OFF\nIF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\nGOTO BMX1\n:BMX1\nECHO 8\nGOTO DONE\n"
         ":BMX1 part 14\nECHO 7\nGOTO BMX1\nGOTO BMXEND\n:B\nGOTO BMX2\n:BMX2\nECHO 8\nGOTO DONE\n:BMX2 part 14\n"
         "ECHO 7\nGOTO BMX2\nGOTO BMXEND\n:GHIJKLMN\nGOTO BMXEND\n:BMXEND\n:DONE\n"),
     Dos("@ECHO OFF\n" + kTrioJumps +
         ":BMX1\nGOTO BMX5\n:BMX4\nECHO 8\nGOTO DONE\n:BMX5 part 14\nECHO 7\nGOTO BMX4\nGOTO BMXEND\n"
         ":BMX2\nGOTO BMX7\n:BMX6\nECHO 8\nGOTO DONE\n:BMX7 part 14\nECHO 7\nGOTO BMX6\nGOTO BMXEND\n"
         ":BMX3\nGOTO BMXEND\n:BMXEND\n:DONE\n"),
     true},
    // A GOTO of the lines all have at the start, or at the end, to a label
    // of Beta's own lines, which the others lack: no line is shared, and
    // each configuration's GOTO goes where its own lines have it go.
    {"GotoOfAllToALabelOfOne",
     {"ABG\tIF ERRORLEVEL 1 GOTO skip", "ABG\t@ECHO OFF", "A\tECHO alpha", "B\tECHO beta", "ABG\tPATH C:\\DOS",
      "B\t:SKIP"},
     Dos("IF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\nIF ERRORLEVEL 1 GOTO BMX1\n@ECHO OFF\nECHO alpha\n"
         "PATH C:\\DOS\nGOTO BMXEND\n:B\nIF ERRORLEVEL 1 GOTO skip\n@ECHO OFF\nECHO beta\nPATH C:\\DOS\n:SKIP\n"
         "GOTO BMXEND\n:GHIJKLMN\nIF ERRORLEVEL 1 GOTO BMX1\n@ECHO OFF\nPATH C:\\DOS\nGOTO BMXEND\n:BMXEND\n"),
     Dos(kTrioJumps + ":BMX1\nIF ERRORLEVEL 1 GOTO BMX4\n@ECHO OFF\nECHO alpha\nPATH C:\\DOS\nGOTO BMXEND\n:BMX2\n"
                      "IF ERRORLEVEL 1 GOTO skip\n@ECHO OFF\nECHO beta\nPATH C:\\DOS\n:SKIP\nGOTO BMXEND\n:BMX3\n"
                      "IF ERRORLEVEL 1 GOTO BMX4\n@ECHO OFF\nPATH C:\\DOS\nGOTO BMXEND\n:BMXEND\n"),
     true},
    {"GotoOfAllAtTheEndToALabelOfOne",
     {"ABG\t@ECHO OFF", "A\tECHO alpha", "B\t:SKIP", "B\tECHO beta", "ABG\tPATH C:\\DOS",
      "ABG\tIF ERRORLEVEL 1 GOTO SKIP"},
     Dos("IF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\n@ECHO OFF\nECHO alpha\nPATH C:\\DOS\n"
         "IF ERRORLEVEL 1 GOTO BMX1\nGOTO BMXEND\n:B\n@ECHO OFF\n:SKIP\nECHO beta\nPATH C:\\DOS\n"
         "IF ERRORLEVEL 1 GOTO SKIP\nGOTO BMXEND\n:GHIJKLMN\n@ECHO OFF\nPATH C:\\DOS\nIF ERRORLEVEL 1 GOTO BMX1\n"
         "GOTO BMXEND\n:BMXEND\n"),
     Dos(kTrioJumps + ":BMX1\n@ECHO OFF\nECHO alpha\nPATH C:\\DOS\nIF ERRORLEVEL 1 GOTO BMX4\nGOTO BMXEND\n:BMX2\n"
                      "@ECHO OFF\n:SKIP\nECHO beta\nPATH C:\\DOS\nIF ERRORLEVEL 1 GOTO SKIP\nGOTO BMXEND\n:BMX3\n"
                      "@ECHO OFF\nPATH C:\\DOS\nIF ERRORLEVEL 1 GOTO BMX4\nGOTO BMXEND\n:BMXEND\n"),
     true},
    // A GOTO wherever COMMAND.COM would run it: after blanks and any
    // number of '@', after IF's condition and NOT, after FOR ... DO; its
    // label after an optional ':', in any case. FreeCOM groups the words of
    // a quote and MS-DOS does not, so a GOTO after a quote with a blank in
    // it may run for one of them. Words that only look like a GOTO stay.
    {"GotosWhereverTheShellsRunThem",
     {"ABG\t@ECHO OFF", "A\t:SKIP", "B\t@GOTO SKIP", "B\tIF NOT ERRORLEVEL 1 GOTO skip",
      "B\tif \"%CONFIG%\"==\"A\" goto Skip", "B\tIF NOT %CONFIG% == B @GOTO SKIP,x", "B\tFOR %%V IN (1 2) DO GOTO SKIP",
      "B\tIF NOT EXIST C:\\X FOR %%V IN (X) DO @GOTO :SKIP", "G\tIF EXIST \"C:\\MY FILE\" GOTO BMXEND",
      "G\tIF \"%CONFIG%\"==\"A B\" GOTO bmxend", "G\tECHO GOTO BMXEND", "G\tIF EXIST C:\\X ECHO GOTO SKIP",
      "ABG\tPATH C:\\DOS"},
     Dos("@ECHO OFF\nIF \"%CONFIG%\"==\"\" GOTO BMXEND\nGOTO %CONFIG%\n:A\n:SKIP\nGOTO BMXEND\n:B\n@GOTO BMX1\n"
         "IF NOT ERRORLEVEL 1 GOTO BMX1\nif \"%CONFIG%\"==\"A\" goto BMX1\nIF NOT %CONFIG% == B @GOTO BMX1,x\n"
         "FOR %%V IN (1 2) DO GOTO BMX1\nIF NOT EXIST C:\\X FOR %%V IN (X) DO @GOTO :BMX1\nGOTO BMXEND\n:GHIJKLMN\n"
         "IF EXIST \"C:\\MY FILE\" GOTO BMX1\nIF \"%CONFIG%\"==\"A B\" GOTO BMX1\nECHO GOTO BMXEND\n"
         "IF EXIST C:\\X ECHO GOTO SKIP\nGOTO BMXEND\n:BMXEND\nPATH C:\\DOS\n"),
     Dos("@ECHO OFF\n" + kTrioJumps +
         ":BMX1\n:SKIP\nGOTO BMXEND\n:BMX2\n@GOTO BMX4\nIF NOT ERRORLEVEL 1 GOTO BMX4\n"
         "if \"%CONFIG%\"==\"A\" goto BMX4\nIF NOT %CONFIG% == B @GOTO BMX4,x\nFOR %%V IN (1 2) DO GOTO BMX4\n"
         "IF NOT EXIST C:\\X FOR %%V IN (X) DO @GOTO :BMX4\nGOTO BMXEND\n:BMX3\n"
         "IF EXIST \"C:\\MY FILE\" GOTO BMX4\nIF \"%CONFIG%\"==\"A B\" GOTO BMX4\nECHO GOTO BMXEND\n"
         "IF EXIST C:\\X ECHO GOTO SKIP\nGOTO BMXEND\n:BMXEND\nPATH C:\\DOS\n"),
     false},
};

// Every file of the directory after the export of a Renaming.
std::vector<Case> RenamingCases() {
    std::vector<Case> cases;
    for (const Renaming &renaming : kRenamings) {
        const std::string file = Trio(kTrioConfig, renaming.autoexec);
        cases.push_back(
            {.name = renaming.name + "Msdos6",
             .before = {{"bootmix.cfg", file}, {"drive/", ""}},
             .args = {"export", "msdos6", "drive"},
             .after = Recorded({{"bootmix.cfg", file},
                                {"drive/CONFIG.SYS", Dos("[MENU]\nMENUITEM=A,Alpha\nMENUITEM=B,Beta\n"
                                                         "MENUITEM=GHIJKLMN,Gamma\n[COMMON]\nFILES=30\n[A]\n"
                                                         "DOS=HIGH\n[B]\n[GHIJKLMN]\n")},
                                {"drive/AUTOEXEC.BAT", renaming.msdos6}})});
        cases.push_back({.name = renaming.name + "Freedos",
                         .before = {{"bootmix.cfg", file}, {"drive/", ""}},
                         .args = {"export", "freedos", "drive"},
                         .after = Recorded({{"bootmix.cfg", file},
                                            {"drive/FDCONFIG.SYS", Dos("MENU 1 - Alpha\nMENU 2 - Beta\nMENU 3 - Gamma\n"
                                                                       "0123?REM\nFILES=30\n01?DOS=HIGH\n")},
                                            {"drive/AUTOEXEC.BAT", renaming.freedos}})});
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Renaming, BootmixExport, testing::ValuesIn(RenamingCases()), CaseName);

// A label that needs a name of its own when every one is taken: the lines
// all have define BMX1 to BMX99999, and then one of them a label of the
// export's own, which with freedos those lines hold already. Nothing is
// written.
TEST(BootmixExportRenaming, NoNameLeft) {
    std::string file = "[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=AUTOEXEC.BAT]\n";
    for (int number = 1; number <= 99999; ++number) file += "\tAB\t:BMX" + std::to_string(number) + "\n";
    file = Dos(file + "\tA\t:BMXEND\n");
    harness::ScratchDir dir(true);
    harness::WriteBytes(dir / "bootmix.cfg", file);
    std::filesystem::create_directory(dir / "drive");
    for (const auto &[dialect, refused] :
         {std::pair{"msdos6", "100004: label ':BMXEND'"}, std::pair{"freedos", "5: label ':BMX1'"}}) {
        SCOPED_TRACE(dialect);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"export", dialect, "drive"}, "", {});
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.errors, std::string("Bootmix: bootmix.cfg:") + refused +
                                      " needs a name of its own, and BMX1 to BMX99999 are all taken\n");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(std::filesystem::is_empty(dir / "drive"));
    }
}

// A file that one menu refuses is fine for the other: a label of a block
// name means nothing to FreeDOS, a label BMX<digit> and a line with a
// choice prefix nothing to MS-DOS 6.
TEST(BootmixExportDialects, WhatOneMenuRefusesTheOtherTakes) {
    struct Accepted {
        std::string what, file, dialect;
    };
    const Accepted accepted[] = {
        {"label of a block", Trio(kTrioConfig, With(kTrioAutoexec, {"B\t:A", "G\t:GHIJKLMNOP"})), "freedos"},
        {"label of a choice", Trio(kTrioConfig, With(kTrioAutoexec, {"A\t:BMX3"})), "msdos6"},
        {"choice prefix", Trio(With(kTrioConfig, {"A\t12?DEVICE=X.SYS"}), kTrioAutoexec), "msdos6"},
    };
    for (const Accepted &file : accepted) {
        SCOPED_TRACE(file.what);
        harness::ScratchDir dir;
        harness::WriteBytes(dir / "bootmix.cfg", file.file);
        std::filesystem::create_directory(dir / "drive");
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"export", file.dialect, "drive"}, "", {});
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(harness::Exists(dir / "drive/AUTOEXEC.BAT"));
    }
}

// Usage errors: exit 2, nothing read, nothing written.
std::vector<Case> UsageCases() {
    const Files file = {{"bootmix.cfg", Trio(kTrioConfig, kTrioAutoexec)}, {"drive/", ""}};
    auto usage = [&file](const std::string &name, std::vector<std::string> args, const std::string &wrong) {
        return Case{.name = name, .before = file, .args = std::move(args), .errors = Usage(wrong), .exitCode = 2};
    };
    const std::string badDefault = "'-D' takes a configuration and, after a comma, 0 to 90 seconds";
    return {
        usage("NoOperands", {"export"}, "export needs msdos6 or freedos and a directory"),
        usage("NoDirectory", {"-DAlpha", "export", "msdos6"}, "export needs msdos6 or freedos and a directory"),
        usage("UnknownMenu", {"export", "dos7", "drive"}, "export takes msdos6 or freedos, not 'dos7'"),
        usage("MenusAreLowerCase", {"export", "MSDOS6", "drive"}, "export takes msdos6 or freedos, not 'MSDOS6'"),
        usage("DirectoryFirst", {"export", "drive", "freedos"}, "export takes msdos6 or freedos, not 'drive'"),
        usage("ExtraOperand", {"export", "freedos", "drive", "more"}, "extra argument 'more'"),
        usage("TakesNoIds", {"-IN", "export", "msdos6", "drive"}, "export takes no option '-I'"),
        usage("DefaultWithoutItsValue", {"export", "msdos6", "drive", "-D"}, "option '-D' needs a value"),
        usage("CountdownTooLong", {"-DAlpha,91", "export", "msdos6", "drive"}, badDefault),
        usage("CountdownOfThreeDigits", {"-DAlpha,005", "export", "msdos6", "drive"}, badDefault),
        usage("CountdownNotANumber", {"-DAlpha,x", "export", "freedos", "drive"}, badDefault),
        usage("CountdownNegative", {"-DAlpha,-1", "export", "freedos", "drive"}, badDefault),
        usage("CountdownEmpty", {"-DAlpha,", "export", "freedos", "drive"}, badDefault),
        usage("CountdownWithABlank", {"-DAlpha, 5", "export", "freedos", "drive"}, badDefault),
        usage("CountdownWithAUnit", {"-DAlpha,5s", "export", "freedos", "drive"}, badDefault),
        // What follows the last comma must be the countdown.
        usage("NameWithACommaAlone", {"-DNetwork, sound", "export", "freedos", "drive"}, badDefault),
        usage("EmptyConfiguration", {"-D", "", "export", "freedos", "drive"}, badDefault),
        usage("EmptyConfigurationWithACountdown", {"-D,5", "export", "msdos6", "drive"}, badDefault),
        usage("BadDefaultBeforeAnyVerb", {"-DAlpha,99", "list"}, badDefault),
        usage("ListTakesNoDefault", {"-DAlpha", "list"}, "list takes no option '-D'"),
        usage("ShowTakesNoDefault", {"show", "Alpha", "-DAlpha"}, "show takes no option '-D'"),
        usage("WriteTakesNoDefault", {"-DAlpha,5", "write", "Alpha", "drive"}, "write takes no option '-D'"),
        usage("CheckTakesNoDefault", {"check", "-D", "Alpha"}, "check takes no option '-D'"),
    };
}
INSTANTIATE_TEST_SUITE_P(Usage, BootmixExport, testing::ValuesIn(UsageCases()), CaseName);

// Nothing is written through a symbolic link, not even the files planned
// before the one refused.
TEST(BootmixExportLinks, NothingIsWrittenThroughALink) {
    for (const std::string dialect : {"msdos6", "freedos"}) {
        SCOPED_TRACE(dialect);
        harness::ScratchDir dir;
        harness::WriteBytes(dir / "bootmix.cfg", kMenu);
        std::filesystem::create_directories(dir / "drive");
        std::filesystem::create_directories(dir / "outside");
        std::filesystem::create_symlink("../outside/AUTOEXEC.BAT", dir / "drive/autoexec.bat");
        const std::map<std::string, std::string> before = harness::Tree(dir.path);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"export", dialect, "drive"}, "", {});
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.errors, "Bootmix: 'drive/autoexec.bat' is a symbolic link\n");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(harness::Tree(dir.path), before);
    }
}

// ---------------------------------------------------------------------------
// The promise, checked through the models.

std::string Upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string &text) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

// A file section of the configuration file as the reader takes it: its
// header line without outer blanks, and what its base name makes it.
enum class SectionKind { ConfigSys, AutoexecBat, Plain };
struct Section {
    std::string header;
    SectionKind kind;
};

std::vector<Section> SectionsOf(const std::string &cfg) {
    std::vector<Section> sections;
    for (const std::string &line : LinesOf(cfg)) {
        std::string header = Trimmed(line);
        if (Upper(header.substr(0, 6)) != "[FILE=") continue;
        std::string name = header.substr(6, header.size() - 7);
        std::size_t separator = name.rfind('\\');
        if (separator == std::string::npos) separator = name.rfind(':');
        std::string base = Upper(separator == std::string::npos ? name : name.substr(separator + 1));
        sections.push_back({header, base == "CONFIG.SYS"     ? SectionKind::ConfigSys
                                    : base == "AUTOEXEC.BAT" ? SectionKind::AutoexecBat
                                                             : SectionKind::Plain});
    }
    return sections;
}

// A configuration as Bootmix list and show give it.
struct Configuration {
    std::string token, name;
    Lines config, autoexec;  // of the sections whose base names are CONFIG.SYS and AUTOEXEC.BAT
};

// The file as the program reads it: its configurations, and the files
// that write makes of its plain sections (the same for every one).
struct View {
    std::vector<Configuration> configurations;
    std::map<std::string, std::string> plainFiles;
};

// Reads bootmix.cfg of the directory through Bootmix list, show and write.
View ViewOf(const harness::ScratchDir &dir) {
    View view;
    const std::vector<Section> sections = SectionsOf(harness::ReadBytes(dir / "bootmix.cfg"));
    harness::Outcome list = harness::RunIn(dir, BOOTMIX, {"list"}, "", {});
    EXPECT_EQ(list.errors, "");
    EXPECT_EQ(list.exitCode, 0);
    for (const std::string &line : LinesOf(list.output)) {
        std::size_t tab = line.find('\t');
        view.configurations.push_back({line.substr(0, tab), line.substr(tab + 1), {}, {}});
    }
    for (Configuration &configuration : view.configurations) {
        harness::Outcome show = harness::RunIn(dir, BOOTMIX, {"show", "--", configuration.name}, "", {});
        EXPECT_EQ(show.errors, "") << configuration.name;
        EXPECT_EQ(show.exitCode, 0) << configuration.name;
        // Each section after its header; no line of these files is one.
        Lines shown = LinesOf(show.output);
        std::size_t at = 0;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            if (at >= shown.size() || shown[at] != sections[i].header) {
                ADD_FAILURE() << "show " << configuration.name << ": no header " << sections[i].header;
                return view;
            }
            for (++at; at < shown.size() && (i + 1 == sections.size() || shown[at] != sections[i + 1].header); ++at) {
                if (sections[i].kind == SectionKind::ConfigSys) configuration.config.push_back(shown[at]);
                if (sections[i].kind == SectionKind::AutoexecBat) configuration.autoexec.push_back(shown[at]);
            }
        }
    }
    const bool plain = std::any_of(sections.begin(), sections.end(),
                                   [](const Section &section) { return section.kind == SectionKind::Plain; });
    if (view.configurations.empty() || !plain) return view;
    std::filesystem::create_directory(dir / "written");
    harness::Outcome write = harness::RunIn(dir, BOOTMIX, {"write", "--", view.configurations[0].name, "written"}, "",
                                            {});
    EXPECT_EQ(write.errors, "");
    EXPECT_EQ(write.exitCode, 0);
    view.plainFiles = harness::Tree(dir / "written");
    std::erase_if(view.plainFiles, [](const auto &file) {
        return Upper(file.first) == "CONFIG.SYS" || Upper(file.first) == "AUTOEXEC.BAT" || file.first == "BOOTMIX.SUM";
    });
    std::filesystem::remove_all(dir / "written");
    return view;
}

// The block names of the configurations with tokens: the token when it
// is 1 to 8 letters or digits, not MENU, COMMON or BMXEND, not CFG and the
// number of another place, and no other configuration's; else CFG<place>.
std::vector<std::string> BlockNames(const std::vector<Configuration> &configurations) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < configurations.size(); ++i) {
        const std::string &token = configurations[i].token;
        const std::string place = std::to_string(i + 1);
        bool own = !token.empty() && token.size() <= 8 &&
                   std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isalnum(c) != 0; }) &&
                   token != "MENU" && token != "COMMON" && token != "BMXEND";
        if (own && token.size() > 3 && token.starts_with("CFG") &&
            token.find_first_not_of("0123456789", 3) == std::string::npos)
            own = std::stoi(token.substr(3)) == std::stoi(place);
        for (std::size_t j = 0; j < configurations.size(); ++j)
            if (j != i && configurations[j].token == token) own = false;
        names.push_back(own ? token : "CFG" + place);
    }
    return names;
}

// What -D asks for, and the configuration and countdown it names.
struct DefaultChoice {
    std::vector<std::string> option;  // none, or the one argument
    std::size_t configuration = 0;
    int seconds = -1;
};

// How many lines every list has in common at its start, and then at its
// end, the start left out.
std::pair<std::size_t, std::size_t> Shared(const std::vector<Lines> &lists) {
    std::size_t shortest = lists[0].size();
    for (const Lines &lines : lists) shortest = std::min(shortest, lines.size());
    auto agree = [&lists](auto place) {
        return std::all_of(lists.begin(), lists.end(),
                           [&](const Lines &lines) { return place(lines) == place(lists[0]); });
    };
    std::size_t leading = 0, trailing = 0;
    while (leading < shortest && agree([&](const Lines &lines) { return lines[leading]; })) ++leading;
    while (trailing < shortest - leading &&
           agree([&](const Lines &lines) { return lines[lines.size() - 1 - trailing]; }))
        ++trailing;
    return {leading, trailing};
}

Lines Slice(const Lines &lines, std::size_t from, std::size_t to) {
    return Lines(lines.begin() + from, lines.begin() + to);
}

void Append(Lines *lines, const Lines &more) { lines->insert(lines->end(), more.begin(), more.end()); }

std::pair<std::size_t, std::size_t> SharedBatchLines(const std::vector<Lines> &lists);

// The exported AUTOEXEC.BAT: the lines all have at the start, the jump to
// the choice's label (none when CONFIG is empty; with freedos, 0 to the
// label of the configuration zero), each configuration's own part after
// its label, and the lines all have at the end after :BMXEND.
Lines ExpectedAutoexec(const std::vector<Lines> &lists, const std::vector<std::string> &labels, bool msdos6,
                       std::size_t zero) {
    auto [leading, trailing] = SharedBatchLines(lists);
    Lines expected = Slice(lists[0], 0, leading);
    if (msdos6) {
        expected.push_back("IF \"%CONFIG%\"==\"\" GOTO BMXEND");
        expected.push_back("GOTO %CONFIG%");
    } else {
        expected.push_back("IF \"%CONFIG%\"==\"0\" GOTO " + labels[zero]);
        for (std::size_t i = 0; i < lists.size(); ++i)
            expected.push_back("IF \"%CONFIG%\"==\"" + std::to_string(i + 1) + "\" GOTO " + labels[i]);
        expected.push_back("GOTO BMXEND");
    }
    for (std::size_t i = 0; i < lists.size(); ++i) {
        expected.push_back(":" + labels[i]);
        Append(&expected, Slice(lists[i], leading, lists[i].size() - trailing));
        expected.push_back("GOTO BMXEND");
    }
    expected.push_back(":BMXEND");
    Append(&expected, Slice(lists[0], lists[0].size() - trailing, lists[0].size()));
    return expected;
}

// The label a batch line defines, as the export reads labels: "::" begins
// a comment.
std::string LabelOfLine(const std::string &line) {
    return Trimmed(line).starts_with("::") ? "" : dosboot::LabelOf(line);
}

// The labels that the GOTOs of a batch line name, as labels are compared:
// after the word GOTO wherever it stands, and an optional ':'. More than
// the GOTOs that may run, to tell which names a file holds.
Lines GotoTargets(const std::string &line) {
    Lines targets;
    const std::string upper = Upper(line);
    auto inWord = [&upper](std::size_t at) {
        return at < upper.size() && std::isalnum(static_cast<unsigned char>(upper[at]));
    };
    for (std::size_t at = upper.find("GOTO"); at != std::string::npos; at = upper.find("GOTO", at + 1)) {
        if ((at > 0 && inWord(at - 1)) || inWord(at + 4)) continue;
        std::size_t target = upper.find_first_not_of(" \t,;=", at + 4);
        if (target == std::string::npos) continue;
        if (upper[target] == ':') ++target;
        targets.push_back(dosboot::LabelOf(":" + line.substr(target)));
    }
    return targets;
}

// The AUTOEXEC.BAT lines all have at the start and at the end, as the
// export shares them: none when a GOTO among them names a label that the
// lines at the start lack and a configuration's own lines define.
std::pair<std::size_t, std::size_t> SharedBatchLines(const std::vector<Lines> &lists) {
    auto [leading, trailing] = Shared(lists);
    std::set<std::string> start, own;
    for (std::size_t i = 0; i < leading; ++i) start.insert(LabelOfLine(lists[0][i]));
    for (const Lines &lines : lists)
        for (std::size_t i = leading; i < lines.size() - trailing; ++i) own.insert(LabelOfLine(lines[i]));
    own.erase("");
    for (std::size_t i = 0; i < lists[0].size(); ++i) {
        if (i >= leading && i < lists[0].size() - trailing) continue;
        for (const std::string &target : GotoTargets(lists[0][i]))
            if (!start.contains(target) && own.contains(target)) return {0, 0};
    }
    return {leading, trailing};
}

// Every name that a label or GOTO target of the lists has, and the
// export's own labels.
std::set<std::string> NamesOf(const std::vector<Lines> &lists, const std::vector<std::string> &labels) {
    std::set<std::string> names = {"BMXEND"};
    for (const std::string &label : labels) names.insert(Upper(label));
    for (const Lines &lines : lists)
        for (const std::string &line : lines) {
            if (std::string label = LabelOfLine(line); !label.empty()) names.insert(label);
            for (const std::string &target : GotoTargets(line)) names.insert(target);
        }
    return names;
}

// Whether a GOTO of the exported AUTOEXEC.BAT could find another label
// than alone: a label stands in more than one part of the file (the
// export's own labels, the lines all have at the start, a configuration's
// own lines, the lines all have at the end), or a configuration has a GOTO
// to a label it lacks but the file has.
bool MayNeedNewLabels(const std::vector<Lines> &lists, const std::vector<std::string> &labels) {
    auto [leading, trailing] = SharedBatchLines(lists);
    std::map<std::string, std::set<std::size_t>> parts;  // each label's parts: 0 the export, 1 the start, ...
    parts["BMXEND"].insert(0);
    for (const std::string &label : labels) parts[Upper(label)].insert(0);
    auto add = [&parts](const Lines &lines, std::size_t from, std::size_t to, std::size_t part) {
        for (std::size_t i = from; i < to; ++i)
            if (std::string label = LabelOfLine(lines[i]); !label.empty()) parts[label].insert(part);
    };
    add(lists[0], 0, leading, 1);
    for (std::size_t i = 0; i < lists.size(); ++i) add(lists[i], leading, lists[i].size() - trailing, 2 + i);
    add(lists[0], lists[0].size() - trailing, lists[0].size(), 2 + lists.size());
    for (const auto &[label, in] : parts)
        if (in.size() > 1) return true;
    for (const Lines &lines : lists) {
        std::set<std::string> own;
        for (const std::string &line : lines) own.insert(LabelOfLine(line));
        for (const std::string &line : lines)
            for (const std::string &target : GotoTargets(line))
                if (!own.contains(target) && parts.contains(target)) return true;
    }
    return false;
}

// Expects the exported lines to be the expected ones, but that a line may
// have a label or GOTO target under a name of its own: BMX and 1 to 5
// digits, no name of the file.
void ExpectRenamedOnly(const Lines &exported, const Lines &expected, const std::set<std::string> &names) {
    ASSERT_EQ(exported.size(), expected.size());
    const std::string ends = " \t,;=";
    for (std::size_t i = 0; i < exported.size(); ++i) {
        const std::string &line = exported[i], &was = expected[i];
        if (line == was) continue;
        // The name that differs, from its start in both.
        std::size_t at = std::mismatch(line.begin(), line.end(), was.begin(), was.end()).first - line.begin();
        while (at > 0 && (ends + ":").find(line[at - 1]) == std::string::npos) --at;
        const std::size_t end = std::min(line.find_first_of(ends, at), line.size());
        const std::size_t wasEnd = std::min(was.find_first_of(ends, at), was.size());
        const std::string name = line.substr(at, end - at);
        EXPECT_TRUE(name.size() >= 4 && name.size() <= 8 && name.starts_with("BMX") &&
                    name.find_first_not_of("0123456789", 3) == std::string::npos && name[3] != '0')
            << line;
        EXPECT_FALSE(names.contains(name)) << line;
        EXPECT_GT(wasEnd, at) << was;
        EXPECT_EQ(line.substr(0, at) + was.substr(at, wasEnd - at) + line.substr(end), was);
    }
}

// The exported MS-DOS 6 CONFIG.SYS: the menu, the lines all have at the
// start in a [COMMON] block, a block of each configuration's own lines,
// and the lines all have at the end in a [COMMON] block.
Lines ExpectedMsdos6Config(const View &view, const std::vector<std::string> &blocks, const Lines &menuDefault) {
    std::vector<Lines> lists;
    for (const Configuration &configuration : view.configurations) lists.push_back(configuration.config);
    auto [leading, trailing] = Shared(lists);
    Lines expected = {"[MENU]"};
    for (std::size_t i = 0; i < lists.size(); ++i)
        expected.push_back("MENUITEM=" + blocks[i] + "," + view.configurations[i].name);
    Append(&expected, menuDefault);
    if (leading > 0) expected.push_back("[COMMON]");
    Append(&expected, Slice(lists[0], 0, leading));
    for (std::size_t i = 0; i < lists.size(); ++i) {
        expected.push_back("[" + blocks[i] + "]");
        Append(&expected, Slice(lists[i], leading, lists[i].size() - trailing));
    }
    if (trailing > 0) expected.push_back("[COMMON]");
    Append(&expected, Slice(lists[0], lists[0].size() - trailing, lists[0].size()));
    return expected;
}

// Reads a file the export wrote, which must be DOS text.
Lines ExportedLines(const std::map<std::string, std::string> &tree, const std::string &name) {
    auto found = tree.find(name);
    if (found == tree.end()) {
        ADD_FAILURE() << "no file " << name;
        return {};
    }
    dosboot::DosText text = dosboot::ReadDosText(found->second);
    EXPECT_EQ(text.error, "") << name;
    return text.lines;
}

// Exports the file of the directory to the menu and checks the promise
// for every configuration: its choice can be made and runs exactly its own
// CONFIG.SYS lines, and the exported AUTOEXEC.BAT runs what its own
// AUTOEXEC.BAT lines run, in the batch model, with %CONFIG% as the menu
// sets it; FreeDOS's choice 0 boots the default configuration, and with
// CONFIG unset the lines all have run alone. Also the menu itself, the
// layout and the other files.
void ExpectPromise(const harness::ScratchDir &dir, const View &view, const std::string &dialect,
                   const DefaultChoice &choice) {
    SCOPED_TRACE(dialect);
    const bool msdos6 = dialect == "msdos6";
    const std::string out = "export-" + dialect;
    std::filesystem::create_directory(dir / out);
    std::vector<std::string> args = choice.option;
    args.insert(args.end(), {"export", dialect, out});
    harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, args, "", {});
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, "");
    ASSERT_EQ(outcome.exitCode, 0);

    // The plain sections as write writes them, and the two files of the menu.
    const std::string configName = msdos6 ? "CONFIG.SYS" : "FDCONFIG.SYS";
    std::map<std::string, std::string> tree = harness::Tree(dir / out);
    std::set<std::string> names, expectedNames = {configName, "AUTOEXEC.BAT", "BOOTMIX.SUM"};
    for (const auto &[name, bytes] : tree) names.insert(name);
    for (const auto &[name, bytes] : view.plainFiles) {
        expectedNames.insert(name);
        if (tree.contains(name)) {
            EXPECT_EQ(tree[name], bytes) << name;
        }
    }
    EXPECT_EQ(names, expectedNames);
    const Lines config = ExportedLines(tree, configName), autoexec = ExportedLines(tree, "AUTOEXEC.BAT");

    const std::size_t count = view.configurations.size();
    std::vector<std::string> labels = BlockNames(view.configurations);
    if (!msdos6)
        for (std::size_t i = 0; i < count; ++i) labels[i] = "BMX" + std::to_string(i + 1);
    std::optional<dosboot::MenuDefault> expectedDefault;
    if (!choice.option.empty())
        expectedDefault = {msdos6 ? labels[choice.configuration] : std::to_string(choice.configuration + 1),
                           choice.seconds};
    Lines defaultLine;
    if (expectedDefault)
        defaultLine.push_back("MENUDEFAULT=" + expectedDefault->choice +
                              (choice.seconds >= 0 ? "," + std::to_string(choice.seconds) : ""));

    // Labels that a GOTO could find in the wrong place, and no others, may
    // have names of their own.
    std::vector<Lines> ownAutoexec;
    for (const Configuration &configuration : view.configurations) ownAutoexec.push_back(configuration.autoexec);
    if (MayNeedNewLabels(ownAutoexec, labels))
        ExpectRenamedOnly(autoexec, ExpectedAutoexec(ownAutoexec, labels, msdos6, choice.configuration),
                          NamesOf(ownAutoexec, labels));
    else
        EXPECT_EQ(autoexec, ExpectedAutoexec(ownAutoexec, labels, msdos6, choice.configuration));

    // Every choice of the menu: the configuration it boots and the value
    // of CONFIG it sets.
    struct Choice {
        std::size_t configuration;
        std::string config;
        dosboot::Boot boot;
    };
    std::vector<Choice> boots;
    if (msdos6) {
        dosboot::Msdos6Config menu = dosboot::ReadMsdos6Config(config);
        ASSERT_EQ(menu.error, "");
        std::vector<dosboot::Msdos6Item> items;
        for (std::size_t i = 0; i < count; ++i) items.push_back({labels[i], view.configurations[i].name});
        EXPECT_EQ(menu.items, items);
        EXPECT_EQ(menu.menuDefault, expectedDefault);
        for (std::size_t i = 0; i < count; ++i) boots.push_back({i, labels[i], dosboot::BootMsdos6(menu, i)});
        EXPECT_EQ(config, ExpectedMsdos6Config(view, labels, defaultLine));
    } else {
        dosboot::FreedosConfig menu = dosboot::ReadFreedosConfig(config);
        ASSERT_EQ(menu.error, "");
        Lines shown;
        std::string digits;
        for (std::size_t i = 0; i < count; ++i) {
            digits += static_cast<char>('1' + i);
            shown.push_back(std::string(1, digits.back()) + " - " + view.configurations[i].name);
        }
        EXPECT_EQ(menu.menu, shown);
        // Without MENUCOLOR the kernel offers 0 as well.
        EXPECT_EQ(menu.offered, "0" + digits);
        EXPECT_EQ(menu.menuDefault, expectedDefault);
        // The menu lines, the default, and the line that offers every digit.
        Lines head;
        for (const std::string &text : shown) head.push_back("MENU " + text);
        Append(&head, defaultLine);
        head.push_back("0" + digits + "?REM");
        EXPECT_EQ(Slice(config, 0, std::min(config.size(), head.size())), head);
        // Choice 0 boots the default configuration: the one -D names, else the first.
        boots.push_back({choice.configuration, "0", dosboot::BootFreedos(menu, '0')});
        for (std::size_t i = 0; i < count; ++i)
            boots.push_back({i, std::string(1, digits[i]), dosboot::BootFreedos(menu, digits[i])});
    }

    // FreeDOS runs AUTOEXEC.BAT with FreeCOM.
    const dosboot::Shell shell = msdos6 ? dosboot::Shell::CommandCom : dosboot::Shell::FreeCom;
    for (const Choice &made : boots) {
        const Configuration &configuration = view.configurations[made.configuration];
        SCOPED_TRACE("CONFIG=" + made.config + ", " + configuration.name);
        const dosboot::Boot &boot = made.boot;
        EXPECT_EQ(boot.error, "");
        Lines expected = configuration.config;
        // The line that offers every choice runs first, a REM that does nothing.
        if (!msdos6) expected.insert(expected.begin(), "REM");
        EXPECT_EQ(boot.run, expected);
        EXPECT_EQ(boot.config, made.config);

        const std::map<std::string, std::string> environment = {{"CONFIG", boot.config}};
        dosboot::BatchRun exported = dosboot::RunBatch(autoexec, environment, shell);
        dosboot::BatchRun own = dosboot::RunBatch(configuration.autoexec, environment, shell);
        EXPECT_EQ(exported.error, "");
        EXPECT_EQ(own.error, "");
        EXPECT_EQ(exported.commands, own.commands);
        EXPECT_EQ(exported.ended, own.ended);
        // Without a GOTO in its lines, that is every line but the labels.
        if (std::none_of(configuration.autoexec.begin(), configuration.autoexec.end(),
                         [](const std::string &line) { return Upper(line).find("GOTO") != std::string::npos; })) {
            Lines commands;
            for (const std::string &line : configuration.autoexec)
                if (!Trimmed(line).starts_with(':')) commands.push_back(line);
            EXPECT_EQ(exported.commands, commands);
            EXPECT_EQ(exported.ended, "");
        }
    }

    // Run by hand, or by a DOS without the menu, CONFIG is not set: only
    // the lines all have at the start and at the end run.
    SCOPED_TRACE("CONFIG not set");
    const auto [leading, trailing] = SharedBatchLines(ownAutoexec);
    const Lines &first = ownAutoexec[0];
    Lines shared = Slice(first, 0, leading);
    Append(&shared, Slice(first, first.size() - trailing, first.size()));
    const dosboot::BatchRun exported = dosboot::RunBatch(autoexec, {}, shell);
    const dosboot::BatchRun own = dosboot::RunBatch(shared, {}, shell);
    // A line of them that reads CONFIG unquoted (IF %CONFIG% == X) is a
    // syntax error then, to DOS as to the model: both runs stop there.
    EXPECT_EQ(exported.error.empty(), own.error.empty()) << exported.error << own.error;
    if (!own.error.empty()) return;
    EXPECT_EQ(exported.commands, own.commands);
    EXPECT_EQ(exported.ended, own.ended);
}

// The files of the renamings that the batch model runs keep the promise.
TEST(BootmixExportRenaming, EveryChoiceRunsItsOwnLines) {
    for (const Renaming &renaming : kRenamings) {
        if (!renaming.modelled) continue;
        SCOPED_TRACE(renaming.name);
        harness::ScratchDir dir(true);
        harness::WriteBytes(dir / "bootmix.cfg", Trio(kTrioConfig, renaming.autoexec));
        const View view = ViewOf(dir);
        for (const char *dialect : {"msdos6", "freedos"}) ExpectPromise(dir, view, dialect, {});
    }
}

// Makes configuration files at random, from its seed: 1 to 9
// configurations with tokens of every kind, flag expressions of every
// operator, CONFIG.SYS and AUTOEXEC.BAT in one or two sections of those
// base names, lines that all configurations have at the start and the
// end, labels and jumps of a configuration's own (GOTO after '@', IF and
// FOR), labels that clash (the export's own, in the lines all have or a
// configuration's, and one label in several configurations' own lines),
// jumps to labels their configuration lacks, and plain sections the same
// for all. Every file is one the export takes, but that some hold one line
// it refuses: a block header, a MENU directive or a SET of CONFIG in
// CONFIG.SYS, a GOTO to a variable's label, a SET of CONFIG, a plain
// section that differs.
class RandomFile {
public:
    explicit RandomFile(unsigned seed) : random_(seed) {}

    std::string Make();
    // A -D for the file made, or none.
    DefaultChoice Default();
    // The refusal of the file made, "{menu}" standing for the file of the
    // menu; empty when it is one the export takes.
    const std::string &Refusal() const { return refusal_; }

private:
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }
    template <typename T>
    const T &Pick(const std::vector<T> &items) {
        return items[Below(items.size())];
    }

    std::string Token(std::size_t place);
    std::string Operand() { return std::string(1, ids_[Below(ids_.size())]); }
    std::string Atom(int depth);
    std::string Expression(int depth = 0);
    std::string EveryConfiguration();
    std::string OnlyConfiguration(std::size_t k);
    std::optional<std::size_t> ConfigurationOfItsOwn();
    std::string Line(const std::string &expression, const std::string &text);
    std::string MiddleLine(const std::vector<std::string> &texts);
    std::string Jump(const std::string &target);
    std::vector<std::string> ExportsLabels() const;
    std::vector<std::string> LabelsOfOthers(std::size_t k) const;
    std::optional<std::string> PickUnless(std::vector<std::string> names, std::size_t k);
    void Owns(std::size_t k, const std::string &label) { ownLabels_[Upper(label.substr(0, 8))].insert(k); }

    std::mt19937 random_;
    std::vector<std::string> tokens_, names_;
    std::vector<std::set<char>> idSets_;
    std::string ids_;     // every ID of a token, sometimes with Q, which may be no token's
    std::string allIds_;  // every ID of a token
    int labels_ = 0;      // labels made so far
    std::map<std::string, std::set<std::size_t>> ownLabels_;  // the labels of configurations' own lines, whose they are
    std::set<std::string> leadingLabels_;                     // the labels of the lines all have at the start
    std::string refusal_;
};

// The number the reader gives the line that the text (LF line ends) goes on with.
std::string NextLine(const std::string &text) { return std::to_string(std::count(text.begin(), text.end(), '\n') + 1); }

const std::vector<std::string> kConfigTexts = {
    "DEVICE=C:\\DOS\\HIMEM.SYS",
    "DEVICE=C:\\DOS\\EMM386.EXE NOEMS",
    "DOS=HIGH,UMB",
    "FILES=30",
    "FILES=40",
    "BUFFERS=20",
    "   BUFFERS=20  ",
    "LASTDRIVE=Z",
    "SHELL=C:\\COMMAND.COM C:\\ /E:512 /P",
    "STACKS=9,256",
    "REM MENU is only a word here",
    "; a comment",
    "DEVICEHIGH=C:\\NET\\NET.SYS",
    "INSTALL=C:\\DOS\\SHARE.EXE",
    "COUNTRY=049,850,C:\\DOS\\COUNTRY.SYS",
    "NUMLOCK=OFF",
    "DEVICE=C:\\CD\\CD.SYS /D:MSCD001 [x]",
    "12=x",
    "files=30",
    "FILES=30 ",
};
const std::vector<std::string> kBatchTexts = {
    "@ECHO OFF",
    "PROMPT $P$G",
    "PATH C:\\DOS;C:\\WINDOWS",
    "SET TEMP=C:\\TEMP",
    "LH C:\\DOS\\MOUSE.COM",
    "SET BLASTER=A220 I5 D1 T4",
    "ECHO Ready",
    "C:\\NET\\NET START",
    "  ECHO indented",
    "REM :NOTALABEL",
    "IF EXIST C:\\DOS\\X.BAT CALL C:\\DOS\\X.BAT",
    "WIN",
    "ECHO %CONFIG% was chosen",
    "SET PATH=%PATH%;C:\\NET",
    "echo ready",
    "ECHO Ready ",
    "@@ECHO ON",
    "IF NOT ERRORLEVEL 1 ECHO fine",
    "FOR %%V IN (A B) DO ECHO %%V",
    "FOR %%V IN (C:\\TMP) DO SET TEMP=%%V",
    "IF \"%CONFIG%\"==\"%CONFIG%\" ECHO same",
    "REM GOTO %CONFIG% is only words",
    "ECHO SET CONFIG=X is only words",
    "SET CONFIGS=1",
};
const std::vector<std::string> kPlainTexts = {"[boot]", "shell=progman.exe", "device=vga.drv", "; a note", "x=1"};

std::string RandomFile::Token(std::size_t place) {
    if (place > 0 && Chance(10)) {
        std::string earlier = tokens_[Below(place)];
        if (Chance(50)) std::transform(earlier.begin(), earlier.end(), earlier.begin(), ::tolower);
        return earlier;
    }
    if (Chance(15))
        return Pick(std::vector<std::string>{"MENU", "common", "BMXEND", "CFG" + std::to_string(1 + Below(9)),
                                             "CFG" + std::to_string(place + 1), "ABCDEFGHI", "12345678", "LONGTOKEN7",
                                             "Net"});
    if (Chance(10)) return std::to_string(Below(100));
    std::string token;
    for (std::size_t n = 1 + Below(Chance(70) ? 1 : 3); n > 0; --n) token += static_cast<char>('A' + Below(26));
    if (Chance(20)) std::transform(token.begin(), token.end(), token.begin(), ::tolower);
    return token;
}

std::string RandomFile::Atom(int depth) {
    std::string not_ = Chance(25) ? "-" : "";
    if (depth >= 2 || Chance(60)) return not_ + Operand();
    return not_ + "(" + Expression(depth + 1) + ")";
}

// Operands joined by '|', '&' or nothing, an OR.
std::string RandomFile::Expression(int depth) {
    std::string expression = Atom(depth);
    for (std::size_t n = Below(3); n > 0; --n) expression += Pick(std::vector<std::string>{"|", "&", ""}) + Atom(depth);
    // The reader takes IDs in any case.
    if (depth == 0 && Chance(15)) std::transform(expression.begin(), expression.end(), expression.begin(), ::tolower);
    return expression;
}

// An expression that holds for every configuration.
std::string RandomFile::EveryConfiguration() {
    std::string x = Operand();
    switch (Below(4)) {
    case 0: {
        std::string some;
        for (const std::string &token : tokens_) some += token.substr(0, 1) + (Chance(50) ? "|" : "");
        return some.ends_with('|') ? some.substr(0, some.size() - 1) : some;
    }
    case 1: return x + "|-" + x;
    case 2: return "(" + x + "|-" + x + ")";
    default: {
        for (char c : std::string("QZ9XJ"))
            if (allIds_.find(c) == std::string::npos) return "-" + std::string(1, c);
        return x + "|-" + x;
    }
    }
}

// An expression that holds for the configuration alone (its IDs are no
// other configuration's).
std::string RandomFile::OnlyConfiguration(std::size_t k) {
    std::string expression;
    for (char id : idSets_[k]) expression += (expression.empty() ? "" : "&") + std::string(1, id);
    for (char id : allIds_)
        if (!idSets_[k].contains(id)) expression += "&-" + std::string(1, id);
    return expression;
}

// A configuration whose IDs are no other's, if there is one.
std::optional<std::size_t> RandomFile::ConfigurationOfItsOwn() {
    std::vector<std::size_t> own;
    for (std::size_t k = 0; k < idSets_.size(); ++k)
        if (std::count(idSets_.begin(), idSets_.end(), idSets_[k]) == 1) own.push_back(k);
    if (own.empty()) return std::nullopt;
    return Pick(own);
}

std::string RandomFile::Line(const std::string &expression, const std::string &text) {
    std::string separator = Pick(std::vector<std::string>{"\t", "\t", "\t", " \t", "  "});
    std::string start = Pick(std::vector<std::string>{"\t", "\t", " ", ""});
    return start + expression + separator + text + "\n" + (Chance(5) ? "; between\n" : "") + (Chance(3) ? "\n" : "");
}

// A line that jumps to the target, or may: GOTO after '@', IF or FOR. The
// model has ERRORLEVEL 0 and no file, so some jump and some do not.
std::string RandomFile::Jump(const std::string &target) {
    return Pick(std::vector<std::string>{"GOTO ", "@GOTO ", " @ @goto ", "IF NOT ERRORLEVEL 1 GOTO ",
                                         "IF ERRORLEVEL 1 GOTO ", "if not exist C:\\NONE\\X.BAT @goto ",
                                         "IF EXIST C:\\NONE GOTO ", "IF NOT \"%CONFIG%\"==\"\" GOTO ",
                                         "IF %CONFIG% == X GOTO ", "FOR %%V IN (1) DO GOTO "}) +
           target;
}

// The export's own labels, or names like them: BMXEND, a token, BMX and a
// choice's digit.
std::vector<std::string> RandomFile::ExportsLabels() const {
    std::vector<std::string> names = {"BMXEND", "bmxend"};
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        names.push_back(tokens_[i]);
        names.push_back("BMX" + std::to_string(i + 1));
    }
    return names;
}

// The labels of the own lines of configurations other than k.
std::vector<std::string> RandomFile::LabelsOfOthers(std::size_t k) const {
    std::vector<std::string> names;
    for (const auto &[label, owners] : ownLabels_)
        if (owners != std::set<std::size_t>{k}) names.push_back(label);
    return names;
}

// One of the names, as labels are compared none that configuration k's own
// lines define nor one of the lines all have at the start: a GOTO of k to
// it jumps forward or finds none, and never loops.
std::optional<std::string> RandomFile::PickUnless(std::vector<std::string> names, std::size_t k) {
    std::erase_if(names, [&](const std::string &name) {
        const std::string label = Upper(name.substr(0, 8));
        return leadingLabels_.contains(label) || (ownLabels_.contains(label) && ownLabels_.at(label).contains(k));
    });
    if (names.empty()) return std::nullopt;
    return Pick(names);
}

// A line for some configurations.
std::string RandomFile::MiddleLine(const std::vector<std::string> &texts) {
    const std::string &text = Pick(texts);
    std::size_t kind = Below(100);
    if (kind < 35) return Line(Expression(), text);
    if (kind < 55) {
        if (std::optional<std::size_t> k = ConfigurationOfItsOwn()) return Line(OnlyConfiguration(*k), text);
    }
    if (kind < 70) return Line(Pick(tokens_), text);
    if (kind < 85) return Line(EveryConfiguration(), text);
    // One line of the same text for each configuration, each its own.
    std::string lines;
    for (const std::string &token : tokens_) lines += Line(token.substr(0, 1), text);
    return lines;
}

std::string RandomFile::Make() {
    const std::size_t count = 1 + Below(9);
    const std::vector<std::string> bases = {"Plain DOS",  "Windows 3.1", "Games, sound", "Network", "-h",
                                            "Doom (EMS)", "100% DOS",    "Bare",         "CD-ROM"};
    std::string file = Chance(30) ? "; made at random\n" : "";
    file += "[menu]\n";
    for (std::size_t i = 0; i < count; ++i) {
        tokens_.push_back(Token(i));
        names_.push_back(Pick(bases) + " " + std::to_string(i + 1));
        std::set<char> ids;
        for (char c : Upper(tokens_.back())) ids.insert(c);
        idSets_.push_back(ids);
        for (char c : ids)
            if (allIds_.find(c) == std::string::npos) allIds_ += c;
        file += "\t" + tokens_.back() + "\t" + (Chance(10) ? "  " : "") + names_.back() + "\n";
    }
    ids_ = allIds_ + (Chance(50) ? "Q" : "");

    // The sections, in an order of their own.
    struct Planned {
        std::string name;
        SectionKind kind;
    };
    std::vector<Planned> planned;
    const std::vector<std::string> configNames = {"CONFIG.SYS", "C:\\CONFIG.SYS", "c:\\config.sys", "\\CONFIG.SYS",
                                                  "C:CONFIG.SYS"};
    const std::vector<std::string> autoexecNames = {"AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT", "c:\\autoexec.bat"};
    std::vector<std::string> plainNames = {"C:\\WINDOWS\\SYSTEM.INI", "C:\\DOS\\MOUSE.INI", "NET.CFG",
                                           "c:\\windows\\win.ini"};
    for (std::size_t n = Chance(25) ? 2 : 1; n > 0; --n) planned.push_back({Pick(configNames), SectionKind::ConfigSys});
    for (std::size_t n = Chance(10) ? 0 : Chance(20) ? 2 : 1; n > 0; --n)
        planned.push_back({Pick(autoexecNames), SectionKind::AutoexecBat});
    std::shuffle(plainNames.begin(), plainNames.end(), random_);
    for (std::size_t n = Below(3); n > 0; --n) planned.push_back({plainNames[n], SectionKind::Plain});
    std::shuffle(planned.begin(), planned.end(), random_);
    auto first = [&planned](SectionKind kind, std::size_t i) {
        for (std::size_t j = 0; j < i; ++j)
            if (planned[j].kind == kind) return false;
        return true;
    };
    auto last = [&planned](SectionKind kind, std::size_t i) {
        for (std::size_t j = i + 1; j < planned.size(); ++j)
            if (planned[j].kind == kind) return false;
        return true;
    };
    // A label at the end of AUTOEXEC.BAT that configurations may jump to.
    const std::string done = Chance(20) ? "DONE" + std::to_string(++labels_) : "";
    bool nearMiss = false;
    // The kind of section to hold a line refused, if one is to.
    bool refuse = Chance(12);
    const SectionKind refused = Pick(
        std::vector<SectionKind>{SectionKind::ConfigSys, SectionKind::AutoexecBat, SectionKind::Plain});

    for (std::size_t i = 0; i < planned.size(); ++i) {
        const Planned &section = planned[i];
        file += "[file=" + section.name + "]\n";
        if (section.kind == SectionKind::Plain) {
            for (std::size_t n = Below(4); n > 0; --n) file += Line(EveryConfiguration(), Pick(kPlainTexts));
            if (Chance(30)) file += Line(Operand() + "&-" + ids_.substr(0, 1) + "&" + ids_.substr(0, 1), "never");
            std::optional<std::size_t> k = ConfigurationOfItsOwn();
            if (refuse && refused == SectionKind::Plain && count > 1 && k) {
                refuse = false;
                refusal_ = NextLine(file) + ": section '" + section.name + "' differs between configurations";
                file += Line(OnlyConfiguration(*k), Pick(kPlainTexts));
            }
            continue;
        }
        const bool config = section.kind == SectionKind::ConfigSys;
        const std::vector<std::string> &texts = config ? kConfigTexts : kBatchTexts;
        if (first(section.kind, i)) {
            for (std::size_t n = Below(4); n > 0; --n) file += Line(EveryConfiguration(), Pick(texts));
            if (!config && Chance(15)) {
                // A label of them all, now and then one of the export's own.
                const std::string label = Chance(30) ? Pick(ExportsLabels()) : "BEGIN" + std::to_string(++labels_);
                leadingLabels_.insert(Upper(label.substr(0, 8)));
                file += Line(EveryConfiguration(), Pick(std::vector<std::string>{":", " :", ": "}) + label);
            }
        }
        if (refuse && refused == section.kind) {
            // A line of every configuration that the export refuses.
            refuse = false;
            const std::vector<std::pair<std::string, std::string>> lines =
                config
                    ? std::vector<std::pair<
                          std::string, std::string>>{{"[COMMON]", "a block header cannot be exported to {menu}"},
                                                     {"  [MENU] ", "a block header cannot be exported to {menu}"},
                                                     {"MENUITEM=X,Y", "a MENU directive cannot be exported to {menu}"},
                                                     {"menudefault=1", "a MENU directive cannot be exported to {menu}"},
                                                     {"SET CONFIG=X", "a line that sets CONFIG cannot be exported"},
                                                     {"set config = 1", "a line that sets CONFIG cannot be exported"}}
                    : std::vector<std::pair<std::string, std::string>>{
                          {"FOR %%L IN (A) DO GOTO %%L", "a GOTO to the label a variable names cannot be exported"},
                          {"SET CONFIG=" + Pick(tokens_), "a line that sets CONFIG cannot be exported"},
                          {" @ set  Config = x", "a line that sets CONFIG cannot be exported"},
                          {"IF NOT ERRORLEVEL 1 SET CONFIG=X", "a line that sets CONFIG cannot be exported"}};
            const auto &[text, reason] = Pick(lines);
            refusal_ = NextLine(file) + ": " + reason;
            file += Line(EveryConfiguration(), text);
        }
        for (std::size_t n = Below(9); n > 0; --n) {
            file += MiddleLine(texts);
            if (config) continue;
            std::optional<std::size_t> k = ConfigurationOfItsOwn();
            if (!k) continue;
            if (Chance(15)) {
                // A jump over lines to a label of its own, named as DOS
                // compares labels: 8 characters, any case; now and then a
                // label that the export, other configurations' own lines or
                // the lines all have at the end define as well.
                std::vector<std::string> clashing;
                if (Chance(40)) {
                    clashing = With(ExportsLabels(), LabelsOfOthers(*k));
                    if (!done.empty()) clashing.push_back(done);
                }
                std::string label = PickUnless(clashing, *k)
                                        .value_or("L" + std::to_string(++labels_) + (Chance(40) ? "_LONGER_TAIL" : ""));
                Owns(*k, label);
                std::string target = Chance(30) ? label.substr(0, 8) : label;
                if (Chance(30)) std::transform(target.begin(), target.end(), target.begin(), ::tolower);
                file += Line(OnlyConfiguration(*k), Jump(std::string(Chance(20) ? ":" : "") + target));
                file += Line(Expression(), "ECHO skipped");
                file += Line(OnlyConfiguration(*k), std::string(Chance(30) ? "  " : "") + ":" + label);
            } else if (!done.empty() && Chance(15)) {
                // Once its own lines define the label, a jump to it would go back.
                if (PickUnless({done}, *k)) file += Line(OnlyConfiguration(*k), Jump(done));
            } else if (Chance(5)) {
                // A jump to a label its configuration lacks, which ends its
                // run: the export's, or another configuration's.
                if (std::optional<std::string> target = PickUnless(With(ExportsLabels(), LabelsOfOthers(*k)), *k))
                    file += Line(OnlyConfiguration(*k), Jump(Chance(50) ? *target : Upper(*target)));
            } else if (!nearMiss && Chance(10)) {
                // Labels like the export's, but not the same in 8 characters.
                nearMiss = true;
                const std::string label = Pick(std::vector<std::string>{":BMXEND0", ":BMX10", ":bmxendx"});
                Owns(*k, label.substr(1));
                file += Line(OnlyConfiguration(*k), label);
            }
        }
        if (last(section.kind, i)) {
            // Lines of one text, each for the configurations of one ID, may
            // stand several times in one configuration: they come before the
            // lines all have at the end.
            if (Chance(20))
                for (const std::string &token : tokens_)
                    file += Line(token.substr(0, 1), config ? "LASTDRIVE=Z" : "CLS");
            if (!config && !done.empty()) file += Line(EveryConfiguration(), ":" + done);
            for (std::size_t n = Below(3); n > 0; --n) file += Line(EveryConfiguration(), Pick(texts));
        }
    }
    return Dos(file);
}

DefaultChoice RandomFile::Default() {
    DefaultChoice choice;
    if (Chance(40)) return choice;
    choice.configuration = Below(tokens_.size());
    std::string name = names_[choice.configuration];
    if (Chance(20)) name = Upper(name);
    if (Chance(10)) name = " " + name + " ";
    // A token of one character names the one configuration of that token.
    const std::string token = Upper(tokens_[choice.configuration]);
    if (token.size() == 1 && Chance(40) &&
        std::count_if(tokens_.begin(), tokens_.end(), [&](const std::string &t) { return Upper(t) == token; }) == 1)
        name = Chance(50) ? token : std::string(1, static_cast<char>(std::tolower(token[0])));
    // What follows the last comma is the countdown: a name with a comma needs one.
    if (Chance(50) || name.find(',') != std::string::npos) choice.seconds = static_cast<int>(Below(91));
    choice.option = {"-D" + name + (choice.seconds >= 0 ? "," + std::to_string(choice.seconds) : "")};
    return choice;
}

// Exports a file that holds a line refused to both menus: the line is
// named, and nothing is written.
void ExpectRefusal(const harness::ScratchDir &dir, const std::string &refusal, const DefaultChoice &choice) {
    for (const std::string dialect : {"msdos6", "freedos"}) {
        SCOPED_TRACE(dialect);
        std::filesystem::create_directory(dir / dialect);
        std::vector<std::string> args = choice.option;
        args.insert(args.end(), {"export", dialect, dialect});
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, args, "", {});
        EXPECT_EQ(outcome.output, "");
        const std::string menu = dialect == "msdos6" ? "CONFIG.SYS" : "FDCONFIG.SYS";
        EXPECT_EQ(outcome.errors, "Bootmix: bootmix.cfg:" + harness::Replaced(refusal, "{menu}", menu) + "\n");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(std::filesystem::is_empty(dir / dialect));
    }
}

// Many files made at random, each exported to both menus; seeds in
// blocks, so that the blocks run side by side.
struct BootmixExportRandom : testing::TestWithParam<unsigned> {};

constexpr unsigned kFilesPerBlock = 25;

TEST_P(BootmixExportRandom, EveryChoiceRunsItsOwnLines) {
    for (unsigned seed = GetParam() * kFilesPerBlock; seed < (GetParam() + 1) * kFilesPerBlock; ++seed) {
        RandomFile maker(seed);
        const std::string cfg = maker.Make();
        const DefaultChoice choice = maker.Default();
        harness::ScratchDir dir(true);
        harness::WriteBytes(dir / "bootmix.cfg", cfg);
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (maker.Refusal().empty()) {
            const View view = ViewOf(dir);
            for (const char *dialect : {"msdos6", "freedos"}) ExpectPromise(dir, view, dialect, choice);
        } else {
            ExpectRefusal(dir, maker.Refusal(), choice);
        }
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed << (choice.option.empty() ? "" : ", " + choice.option[0]) << ", file:\n"
                          << cfg;
            return;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Seeds, BootmixExportRandom, testing::Range(0u, 16u));

// ---------------------------------------------------------------------------
// Real start-up files.

std::string Corpus(const std::string &name) { return harness::ReadBytes(std::string(CORPUS_DIR) + "/" + name); }

// The lines of the text that are not blank: those Enmix adds.
Lines NonBlankLines(const std::string &text) {
    Lines lines;
    for (const std::string &line : LinesOf(text))
        if (!Trimmed(line).empty()) lines.push_back(line);
    return lines;
}

std::string DosLines(const Lines &lines) {
    std::string text;
    for (const std::string &line : lines) text += line + "\r\n";
    return text;
}

// The SvarDOS pair as two configurations added with Enmix, the second with
// a line changed, one added and one left out, so that both share lines at
// the start and at the end; both menus keep the promise.
TEST(BootmixExportCorpus, SvarDosPairKeepsThePromise) {
    harness::ScratchDir dir(true);
    Lines netConfig, netAutoexec;
    for (const std::string &line : NonBlankLines(Corpus("svardos-config.sys"))) {
        netConfig.push_back(line == "FILES=25" ? "FILES=40" : line);
        if (line == "FILES=25") netConfig.push_back("DEVICE=C:\\DRIVERS\\NET.SYS");
    }
    for (const std::string &line : NonBlankLines(Corpus("svardos-autoexec.bat"))) {
        if (line == "rem get_rtc") continue;
        if (line == "vc") netAutoexec.push_back("C:\\NET\\NET START");
        netAutoexec.push_back(line);
    }
    ASSERT_NE(netConfig, NonBlankLines(Corpus("svardos-config.sys")));
    ASSERT_NE(netAutoexec, NonBlankLines(Corpus("svardos-autoexec.bat")));
    harness::Make(dir, {"svardos.sys", Corpus("svardos-config.sys")});
    harness::Make(dir, {"svardos.bat", Corpus("svardos-autoexec.bat")});
    harness::Make(dir, {"net.sys", DosLines(netConfig)});
    harness::Make(dir, {"net.bat", DosLines(netAutoexec)});
    for (const auto &[name, config, autoexec] : {std::tuple{"SvarDOS", "svardos.sys", "svardos.bat"},
                                                 std::tuple{"SvarDOS with network", "net.sys", "net.bat"}}) {
        harness::Outcome added = harness::RunIn(
            dir, ENMIX,
            {"-Q", name, std::string("C:\\CONFIG.SYS=") + config, std::string("C:\\AUTOEXEC.BAT=") + autoexec}, "", {});
        ASSERT_EQ(added.exitCode, 0) << added.output;
    }
    const View view = ViewOf(dir);
    ASSERT_EQ(view.configurations.size(), 2u);
    EXPECT_EQ(view.configurations[0].config, NonBlankLines(Corpus("svardos-config.sys")));
    EXPECT_EQ(view.configurations[0].autoexec, NonBlankLines(Corpus("svardos-autoexec.bat")));
    EXPECT_EQ(view.configurations[1].config, netConfig);
    EXPECT_EQ(view.configurations[1].autoexec, netAutoexec);
    ExpectPromise(dir, view, "msdos6", {});
    ExpectPromise(dir, view, "freedos", {{"-DSvarDOS with network,10"}, 1, 10});
}

// The MS-DOS 6.22 pair holds a menu of its own: its [MENU] line, the first
// it has that the export refuses, is named, and nothing is written.
TEST(BootmixExportCorpus, MsDos622MenuIsRefused) {
    harness::ScratchDir dir;
    harness::Make(dir, {"svardos.sys", Corpus("svardos-config.sys")});
    harness::Make(dir, {"svardos.bat", Corpus("svardos-autoexec.bat")});
    harness::Make(dir, {"msdos.sys", Corpus("msdos622-menu-config.sys")});
    harness::Make(dir, {"msdos.bat", Corpus("msdos622-menu-autoexec.bat")});
    for (const auto &[name, config, autoexec] :
         {std::tuple{"SvarDOS", "svardos.sys", "svardos.bat"}, std::tuple{"MS-DOS 6.22", "msdos.sys", "msdos.bat"}}) {
        harness::Outcome added = harness::RunIn(
            dir, ENMIX,
            {"-Q", name, std::string("C:\\CONFIG.SYS=") + config, std::string("C:\\AUTOEXEC.BAT=") + autoexec}, "", {});
        ASSERT_EQ(added.exitCode, 0) << added.output;
    }
    const Lines cfg = LinesOf(harness::ReadBytes(dir / "bootmix.cfg"));
    std::size_t menuLine = 0;
    for (std::size_t i = 0; i < cfg.size() && menuLine == 0; ++i)
        if (cfg[i].ends_with("\t[MENU]")) menuLine = i + 1;
    ASSERT_NE(menuLine, 0u);
    std::filesystem::create_directory(dir / "drive");
    for (const auto &[dialect, file] : {std::pair{"msdos6", "CONFIG.SYS"}, std::pair{"freedos", "FDCONFIG.SYS"}}) {
        SCOPED_TRACE(dialect);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"export", dialect, "drive"}, "", {});
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.errors, "Bootmix: bootmix.cfg:" + std::to_string(menuLine) +
                                      ": a block header cannot be exported to " + file + "\n");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(std::filesystem::is_empty(dir / "drive"));
    }
}

// The models read the real MS-DOS 6.22 pair as MS-DOS 6 boots it: its
// menu, its default, the [COMMON] and chosen blocks, and AUTOEXEC.BAT's
// GOTO %CONFIG% to the chosen block's label and on to :END.
TEST(BootmixExportModel, ReadsTheRealMsDos622Menu) {
    const Lines config = LinesOf(Corpus("msdos622-menu-config.sys"));
    const dosboot::Msdos6Config menu = dosboot::ReadMsdos6Config(config);
    ASSERT_EQ(menu.error, "");
    const std::vector<dosboot::Msdos6Item> items = {
        {"NORMAL", "Normal          - NOEMS 607KB"},
        {"EMS", "   EMS/Games       - RAM   595KB (DOS extenders, old games)"},
        {"BARE", "  Bare DOS        - no drivers"}};
    EXPECT_EQ(menu.items, items);
    EXPECT_EQ(menu.menuDefault, (dosboot::MenuDefault{"NORMAL", 10}));
    const dosboot::Boot bare = dosboot::BootMsdos6(menu, 2);
    ASSERT_EQ(bare.error, "");
    EXPECT_EQ(bare.config, "BARE");
    // The [COMMON] block from its first line, then the [BARE] block.
    auto common = std::find(config.begin(), config.end(), "[COMMON]");
    auto normal = std::find(config.begin(), config.end(), "[NORMAL]");
    auto bareBlock = std::find(config.begin(), config.end(), "[BARE]");
    auto ems = std::find(config.begin(), config.end(), "[EMS]");
    ASSERT_NE(bareBlock, config.end());
    // The lines before [MENU], the [COMMON] block, then the chosen block.
    Lines expected(config.begin(), std::find(config.begin(), config.end(), "[MENU]"));
    Lines normalRun = expected;
    expected.insert(expected.end(), common + 1, normal);
    normalRun.insert(normalRun.end(), common + 1, normal);
    expected.insert(expected.end(), bareBlock + 1, config.end());
    normalRun.insert(normalRun.end(), normal + 1, ems);
    EXPECT_EQ(bare.run, expected);
    EXPECT_EQ(dosboot::BootMsdos6(menu, 0).run, normalRun);
    EXPECT_EQ(dosboot::BootMsdos6(menu, 0).config, "NORMAL");

    const Lines autoexec = LinesOf(Corpus("msdos622-menu-autoexec.bat"));
    const dosboot::BatchRun run = dosboot::RunBatch(autoexec, {{"CONFIG", "bare"}});
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.ended, "");
    // Lines 1 to 28, line 213 under :BARE, and what follows :END.
    Lines ran(autoexec.begin(), autoexec.begin() + 28);
    ran.push_back(autoexec[212]);
    ran.insert(ran.end(), autoexec.begin() + 216, autoexec.end());
    EXPECT_EQ(run.commands, ran);
    // Without a menu, CONFIG is not set: GOTO finds no label.
    EXPECT_EQ(dosboot::RunBatch(autoexec, {}).ended, "Label not found");
}

// The batch model: labels count to 8 characters in any case, GOTO goes to
// the first that agrees, IF compares strings, a missing label ends the run.
TEST(BootmixExportModel, BatchLabelsCountToEightCharacters) {
    const Lines batch = {"ECHO 1",   "GOTO %CONFIG%", ":LONGLABEL_ONE",
                         "ECHO one", "GOTO end",      "  :longlabel_two",
                         "ECHO two", ":END",          "IF \"%CONFIG%\"==\"x\" GOTO :nowhere",
                         "ECHO last"};
    EXPECT_EQ(dosboot::RunBatch(batch, {{"CONFIG", "LongLabel"}}).commands, (Lines{"ECHO 1", "ECHO one", "ECHO last"}));
    EXPECT_EQ(dosboot::RunBatch(batch, {{"CONFIG", "longlabel_two"}}).commands,
              (Lines{"ECHO 1", "ECHO one", "ECHO last"}));
    EXPECT_EQ(dosboot::RunBatch(batch, {{"CONFIG", "END"}}).commands, (Lines{"ECHO 1", "ECHO last"}));
    const dosboot::BatchRun missing = dosboot::RunBatch(batch, {{"CONFIG", "x"}});
    EXPECT_EQ(missing.commands, (Lines{"ECHO 1"}));
    EXPECT_EQ(missing.ended, "Label not found");
    const dosboot::BatchRun ended = dosboot::RunBatch(
        {"ECHO 1", "GOTO END", ":END", "IF \"%CONFIG%\"==\"x\" GOTO :nowhere", "ECHO 2"}, {{"CONFIG", "x"}});
    EXPECT_EQ(ended.commands, (Lines{"ECHO 1"}));
    EXPECT_EQ(ended.ended, "Label not found");
    EXPECT_EQ(dosboot::RunBatch({":A", "GOTO A"}, {}).error, "the batch file never ends");
    EXPECT_EQ(dosboot::LabelOf("  :bmxend here"), "BMXEND");
    EXPECT_EQ(dosboot::LabelOf(":ABCDEFGHIJ"), "ABCDEFGH");
    EXPECT_EQ(dosboot::LabelOf("ECHO :x"), "");
}

// The batch model runs the command after '@', IF and FOR, and a SET
// changes what a later line reads; what it does not know, it reports. Each
// first line stands before "ECHO passed", ":T", "ECHO end", with CONFIG=W.
TEST(BootmixExportModel, BatchCommandsRunAfterAtIfAndFor) {
    struct Case {
        Lines first;
        Lines commands;
        std::string ended = "", error = "";
    };
    const Lines jumped = {"ECHO end"}, passed = {"ECHO passed", "ECHO end"};
    const Case cases[] = {
        {{"@GOTO T"}, jumped},
        {{" @ @goto :t"}, jumped},
        {{"IF ERRORLEVEL 1 GOTO T"}, passed},
        {{"IF NOT ERRORLEVEL 1 GOTO T"}, jumped},
        {{"IF ERRORLEVEL 0 GOTO T"}, jumped},
        {{"IF EXIST C:\\X GOTO T"}, passed},
        {{"if not exist C:\\X @goto T"}, jumped},
        {{"IF \"%CONFIG%\"==\"W\" GOTO T"}, jumped},
        {{"IF %CONFIG% == w GOTO T"}, passed},
        {{"IF NOT %CONFIG%==W GOTO T"}, passed},
        {{"FOR %%V IN (T) DO GOTO %%V"}, jumped},
        {{"IF NOT ERRORLEVEL 1 FOR %%V IN (X) DO IF EXIST %%V GOTO T"}, passed},
        {{"FOR %%V IN (A B) DO ECHO %%V"}, With({"FOR %%V IN (A B) DO ECHO %%V"}, passed)},
        {{"IF EXIST C:\\X SET CONFIG=T", "GOTO %CONFIG%"}, {"IF EXIST C:\\X SET CONFIG=T"}, "Label not found"},
        {{"SET CONFIG=T", "GOTO %CONFIG%"}, With({"SET CONFIG=T"}, jumped)},
        {{"FOR %%V IN (T) DO SET CONFIG=%%V", "GOTO %CONFIG%"}, With({"FOR %%V IN (T) DO SET CONFIG=%%V"}, jumped)},
        {{"SET CONFIG=", "GOTO %CONFIG%"}, {"SET CONFIG="}, "Label not found"},
        {{"IF \"a b\"==\"a b\" GOTO T"}, {}, "", "an IF the model does not know: IF \"a b\"==\"a b\" GOTO T"},
        {{"IF ==W GOTO T"}, {}, "", "an IF the model does not know: IF ==W GOTO T"},
        {{"FOR %%V IN (*.BAT) DO ECHO %%V"}, {}, "", "a FOR the model does not know: FOR %V IN (*.BAT) DO ECHO %V"},
        {{"FOR %%V IN (T X) DO GOTO %%V"}, {}, "", "a FOR the model does not know: FOR %V IN (T X) DO GOTO %V"},
        {{"SET CONFIG =T"}, {}, "", "a SET the model does not know: SET CONFIG =T"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first[0]);
        const dosboot::BatchRun run = dosboot::RunBatch(With(c.first, {"ECHO passed", ":T", "ECHO end"}),
                                                        {{"CONFIG", "W"}});
        EXPECT_EQ(run.commands, c.commands);
        EXPECT_EQ(run.ended, c.ended);
        EXPECT_EQ(run.error, c.error);
    }
    // CONFIG.SYS: a SET CONFIG= line that runs gives CONFIG its value.
    const dosboot::Msdos6Config menu = dosboot::ReadMsdos6Config(
        {"[MENU]", "MENUITEM=A", "MENUITEM=B", "[COMMON]", "SET CONFIG=B", "[A]", "[B]"});
    EXPECT_EQ(dosboot::BootMsdos6(menu, 0).config, "B");
    EXPECT_EQ(dosboot::BootFreedos(dosboot::ReadFreedosConfig({"12?REM", "2?SET CONFIG=1"}), '2').config, "1");
    EXPECT_EQ(dosboot::BootFreedos(dosboot::ReadFreedosConfig({"12?REM", "2?SET CONFIG=1"}), '1').config, "1");
}

// The FreeDOS model: prefixes, the choices they offer, MENU lines.
TEST(BootmixExportModel, FreedosRunsTheLinesOfTheChosenDigit) {
    const dosboot::FreedosConfig menu = dosboot::ReadFreedosConfig(
        {"MENU Pick one", "MENU", "MENUDEFAULT=2,5", "13?DEVICE=A.SYS", "FILES=30", "2?DEVICE=B.SYS"});
    ASSERT_EQ(menu.error, "");
    EXPECT_EQ(menu.menu, (Lines{"Pick one", ""}));
    EXPECT_EQ(menu.offered, "123");
    EXPECT_EQ(menu.menuDefault, (dosboot::MenuDefault{"2", 5}));
    EXPECT_EQ(dosboot::BootFreedos(menu, '3').run, (Lines{"DEVICE=A.SYS", "FILES=30"}));
    EXPECT_EQ(dosboot::BootFreedos(menu, '2').run, (Lines{"FILES=30", "DEVICE=B.SYS"}));
    EXPECT_EQ(dosboot::BootFreedos(menu, '4').error, "choice 4 is not offered");
    EXPECT_NE(dosboot::ReadFreedosConfig({"1?REM", "MENUDEFAULT=5"}).error, "");
}

// ---------------------------------------------------------------------------
// DOSBox runs the exported AUTOEXEC.BAT as DOS runs it.

// Three configurations whose AUTOEXEC.BAT lines leave a trace: lines all
// have at the start and the end, lines of two of them, and jumps over lines
// of their own to labels that clash: SKIP of each configuration, and
// Alpha's BMXEND, which only new names keep apart. Short labels: DOSBox
// compares whole names.
const std::string kTraced = Dos(
    "[menu]\n"
    "\tA\tAlpha\n"
    "\tNET\tNetwork\n"
    "\tLONGTOKEN1\tLong\n"
    "[file=C:\\CONFIG.SYS]\n"
    "\t-Q\tFILES=30\n"
    "\tN\tDEVICE=C:\\NET\\NET.SYS\n"
    "[file=C:\\AUTOEXEC.BAT]\n"
    "\t-Q\t@ECHO OFF\n"
    "\t-Q\tECHO start>>C:\\TRACE.TXT\n"
    "\tA\t:BMXEND\n"
    "\tA\tECHO alpha1>>C:\\TRACE.TXT\n"
    "\tA\tGOTO SKIP\n"
    "\tA\tECHO skipped>>C:\\TRACE.TXT\n"
    "\tA\t:SKIP\n"
    "\tN\tECHO net1>>C:\\TRACE.TXT\n"
    "\tN\tGOTO skip\n"
    "\tN\tECHO skipped>>C:\\TRACE.TXT\n"
    "\tN\t:skip\n"
    "\tA|G\tECHO alpha2long1>>C:\\TRACE.TXT\n"
    "\t-Q\tECHO end>>C:\\TRACE.TXT\n");

TEST(BootmixExportDosbox, EveryChoiceRunsItsOwnLines) {
    const std::string dosbox = harness::FindProgram("dosbox"), timeout = harness::FindProgram("timeout");
    ASSERT_NE(dosbox, "") << "dosbox not found along PATH or in /usr/bin, /bin, /usr/games: "
                             "install the Debian package dosbox (.ci/run does)";
    ASSERT_NE(timeout, "") << "timeout not found: install coreutils";
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", kTraced);
    std::filesystem::create_directory(dir / "home");
    struct Choice {
        std::string dialect, config;  // CONFIG empty: not set, as with no menu
        std::string trace;
    };
    const std::string alpha = Dos("start\nalpha1\nalpha2long1\nend\n"), shared = Dos("start\nend\n");
    const Choice choices[] = {
        {"msdos6", "A", alpha},
        {"msdos6", "NET", Dos("start\nnet1\nend\n")},
        {"msdos6", "CFG3", Dos("start\nnet1\nalpha2long1\nend\n")},
        {"msdos6", "", shared},
        {"freedos", "1", alpha},
        {"freedos", "2", Dos("start\nnet1\nend\n")},
        {"freedos", "3", Dos("start\nnet1\nalpha2long1\nend\n")},
        {"freedos", "", shared},
        // No -D: choice 0 boots the first configuration.
        {"freedos", "0", alpha},
    };
    for (const std::string dialect : {"msdos6", "freedos"}) {
        SCOPED_TRACE(dialect);
        const std::string exported = dir / ("export-" + dialect);
        std::filesystem::create_directory(exported);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"export", dialect, exported}, "", {});
        ASSERT_EQ(outcome.errors, "");
        ASSERT_EQ(outcome.exitCode, 0);
    }
    for (const Choice &choice : choices) {
        SCOPED_TRACE(choice.dialect + ", CONFIG=" + choice.config);
        // A fresh copy of the exported folder for every run; "set CONFIG=" unsets it.
        const std::string run = dir / ("run-" + choice.dialect + "-" + choice.config);
        std::filesystem::create_directory(run);
        std::filesystem::copy(dir / ("export-" + choice.dialect), run + "/c", std::filesystem::copy_options::recursive);
        harness::WriteBytes(run + "/dosbox.conf", "[autoexec]\nmount c \"" + run + "/c\"\nc:\nset CONFIG=" +
                                                      choice.config + "\ncall C:\\AUTOEXEC.BAT\nexit\n");
        harness::Outcome booted = harness::Run(
            {timeout, "60", dosbox, "-conf", run + "/dosbox.conf", "-noconsole"}, "", run,
            {"HOME=" + (dir / "home"), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
        EXPECT_EQ(booted.exitCode, 0) << booted.output << booted.errors;
        ASSERT_TRUE(harness::Exists(run + "/c/TRACE.TXT")) << booted.output << booted.errors;
        EXPECT_EQ(harness::ReadBytes(run + "/c/TRACE.TXT"), choice.trace);
    }
}

}  // namespace
