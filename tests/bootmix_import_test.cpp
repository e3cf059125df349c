// End-to-end runs of "Bootmix import": the boot menu of an MS-DOS 6
// CONFIG.SYS or a FreeDOS FDCONFIG.SYS, with its AUTOEXEC.BAT, brought in
// as a new configuration file, one configuration per menu choice.
//
// Cases of small start-up files compare every file of the scratch
// directory afterwards and what the run prints, byte for byte; refusals
// leave the directory as it was. The real MS-DOS 6.22 and SvarDOS pairs
// are imported and each configuration shown: its CONFIG.SYS lines must be
// the lines DOS runs for that choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "harness/harness.h"
#include "harness/scenario.h"
#include "harness/text.h"

namespace {

using harness::Case;
using harness::CaseName;
using harness::Dos;
using harness::Files;
using harness::LinesOf;

struct BootmixImport : testing::TestWithParam<Case> {};

TEST_P(BootmixImport, Case) { harness::RunCase(BOOTMIX, GetParam()); }

// The drive "d" with the two start-up files (no AUTOEXEC.BAT when it is
// empty), and the configuration file the import makes beside it.
Files Drive(const std::string &configName, const std::string &config, const std::string &autoexec = "") {
    Files files = {{"d/" + configName, Dos(config)}};
    if (!autoexec.empty()) files.push_back({"d/AUTOEXEC.BAT", Dos(autoexec)});
    return files;
}

Files With(Files files, const std::string &made) {
    files.push_back({"bootmix.cfg", Dos(made)});
    return files;
}

// An import of the drive that succeeds.
Case Imported(const std::string &name, const std::string &dialect, const Files &drive, const std::string &made,
              const std::string &errors = "") {
    return {
        .name = name, .before = drive, .args = {"import", dialect, "d"}, .errors = errors, .after = With(drive, made)};
}

// An import that is refused: the message, exit 1, nothing made.
Case Refused(const std::string &name, const std::string &dialect, const Files &drive, const std::string &errors) {
    return {.name = name, .before = drive, .args = {"import", dialect, "d"}, .errors = errors, .exitCode = 1};
}

// A block's items and its own block, in file order: SUBMENU stands for
// the items of its block in its place, an item without a block is no
// choice, the name is the item's text without the blanks at its ends, or
// else the block's name, and every [COMMON] runs in its place.
const std::string kSubmenu =
    "[MENU]\n"
    "MENUITEM=A,First\n"
    "SUBMENU=MORE,More choices\n"
    "MENUITEM=GONE,Gone\n"
    "[MORE]\n"
    "MENUITEM=B\n"
    "MENUITEM C,  Third  \n"
    "[COMMON]\n"
    "FILES=30\n"
    "[A]\n"
    "DEVICE=A.SYS\n"
    "[b]\n"
    "DEVICE=B.SYS\n"
    "[C]\n"
    "DEVICE=C.SYS\n"
    "[COMMON]\n"
    "LASTDRIVE=Z\n";

const std::string kSubmenuMade =
    "[menu]\n"
    "\tF\tFirst\n"
    "\tB\tB\n"
    "\tT\tThird\n"
    "[file=CONFIG.SYS]\n"
    ";[MENU]\n"
    ";MENUITEM=A,First\n"
    ";SUBMENU=MORE,More choices\n"
    ";MENUITEM=GONE,Gone\n"
    ";[MORE]\n"
    ";MENUITEM=B\n"
    ";MENUITEM C,  Third  \n"
    "\tF|B|T\tFILES=30\n"
    "\tT\tDEVICE=C.SYS\n"
    "\tB\tDEVICE=B.SYS\n"
    "\tF\tDEVICE=A.SYS\n"
    "\tF|B|T\tLASTDRIVE=Z\n"
    "[file=AUTOEXEC.BAT]\n"
    "\tF|B|T\tPATH C:\\DOS\n";

// INCLUDE runs the block in its place, a line before the first block runs
// for all, a block no item names stays as comments after the line before
// it, and MENUDEFAULT is said as the export's -D.
const std::string kInclude =
    "DOS=HIGH\n"
    "[menu]\n"
    "menuitem=A\n"
    "menuitem=B,Second\n"
    "menudefault=B\n"
    "[A]\n"
    "INCLUDE=BASE\n"
    "DEVICE=A.SYS\n"
    "\n"
    "[B]\n"
    "include base\n"
    "[BASE]\n"
    "FILES=20\n"
    "[UNUSED]\n"
    "\n"
    "DEVICE=OLD.SYS\n";

const std::string kIncludeMade =
    "[menu]\n"
    "\tA\tA\n"
    "\tS\tSecond\n"
    "[file=CONFIG.SYS]\n"
    "\tA|S\tDOS=HIGH\n"
    ";[menu]\n"
    ";menuitem=A\n"
    ";menuitem=B,Second\n"
    ";menudefault=B\n"
    "\tA|S\tFILES=20\n"
    ";[UNUSED]\n"
    ";DEVICE=OLD.SYS\n"
    "\tA\tDEVICE=A.SYS\n";

// The FreeDOS kernel's reading: the digits of "digits?" prefixes, 0 since
// a MENU line names it, names from MENU lines after blanks, box-drawing
// characters, the digit and its separators; a line the kernel skips for
// every choice, MENU, MENUCOLOR and MENUDEFAULT lines are run by none.
const std::string kFreedos =
    "MENUCOLOR=7,0\n"
    "MENU \xc9\xcd\xcd\xbb\n"
    "MENU \xba 1) Normal\n"
    "MENU   2 - Games\n"
    "MENU 0 nothing\n"
    "MENUDEFAULT=2,5\n"
    "FILES=20\n"
    "12?DEVICE=HIMEM.SYS\n"
    "2? !DOS=HIGH\n"
    "1 ?DEVICE=SKIP.SYS\n"
    "12DEVICE=ALL.SYS\n"
    "3?DEVICE?=ASK.SYS\n";

const std::string kFreedosMade =
    "[menu]\n"
    "\tN\tnothing\n"
    "\tA\tNormal\n"
    "\tG\tGames\n"
    "\tC\tChoice 3\n"
    "[file=CONFIG.SYS]\n"
    ";MENUCOLOR=7,0\n"
    ";MENU \xc9\xcd\xcd\xbb\n"
    ";MENU \xba 1) Normal\n"
    ";MENU   2 - Games\n"
    ";MENU 0 nothing\n"
    ";MENUDEFAULT=2,5\n"
    "\tN|A|G|C\tFILES=20\n"
    "\tA|G\tDEVICE=HIMEM.SYS\n"
    "\tG\t !DOS=HIGH\n"
    ";1 ?DEVICE=SKIP.SYS\n"
    "\tN|A|G|C\t12DEVICE=ALL.SYS\n"
    "\tC\tDEVICE?=ASK.SYS\n";

// Two choices named by MENU lines, and 0 that runs the first one's lines.
const std::string kZeroMenu = "MENU 1 - One\nMENU 2 - Two\n01?DEVICE=A.SYS\n2?DEVICE=B.SYS\n";
const std::string kZeroMade =
    "[menu]\n\tO\tOne\n\tT\tTwo\n[file=CONFIG.SYS]\n;MENU 1 - One\n;MENU 2 - "
    "Two\n\tO\tDEVICE=A.SYS\n\tT\tDEVICE=B.SYS\n";

std::vector<Case> ReadingCases() {
    const std::string autoexec = "PATH C:\\DOS\n";
    return {
        Imported("SubmenuItemsInItsPlace", "msdos6", Drive("CONFIG.SYS", kSubmenu, autoexec), kSubmenuMade,
                 "Bootmix: CONFIG.SYS:4: no block 'GONE': DOS does not show this item\n"
                 "Bootmix: CONFIG.SYS:1-7: run by no menu item; kept as comment lines\n"),
        Imported("IncludeRunsTheBlockInItsPlace", "msdos6", Drive("config.sys", kInclude), kIncludeMade,
                 "Bootmix: CONFIG.SYS:2-5: run by no menu item; kept as comment lines\n"
                 "Bootmix: CONFIG.SYS:14-16: run by no menu item; kept as comment lines\n"
                 "Bootmix: the menu's default was 'S': export with -DS\n"),
        Imported("NamesThatClashGetTheirBlock", "msdos6",
                 Drive("CONFIG.SYS", "[MENU]\nMENUITEM=A,Same\nMENUITEM=B,same\nMENUITEM=C, Same\n[A]\n[B]\n[C]\n"),
                 "[menu]\n\tS\tSame\n\tA\tsame (B)\n\tB\tSame (C)\n[file=CONFIG.SYS]\n"
                 ";[MENU]\n;MENUITEM=A,Same\n;MENUITEM=B,same\n;MENUITEM=C, Same\n",
                 "Bootmix: CONFIG.SYS:1-4: run by no menu item; kept as comment lines\n"),
        Imported("WithoutMenuOneConfigurationOfAllLines", "msdos6",
                 Drive("CONFIG.SYS", "FILES=1\n\n[A]\nDEVICE=X\n", "@ECHO OFF\n\nPATH C:\\DOS\n"),
                 "[menu]\n\tM\tMS-DOS\n[file=CONFIG.SYS]\n\tM\tFILES=1\n\tM\t[A]\n\tM\tDEVICE=X\n"
                 "[file=AUTOEXEC.BAT]\n\tM\t@ECHO OFF\n\tM\tPATH C:\\DOS\n"),
        // CONFIG is the block as the item writes it; each remark of a line
        // is said once, whatever the choices that run it.
        Imported("BatchRemarksOnceForEachLine", "msdos6",
                 Drive("CONFIG.SYS", "[MENU]\nMENUITEM=Normal\nMENUITEM=GAMES\n[normal]\n[games]\n",
                       "@ECHO OFF\nIF NOT \"%CONFIG%\"==\"NORMAL\" ECHO n\nECHO %CONFIG%\n"),
                 "[menu]\n\tN\tNormal\n\tG\tGAMES\n[file=CONFIG.SYS]\n;[MENU]\n;MENUITEM=Normal\n;MENUITEM=GAMES\n"
                 "[file=AUTOEXEC.BAT]\n\tN|G\t@ECHO OFF\n\tN|G\tECHO n\n\tN|G\tECHO %CONFIG%\n",
                 "Bootmix: AUTOEXEC.BAT:2: compares CONFIG with 'NORMAL', which differs from 'Normal' only in case\n"
                 "Bootmix: AUTOEXEC.BAT:3: uses CONFIG, whose value an export may change\n"
                 "Bootmix: CONFIG.SYS:1-3: run by no menu item; kept as comment lines\n"),
        Imported("FreedosPrefixesAndMenuNames", "freedos", Drive("fdconfig.sys", kFreedos), kFreedosMade,
                 "Bootmix: FDCONFIG.SYS:1-6: run by no menu item; kept as comment lines\n"
                 "Bootmix: FDCONFIG.SYS:10: run by no menu item; kept as comment lines\n"
                 "Bootmix: the menu's default was 'G' after 5 seconds: export with -DG,5\n"),
        Imported("FreedosOnlyTheDigitsOfPrefixes", "freedos",
                 Drive("CONFIG.SYS", "1?FILES=2\n5?FILES=3\nMENU 7 Seven\n"),
                 "[menu]\n\tC\tChoice 1\n\tA\tChoice 5\n[file=CONFIG.SYS]\n\tC\tFILES=2\n\tA\tFILES=3\n;MENU 7 Seven\n",
                 "Bootmix: CONFIG.SYS:3: run by no menu item; kept as comment lines\n"),
        // FDCONFIG.SYS comes before CONFIG.SYS, and the names may have any case.
        Imported("FreedosReadsFdconfigFirst", "freedos",
                 {{"d/CONFIG.SYS", Dos("FILES=1\n")},
                  {"d/FdConfig.Sys", Dos("FILES=2\n")},
                  {"d/autoexec.bat", Dos("ECHO x\n")}},
                 "[menu]\n\tF\tFreeDOS\n[file=CONFIG.SYS]\n\tF\tFILES=2\n[file=AUTOEXEC.BAT]\n\tF\tECHO x\n"),
        // Without a menu too, the kernel skips a line of digits, blanks and '?'.
        Imported("FreedosWithoutPrefixOneConfiguration", "freedos", Drive("CONFIG.SYS", "MENU hello\n1 ?X=1\n12X=2\n"),
                 "[menu]\n\tF\tFreeDOS\n[file=CONFIG.SYS]\n\tF\tMENU hello\n;1 ?X=1\n\tF\t12X=2\n",
                 "Bootmix: CONFIG.SYS:2: run by no menu item; kept as comment lines\n"),
        // Choice 0, which no MENU line names, booting exactly as the first
        // choice (or the default one) is left to that configuration: the
        // export boots it with 0. When it runs otherwise, or a MENU line
        // names it, it is a configuration of its own.
        Imported("FreedosZeroThatBootsAsTheFirstIsLeftToIt", "freedos",
                 Drive("FDCONFIG.SYS", kZeroMenu,
                       "IF \"%CONFIG%\"==\"0\" GOTO ONE\nIF \"%CONFIG%\"==\"1\" GOTO ONE\nECHO two\nGOTO END\n"
                       ":ONE\nECHO one\n:END\n"),
                 kZeroMade + "[file=AUTOEXEC.BAT]\n\tO\tECHO one\n\tT\tECHO two\n\tT\tGOTO END\n\tT\t:END\n",
                 "Bootmix: FDCONFIG.SYS:1-2: run by no menu item; kept as comment lines\n"),
        Imported("FreedosZeroThatRunsOtherwiseStays", "freedos",
                 Drive("FDCONFIG.SYS", kZeroMenu, "IF \"%CONFIG%\"==\"1\" ECHO one\n"),
                 "[menu]\n\tC\tChoice 0\n\tO\tOne\n\tT\tTwo\n[file=CONFIG.SYS]\n;MENU 1 - One\n;MENU 2 - Two\n"
                 "\tC|O\tDEVICE=A.SYS\n\tT\tDEVICE=B.SYS\n[file=AUTOEXEC.BAT]\n\tO\tECHO one\n",
                 "Bootmix: FDCONFIG.SYS:1-2: run by no menu item; kept as comment lines\n"),
        Imported("FreedosZeroThatBootsAsTheDefaultIsLeftToIt", "freedos",
                 Drive("FDCONFIG.SYS", "MENU 1 - One\nMENU 2 - Two\nMENUDEFAULT=2,5\n1?DEVICE=A.SYS\n02?DEVICE=B.SYS\n",
                       "ECHO %CONFIG%\n"),
                 "[menu]\n\tO\tOne\n\tT\tTwo\n[file=CONFIG.SYS]\n;MENU 1 - One\n;MENU 2 - Two\n;MENUDEFAULT=2,5\n"
                 "\tO\tDEVICE=A.SYS\n\tT\tDEVICE=B.SYS\n[file=AUTOEXEC.BAT]\n\tO|T\tECHO %CONFIG%\n",
                 "Bootmix: AUTOEXEC.BAT:1: uses CONFIG, whose value an export may change\n"
                 "Bootmix: FDCONFIG.SYS:1-3: run by no menu item; kept as comment lines\n"
                 "Bootmix: the menu's default was 'T' after 5 seconds: export with -DT,5\n"),
        // 0 boots as the first choice, but an export boots the default with it.
        Imported("FreedosZeroOfTheFirstBesideAnotherDefaultStays", "freedos",
                 Drive("FDCONFIG.SYS", "MENU 1 - One\nMENU 2 - Two\nMENUDEFAULT=2\n01?DEVICE=A.SYS\n2?DEVICE=B.SYS\n"),
                 "[menu]\n\tC\tChoice 0\n\tO\tOne\n\tT\tTwo\n[file=CONFIG.SYS]\n;MENU 1 - One\n;MENU 2 - Two\n"
                 ";MENUDEFAULT=2\n\tC|O\tDEVICE=A.SYS\n\tT\tDEVICE=B.SYS\n",
                 "Bootmix: FDCONFIG.SYS:1-3: run by no menu item; kept as comment lines\n"
                 "Bootmix: the menu's default was 'T': export with -DT\n"),
        Imported("FreedosZeroThatAMenuLineNamesStays", "freedos",
                 Drive("FDCONFIG.SYS", "MENU 0 - Zero\nMENU 1 - One\n01?DEVICE=A.SYS\n"),
                 "[menu]\n\tZ\tZero\n\tO\tOne\n[file=CONFIG.SYS]\n;MENU 0 - Zero\n;MENU 1 - One\n\tZ|O\tDEVICE=A.SYS\n",
                 "Bootmix: FDCONFIG.SYS:1-2: run by no menu item; kept as comment lines\n"),
    };
}

INSTANTIATE_TEST_SUITE_P(Reading, BootmixImport, testing::ValuesIn(ReadingCases()), CaseName);

// A menu of count items, each with a block of its own: "MENUITEM=Bn,Name n".
std::string ManyItems(int count) {
    std::string menu = "[MENU]\n", blocks;
    for (int n = 1; n <= count; ++n) {
        menu += "MENUITEM=B" + std::to_string(n) + ",Name " + std::to_string(n) + "\n";
        blocks += "[B" + std::to_string(n) + "]\nFILES=" + std::to_string(n) + "\n";
    }
    return menu + blocks;
}

std::string PastNinth(int from, int to) {
    std::string said;
    for (int n = from; n <= to; ++n)
        said += "Bootmix: CONFIG.SYS:" + std::to_string(n + 1) + ": item " + std::to_string(n) +
                " of one menu: MS-DOS 6 documents 9\n";
    return said;
}

std::vector<Case> RefusalCases() {
    const Files cfg = With(Drive("CONFIG.SYS", "FILES=1\n"), "someone's\n");
    return {
        Refused("IncludeCycle", "msdos6", Drive("CONFIG.SYS", "[MENU]\nMENUITEM=A\n[A]\nINCLUDE=B\n[B]\nINCLUDE=a\n"),
                "Bootmix: CONFIG.SYS:6: block 'a' is included into itself\n"),
        Refused("IncludeOfMissingBlock", "msdos6", Drive("CONFIG.SYS", "[MENU]\nMENUITEM=A\n[A]\nINCLUDE=NONE\n"),
                "Bootmix: CONFIG.SYS:4: no block 'NONE' to include\n"),
        Refused("SubmenuInsideItself", "msdos6", Drive("CONFIG.SYS", "[MENU]\nMENUITEM=A\nSUBMENU=MENU\n[A]\n"),
                "Bootmix: CONFIG.SYS:3: submenu 'MENU' is inside itself\n"),
        Refused("MenuOfNoChoice", "msdos6", Drive("CONFIG.SYS", "FILES=1\n[MENU]\nMENUITEM=X\n"),
                "Bootmix: CONFIG.SYS:3: no block 'X': DOS does not show this item\n"
                "Bootmix: CONFIG.SYS:2: the menu offers no choice\n"),
        Refused("MoreChoicesThanIds", "msdos6", Drive("CONFIG.SYS", ManyItems(27)),
                PastNinth(10, 27) + "Bootmix: CONFIG.SYS:28: more choices than IDs\n"),
        Refused("NoConfigSys", "msdos6", Drive("FDCONFIG.SYS", "FILES=1\n"), "Bootmix: no CONFIG.SYS in 'd'\n"),
        Refused("NoFreedosConfig", "freedos", Drive("AUTOEXEC.BAT", "FILES=1\n"),
                "Bootmix: no FDCONFIG.SYS or CONFIG.SYS in 'd'\n"),
        Refused("LineTooLong", "msdos6", Drive("CONFIG.SYS", "FILES=1\nREM " + std::string(248, 'x') + "\n"),
                "Bootmix: CONFIG.SYS:2: line longer than 251 characters\n"),
        Refused("ConfigurationFileThere", "msdos6", cfg, "Bootmix: 'bootmix.cfg' already exists\n"),
        {.name = "NamedConfigurationFileThere",
         .before = With(Drive("CONFIG.SYS", "FILES=1\n"), "x\n"),
         .args = {"-Cbootmix.cfg", "import", "msdos6", "d"},
         .errors = "Bootmix: 'bootmix.cfg' already exists\n",
         .exitCode = 1},
        {.name = "UnknownDialect",
         .before = Drive("CONFIG.SYS", "FILES=1\n"),
         .args = {"import", "msdos7", "d"},
         .errors = "Bootmix: import takes msdos6 or freedos, not 'msdos7'\nTry 'Bootmix --help'.\n",
         .exitCode = 2},
        {.name = "NoIdsOption",
         .before = Drive("CONFIG.SYS", "FILES=1\n"),
         .args = {"-IA", "import", "msdos6", "d"},
         .errors = "Bootmix: import takes no option '-I'\nTry 'Bootmix --help'.\n",
         .exitCode = 2},
    };
}

INSTANTIATE_TEST_SUITE_P(Refusal, BootmixImport, testing::ValuesIn(RefusalCases()), CaseName);

std::vector<Case> OutputCases() {
    const Files drive = Drive("CONFIG.SYS", ManyItems(10));
    const std::string ids = "NABCDEFGHI";
    std::string menu, comments = ";[MENU]\n", lines, listed;
    for (int n = 1; n <= 10; ++n) {
        std::string name = "Name " + std::to_string(n), id(1, ids[n - 1]);
        menu += "\t" + id + "\t" + name + "\n";
        comments += ";MENUITEM=B" + std::to_string(n) + "," + name + "\n";
        lines += "\t" + id + "\tFILES=" + std::to_string(n) + "\n";
        listed += id + "\t" + name + "\n";
    }
    const std::string made = "[menu]\n" + menu + "[file=CONFIG.SYS]\n" + comments + lines;
    const std::string errors = PastNinth(10, 10) +
                               "Bootmix: CONFIG.SYS:1-11: run by no menu item; kept as comment lines\n";
    Files named = drive;
    named.push_back({"new.cfg", Dos(made)});
    return {
        {.name = "VerboseListsEachConfigurationMade",
         .before = drive,
         .args = {"-v", "import", "msdos6", "d"},
         .output = listed,
         .errors = errors,
         .after = With(drive, made)},
        {.name = "IntoTheNamedFile",
         .before = drive,
         .args = {"import", "-Cnew.cfg", "msdos6", "d"},
         .errors = errors,
         .after = named},
    };
}

INSTANTIATE_TEST_SUITE_P(Output, BootmixImport, testing::ValuesIn(OutputCases()), CaseName);

bool IsBlank(const std::string &line) { return line.find_first_not_of(" \t") == std::string::npos; }

// The CONFIG.SYS lines MS-DOS 6 runs for the block of a file without
// INCLUDE or SUBMENU: those before the first block, every [COMMON] and
// the block, in file order, without the headers and blank lines.
std::vector<std::string> Msdos6Runs(const std::vector<std::string> &lines, const std::string &block) {
    std::vector<std::string> runs;
    std::string current = "COMMON";
    for (const std::string &line : lines) {
        if (line.starts_with("[")) {
            current = line.substr(1, line.find(']') - 1);
            for (char &c : current) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if ((current == "COMMON" || current == block) && !IsBlank(line)) {
            runs.push_back(line);
        }
    }
    return runs;
}

// A drive of corpus files, imported into bootmix.cfg beside it.
struct CorpusImport {
    harness::ScratchDir dir;
    harness::Outcome imported;
    CorpusImport(const std::string &dialect, const std::string &config, const std::string &autoexec) {
        harness::Make(dir, {"d/CONFIG.SYS", harness::ReadBytes(std::string(CORPUS_DIR) + "/" + config)});
        harness::Make(dir, {"d/AUTOEXEC.BAT", harness::ReadBytes(std::string(CORPUS_DIR) + "/" + autoexec)});
        imported = harness::RunIn(dir, BOOTMIX, {"import", dialect, "d"}, "", {});
    }
    std::vector<std::string> Show(const std::string &id, const std::string &section) {
        harness::Outcome shown = harness::RunIn(dir, BOOTMIX, {"show", id, section}, "", {});
        EXPECT_EQ(shown.exitCode, 0) << shown.errors;
        return LinesOf(shown.output);
    }
};

// The real MS-DOS 6.22 menu: three items, [COMMON], a block each; every
// configuration shows the lines DOS runs for its choice, and the menu
// block stays as comment lines.
TEST(BootmixImportCorpus, Msdos622MenuGivesThreeConfigurations) {
    CorpusImport run("msdos6", "msdos622-menu-config.sys", "msdos622-menu-autoexec.bat");
    ASSERT_EQ(run.imported.exitCode, 0) << run.imported.errors;
    harness::Outcome listed = harness::RunIn(run.dir, BOOTMIX, {"list"}, "", {});
    EXPECT_EQ(listed.output,
              "N\tNormal          - NOEMS 607KB\n"
              "E\tEMS/Games       - RAM   595KB (DOS extenders, old games)\n"
              "B\tBare DOS        - no drivers\n");
    const std::vector<std::string> config = LinesOf(
        harness::ReadBytes(std::string(CORPUS_DIR) + "/msdos622-menu-config.sys"));
    for (auto [id, block] : {std::pair{"N", "NORMAL"}, {"E", "EMS"}, {"B", "BARE"}}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(run.Show(id, "CONFIG.SYS"), Msdos6Runs(config, block));
    }
    const std::string file = harness::ReadBytes(run.dir / "bootmix.cfg");
    for (int line = 8; line <= 19; ++line)
        if (!IsBlank(config[line - 1])) {
            EXPECT_NE(file.find("\r\n;" + config[line - 1] + "\r\n"), std::string::npos);
        }
    EXPECT_TRUE(
        run.imported.errors.starts_with("Bootmix: CONFIG.SYS:8-19: run by no menu item; kept as comment lines\n"));
    EXPECT_TRUE(
        run.imported.errors.ends_with("Bootmix: the menu's default was 'N' after 10 seconds: export with -DN,10\n"));
}

// SvarDOS has no menu: one configuration of every line that is not blank.
TEST(BootmixImportCorpus, SvardosGivesOneConfiguration) {
    CorpusImport run("freedos", "svardos-config.sys", "svardos-autoexec.bat");
    ASSERT_EQ(run.imported.exitCode, 0) << run.imported.errors;
    EXPECT_EQ(run.imported.errors, "");
    EXPECT_EQ(harness::RunIn(run.dir, BOOTMIX, {"list"}, "", {}).output, "F\tFreeDOS\n");
    for (auto [name, section] :
         {std::pair{"svardos-config.sys", "CONFIG.SYS"}, {"svardos-autoexec.bat", "AUTOEXEC.BAT"}}) {
        std::vector<std::string> expected;
        for (const std::string &line : LinesOf(harness::ReadBytes(std::string(CORPUS_DIR) + "/" + name)))
            if (!IsBlank(line)) expected.push_back(line);
        EXPECT_EQ(run.Show("F", section), expected);
    }
}

}  // namespace
