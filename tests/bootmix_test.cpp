// End-to-end runs of the built Bootmix: its command line, the choice of the
// configuration file, and the verbs that print what the file holds (list,
// show, check). Every case starts the program in a fresh scratch directory
// and checks standard output, standard error and the exit code byte for
// byte, and that every file of the directory is as it was: Bootmix never
// changes the configuration file. The verb that writes files is in
// bootmix_drive_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "boot-tool/drive.h"
#include "boot-tool/messages.h"
#include "config/document.h"
#include "config/flagexpr.h"
#include "harness/harness.h"
#include "harness/scenario.h"
#include "harness/terminal.h"
#include "support/dosstr.h"
#include "support/formatted.h"

namespace {

using harness::Case;
using harness::CaseName;
using harness::Dos;
using harness::Files;
using harness::Repeat;

struct BootmixRun : testing::TestWithParam<Case> {};

TEST_P(BootmixRun, Case) { harness::RunCase(BOOTMIX, GetParam()); }

const std::string kHelp =
    "Usage: Bootmix [-C<file>] list\n"
    "       Bootmix [-C<file>] [-I<ids>] show \"Configuration\" [section]\n"
    "       Bootmix [-C<file>] [-I<ids>] [-v] [-f] [-n] [-p<n>]\n"
    "               write \"Configuration\" <directory>|<image>\n"
    "       Bootmix [-C<file>] [-I<ids>] check\n"
    "       Bootmix [-C<file>] [-D<configuration>[,<seconds>]] [-v] [-f] [-n]\n"
    "               [-p<n>] export msdos6|freedos <directory>|<image>\n"
    "       Bootmix [-C<file>] [-v] import msdos6|freedos <directory>\n"
    "       Bootmix --help | -h      Bootmix --version\n"
    "Lists, shows, writes, checks and exports the configurations of a\n"
    "Bootmix configuration file. It never changes the file; import makes a\n"
    "new one.\n"
    "\n"
    "Verbs:\n"
    "  list         each configuration: its ID token, a TAB, its name\n"
    "  show         the lines a configuration takes part in: of every file\n"
    "               section, each after its header, or of the named section\n"
    "  write        the configuration's files, DOS text, into a directory that\n"
    "               stands for the root of the DOS drive, or onto a FAT disk\n"
    "               image\n"
    "  check        the file's mistakes, one per line: FILE:LINE: message\n"
    "  export       the boot menu of MS-DOS 6 (CONFIG.SYS) or of FreeDOS\n"
    "               (FDCONFIG.SYS) and an AUTOEXEC.BAT, into a directory or\n"
    "               onto a FAT disk image\n"
    "  import       such a boot menu and its AUTOEXEC.BAT, from a directory, as\n"
    "               a new configuration file of one configuration per choice\n"
    "\n"
    "Options:\n"
    "  -C<file>     the configuration file; else the one CFGFILE names, else\n"
    "               bootmix.cfg in the current directory or along PATH\n"
    "  -I<ids>      more IDs that count as true (letters and digits)\n"
    "  -D<configuration>[,<seconds>]\n"
    "               export: the menu's default choice, and a countdown of\n"
    "               0 to 90 seconds before it is taken\n"
    "  -v           write, export: print the path of every file written;\n"
    "               import: each configuration made, as list prints it\n"
    "  -f           write, export: replace a file Bootmix did not write, or a\n"
    "               read-only one, keeping the old file as its .BAK\n"
    "  -n           write, export: print what the run would do, a file a\n"
    "               line, and change nothing\n"
    "  -p<n>        write, export: the partition, 1 to 4, of a hard disk\n"
    "               image; else its first FAT partition\n"
    "  -h, --help   print this help\n"
    "  --version    print the version\n"
    "\n"
    "Exit status: 0 success, 1 failure (check: findings), 2 usage error.\n"
    "See Bootmix(1) and BOOTMIX.DOC for complete documentation.\n";

// What a usage error prints on standard error.
std::string Usage(const std::string &wrong) { return "Bootmix: " + wrong + "\nTry 'Bootmix --help'.\n"; }

// Four configurations, one of them named like an option; sections whose
// names differ in case and by a drive, one without a line for Alpha, two of
// one name, and lines whose text keeps its blanks.
const std::string kFile = Dos(
    "; two machines and a network option\n"
    "[menu]\n"
    "\tA\tAlpha\n"
    "\tb\tBeta Two\n"
    "\tGM\tGamma\n"
    "\tH\t-h\n"
    "[file=C:\\CONFIG.SYS]\n"
    "\tA|B\tFILES=30\n"
    "\t-A\t   BUFFERS=20  \n"
    "\tB&N\tDEVICE=C:\\NET\\NET.SYS\n"
    "\tG&M\tDEVICE=C:\\DOS\\EMM386.EXE\n"
    "A|H DOS=HIGH\n"
    "  [File=config.sys]  \n"
    "\tB\tREM second\n"
    "[file=C:\\AUTOEXEC.BAT]\n"
    "\tA\tPATH C:\\DOS\n"
    "[file=C:\\WIN\\SYSTEM.INI]\n"
    "\tG\t[boot]\n"
    "[file=c:\\autoexec.bat]\n"
    "\tA|B\tSET TEMP=C:\\TEMP\n");
const std::string kList = "A\tAlpha\nB\tBeta Two\nGM\tGamma\nH\t-h\n";

// Another file, to tell which one a run read.
const std::string kOther = Dos("[menu]\n\tO\tOther\n[file=X]\n\tO\tx\n");
const std::string kOtherList = "O\tOther\n";

// The command line: usage errors are found before any file is read (the
// directory holds none), each said on standard error with the way to the
// help, exit 2. Options may stand before the verb or after it.
std::vector<Case> CommandLineCases() {
    const Files file = {{"bootmix.cfg", kFile}};
    auto usage = [](const std::string &name, std::vector<std::string> args, const std::string &wrong) {
        return Case{.name = name, .args = std::move(args), .errors = Usage(wrong), .exitCode = 2};
    };
    return {
        {.name = "Help", .args = {"--help"}, .output = kHelp},
        {.name = "DashH", .args = {"-h"}, .output = kHelp},
        {.name = "HelpAfterTheVerb", .args = {"show", "-h"}, .output = kHelp},
        {.name = "HelpBeforeAnUnknownOption", .args = {"--help", "-x"}, .output = kHelp},
        {.name = "HelpAsAnAbbreviation", .args = {"--he"}, .output = kHelp},
        {.name = "Version", .args = {"--version"}, .output = "Bootmix 01.500\n"},
        {.name = "VersionAfterTheVerb", .args = {"list", "--version", "extra"}, .output = "Bootmix 01.500\n"},

        usage("UnknownOption", {"-x", "list"}, "unknown option '-x'"),
        usage("UnknownOptionAfterTheVerb", {"list", "-x"}, "unknown option '-x'"),
        usage("UnknownOptionInAGroup", {"-vx", "write", "Alpha", "d"}, "unknown option '-x'"),
        usage("UnknownOptionBeforeHelp", {"-x", "--help"}, "unknown option '-x'"),
        usage("DashQuestionMarkIsNoHelp", {"-?"}, "unknown option '-?'"),
        usage("UnknownLongOption", {"--frob", "list"}, "unknown option '--frob'"),
        usage("UnknownLongOptionWithAValue", {"list", "--frob=1"}, "unknown option '--frob'"),
        usage("HelpWithAValue", {"--help=x"}, "option '--help' takes no value"),
        usage("VersionWithAValue", {"--version=2", "list"}, "option '--version' takes no value"),
        usage("NoVerb", {}, "missing verb: list, show, write, check, export or import"),
        usage("OptionsAlone", {"-Cbootmix.cfg"}, "missing verb: list, show, write, check, export or import"),
        usage("UnknownVerb", {"lst"}, "unknown verb 'lst'"),
        usage("VerbsAreLowerCase", {"LIST"}, "unknown verb 'LIST'"),
        usage("ShowWithoutAConfiguration", {"show"}, "show needs a configuration"),
        usage("WriteWithoutADirectory", {"write", "Alpha"}, "write needs a configuration and a directory"),
        usage("WriteWithoutOperands", {"-v", "write"}, "write needs a configuration and a directory"),
        usage("ListWithAnOperand", {"list", "Alpha"}, "extra argument 'Alpha'"),
        usage("CheckWithAnOperand", {"check", "x"}, "extra argument 'x'"),
        usage("ShowWithThreeOperands", {"show", "Alpha", "CONFIG.SYS", "more"}, "extra argument 'more'"),
        usage("WriteWithThreeOperands", {"write", "Alpha", "d", "e"}, "extra argument 'e'"),
        usage("ListTakesNoIds", {"-IN", "list"}, "list takes no option '-I'"),
        usage("ShowTakesNoVerbose", {"show", "Alpha", "-v"}, "show takes no option '-v'"),
        usage("CheckTakesNoVerbose", {"-v", "check"}, "check takes no option '-v'"),
        usage("ListTakesNeither", {"-v", "-IN", "list"}, "list takes no option '-I'"),
        usage("ListTakesNoPartition", {"-p1", "list"}, "list takes no option '-p'"),
        usage("ShowTakesNoPartition", {"show", "Alpha", "-p", "2"}, "show takes no option '-p'"),
        usage("PartitionZero", {"-p0", "write", "Alpha", "d"}, "'-p' takes a partition, 1 to 4"),
        usage("PartitionFive", {"write", "Alpha", "d", "-p", "5"}, "'-p' takes a partition, 1 to 4"),
        usage("PartitionOfTwoDigits", {"-p12", "export", "freedos", "d"}, "'-p' takes a partition, 1 to 4"),
        usage("PartitionEmpty", {"-p", "", "export", "freedos", "d"}, "'-p' takes a partition, 1 to 4"),
        usage("PartitionWithoutItsValue", {"write", "Alpha", "d", "-p"}, "option '-p' needs a value"),
        usage("EmptyOptionC", {"-C", "", "list"}, "empty configuration file name"),
        usage("OptionCWithoutItsValue", {"list", "-C"}, "option '-C' needs a value"),
        usage("OptionIWithoutItsValue", {"check", "-I"}, "option '-I' needs a value"),
        usage("OptionIWithAnOperator", {"-IA|B", "show", "Alpha"}, "'-I' takes IDs, letters and digits, not '|'"),
        usage("OptionIWithABlank", {"show", "Alpha", "-I", "A B"}, "'-I' takes IDs, letters and digits, not ' '"),
        // "--" ends the options: what follows is the verb or an operand.
        usage("DashDashBeforeAnOption", {"--", "-v"}, "unknown verb '-v'"),
        usage("DashDashThenAnExtraOperand", {"list", "--", "-v"}, "extra argument '-v'"),

        // The verb runs with the options wherever they stand.
        {.name = "OptionCAfterTheVerb",
         .before = {{"bootmix.cfg", kFile}, {"other.cfg", kOther}},
         .args = {"list", "-C", "other.cfg"},
         .output = kOtherList},
        {.name = "OptionsAfterTheOperands",
         .before = file,
         .args = {"show", "beta two", "C:\\CONFIG.SYS", "-IN"},
         .output = "FILES=30\n   BUFFERS=20  \nDEVICE=C:\\NET\\NET.SYS\n"},
        {.name = "DashDashBeforeANameLikeAnOption",
         .before = file,
         .args = {"show", "--", "-h", "C:\\CONFIG.SYS"},
         .output = "   BUFFERS=20  \nDOS=HIGH\n"},
        {.name = "DashDashAfterTheOperands", .before = file, .args = {"list", "--"}, .output = kList},
    };
}
INSTANTIATE_TEST_SUITE_P(CommandLine, BootmixRun, testing::ValuesIn(CommandLineCases()), CaseName);

// The file: -C, else CFGFILE (empty counts as not set), else bootmix.cfg as
// the tools find it. Reader warnings go to standard error and the run goes
// on; a file that cannot be read is an error.
std::vector<Case> FileChoiceCases() {
    const Files both = {{"bootmix.cfg", kFile}, {"other.cfg", kOther}};
    const std::string warned = Dos("stray line\n[menu]\n\tA\tAlpha\n\tB-\tBad\n[file=X]\n\tA|(\tx\n\tA\ty\nlonely\n");
    const std::string nul = Dos("[menu]\n\tA\tAlpha\n\tB\tBe") + std::string(1, '\0') + Dos("ta\n[file=X]\n\tA\tx\n");
    return {
        {.name = "DefaultName", .before = both, .args = {"list"}, .output = kList},
        {.name = "DefaultNameInUpperCase", .before = {{"BOOTMIX.CFG", kFile}}, .args = {"list"}, .output = kList},
        {.name = "DefaultNameAlongPath",
         .before = {{"sys/bootmix.cfg", Dos("stray\n") + kOther}},
         .environment = {"PATH={dir}/none/;{dir}/sys/"},
         .args = {"list"},
         .output = kOtherList,
         .errors = "Bootmix: {dir}/sys/bootmix.cfg:1: Unrecognized or out of context entry.\n"},
        {.name = "OptionC", .before = both, .args = {"-C", "other.cfg", "list"}, .output = kOtherList},
        {.name = "OptionCAttached", .before = both, .args = {"-Cother.cfg", "list"}, .output = kOtherList},
        {.name = "CfgFile",
         .before = both,
         .environment = {"CFGFILE=other.cfg"},
         .args = {"list"},
         .output = kOtherList},
        {.name = "EmptyCfgFileIsNotSet",
         .before = both,
         .environment = {"CFGFILE="},
         .args = {"list"},
         .output = kList},
        {.name = "OptionCBeforeCfgFile",
         .before = both,
         .environment = {"CFGFILE=other.cfg"},
         .args = {"list", "-Cbootmix.cfg"},
         .output = kList},
        {.name = "NoFile",
         .args = {"list"},
         .errors = "Bootmix: can't open 'bootmix.cfg': No such file or directory\n",
         .exitCode = 1},
        {.name = "OptionCNamesNoFile",
         .before = both,
         .args = {"show", "Alpha", "-Cnone.cfg"},
         .errors = "Bootmix: can't open 'none.cfg': No such file or directory\n",
         .exitCode = 1},
        {.name = "CfgFileNamesNoFile",
         .before = both,
         .environment = {"CFGFILE={dir}/none.cfg"},
         .args = {"check"},
         .errors = "Bootmix: can't open '{dir}/none.cfg': No such file or directory\n",
         .exitCode = 1},
        {.name = "OptionCNamesADirectory",
         .before = {{"sub/", ""}},
         .args = {"-Csub", "list"},
         .errors = "Bootmix: can't read 'sub': Is a directory\n",
         .exitCode = 1},

        // Every warning names the file and the line; list and show go on
        // with what the reader kept.
        {.name = "WarningsGoToStandardError",
         .before = {{"bootmix.cfg", warned}},
         .args = {"list"},
         .output = "A\tAlpha\nB-\tBad\n",
         .errors = "Bootmix: bootmix.cfg:1: Unrecognized or out of context entry.\n"
                   "Bootmix: bootmix.cfg:4: Illegal flag character: '-'\n"
                   "Bootmix: bootmix.cfg:6: Bad expression: A|(\n"
                   "Bootmix: bootmix.cfg:8: Malformed Config Line\n"},
        {.name = "ShowGoesOnAfterWarnings",
         .before = {{"bootmix.cfg", warned}},
         .args = {"-Cbootmix.cfg", "show", "Alpha"},
         .output = "[file=X]\ny\n",
         .errors = "Bootmix: bootmix.cfg:1: Unrecognized or out of context entry.\n"
                   "Bootmix: bootmix.cfg:4: Illegal flag character: '-'\n"
                   "Bootmix: bootmix.cfg:6: Bad expression: A|(\n"
                   "Bootmix: bootmix.cfg:8: Malformed Config Line\n"},
        // A NUL byte ends the reading: nothing is printed from the file.
        {.name = "NulCharacterInList",
         .before = {{"bootmix.cfg", nul}},
         .args = {"list"},
         .errors = "Bootmix: bootmix.cfg:3: NUL character\n",
         .exitCode = 1},
        {.name = "NulCharacterInShow",
         .before = {{"bootmix.cfg", nul}},
         .args = {"show", "Alpha"},
         .errors = "Bootmix: bootmix.cfg:3: NUL character\n",
         .exitCode = 1},
        {.name = "NulCharacterInCheck",
         .before = {{"x.cfg", nul}},
         .args = {"check", "-Cx.cfg"},
         .errors = "Bootmix: x.cfg:3: NUL character\n",
         .exitCode = 1},
    };
}
INSTANTIATE_TEST_SUITE_P(FileChoice, BootmixRun, testing::ValuesIn(FileChoiceCases()), CaseName);

// list: every menu record in file order, its token upper-cased as the
// reader keeps it. show: the lines a configuration takes part in, LF line
// ends, each file section after its header (trimmed), or only the sections
// a name stands for, without headers.
std::vector<Case> ListAndShowCases() {
    const Files file = {{"bootmix.cfg", kFile}};
    const std::string alpha =
        "[file=C:\\CONFIG.SYS]\nFILES=30\nDOS=HIGH\n"
        "[File=config.sys]\n"
        "[file=C:\\AUTOEXEC.BAT]\nPATH C:\\DOS\n"
        "[file=C:\\WIN\\SYSTEM.INI]\n"
        "[file=c:\\autoexec.bat]\nSET TEMP=C:\\TEMP\n";
    const std::string beta =
        "[file=C:\\CONFIG.SYS]\nFILES=30\n   BUFFERS=20  \n"
        "[File=config.sys]\nREM second\n"
        "[file=C:\\AUTOEXEC.BAT]\n"
        "[file=C:\\WIN\\SYSTEM.INI]\n"
        "[file=c:\\autoexec.bat]\nSET TEMP=C:\\TEMP\n";
    // One name for two configurations and a token; a token of two.
    const Files names = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tZ\tA\n\tE\tEcho\n\tE\tEcho Two\n"
                                             "[file=X]\n\tA\tx alpha\n\tZ\tx zed\n\tE\tx echo\n")}};
    // The second piece of the long line reads as an entry line of Zed.
    const std::string text = "REM " + Repeat(248, 'x') + " Z " + Repeat(100, 'y');
    const Files longLine = {
        {"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tZ\tZed\n[file=X]\n\tA\t" + text + "\n\tA\tnext\n")}};
    auto noConfiguration = [](const std::string &name) { return "Bootmix: no configuration named '" + name + "'\n"; };
    return {
        {.name = "List", .before = file, .args = {"list"}, .output = kList},
        {.name = "ListOfAFileWithoutMenu", .before = {{"bootmix.cfg", Dos("; nothing yet\n")}}, .args = {"list"}},

        {.name = "ShowEverySection", .before = file, .args = {"show", "Alpha"}, .output = alpha},
        {.name = "ShowByNameIgnoringCaseAndBlanks", .before = file, .args = {"show", " \tbeTA TWO "}, .output = beta},
        {.name = "ShowByTheWholeToken", .before = file, .args = {"show", "b"}, .output = beta},
        {.name = "ShowWithMoreIds",
         .before = file,
         .args = {"-In", "show", "b"},
         .output = harness::Replaced(beta, "BUFFERS=20  \n", "BUFFERS=20  \nDEVICE=C:\\NET\\NET.SYS\n")},
        {.name = "ShowWithTheIdsOfEveryMoreIdsOption",
         .before = file,
         .args = {"-Ig", "show", "b", "C:\\CONFIG.SYS", "-IM"},
         .output = "FILES=30\n   BUFFERS=20  \nDEVICE=C:\\DOS\\EMM386.EXE\n"},
        {.name = "ShowOfATwoIdToken",

         .before = file,
         .args = {"show", "gamma"},
         .output = "[file=C:\\CONFIG.SYS]\n   BUFFERS=20  \nDEVICE=C:\\DOS\\EMM386.EXE\n[File=config.sys]\n"
                   "[file=C:\\AUTOEXEC.BAT]\n[file=C:\\WIN\\SYSTEM.INI]\n[boot]\n[file=c:\\autoexec.bat]\n"},
        {.name = "ShowOfAFileWithoutSections",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n")}},
         .args = {"show", "Alpha"}},
        {.name = "NoConfigurationOfThatName",
         .before = file,
         .args = {"show", " Zeta "},
         .errors = noConfiguration("Zeta"),
         .exitCode = 1},
        {.name = "NoConfigurationOfThatNameWithASection",
         .before = file,
         .args = {"show", "Zeta", "NOTHING"},
         .errors = noConfiguration("Zeta"),
         .exitCode = 1},
        {.name = "APartOfATokenIsNoConfiguration",
         .before = file,
         .args = {"show", "M"},
         .errors = noConfiguration("M"),
         .exitCode = 1},
        {.name = "ANameBeforeAToken", .before = names, .args = {"show", "a", "X"}, .output = "x zed\n"},
        {.name = "ATokenWhereNoNameIsThat", .before = names, .args = {"show", "z", "X"}, .output = "x zed\n"},
        {.name = "ATokenOfTwoConfigurations",
         .before = names,
         .args = {"show", "E"},
         .errors = noConfiguration("E"),
         .exitCode = 1},
        {.name = "AnEmptyName", .before = names, .args = {"show", ""}, .errors = noConfiguration(""), .exitCode = 1},

        // With a section: the sections of that name ignoring case, else
        // those of its base name, in file order; lines only.
        {.name = "SectionByItsName",
         .before = file,
         .args = {"show", "Beta Two", "c:\\Config.Sys"},
         .output = "FILES=30\n   BUFFERS=20  \n"},
        {.name = "SectionByNameBeforeBaseName",
         .before = file,
         .args = {"show", "Beta Two", "CONFIG.SYS"},
         .output = "REM second\n"},
        {.name = "SectionsOfOneName",
         .before = file,
         .args = {"show", "Alpha", "C:\\AUTOEXEC.BAT"},
         .output = "PATH C:\\DOS\nSET TEMP=C:\\TEMP\n"},
        {.name = "SectionsByBaseName",
         .before = file,
         .args = {"show", "Alpha", "D:\\BOOT\\autoexec.bat"},
         .output = "PATH C:\\DOS\nSET TEMP=C:\\TEMP\n"},
        {.name = "SectionByBaseNameInAFolder",
         .before = file,
         .args = {"show", "gamma", "system.ini"},
         .output = "[boot]\n"},
        {.name = "SectionWithoutALineForTheConfiguration", .before = file, .args = {"show", "Alpha", "SYSTEM.INI"}},
        // A line longer than the reader's pieces is one line, whole; its
        // later pieces take part in nothing of their own.
        {.name = "LongLineIsOneLine", .before = longLine, .args = {"show", "Alpha", "X"}, .output = text + "\nnext\n"},
        {.name = "LaterPiecesOfALongLineAreNoLines",
         .before = longLine,
         .args = {"show", "Zed"},
         .output = "[file=X]\n"},
        {.name = "NoSection",
         .before = file,
         .args = {"show", "Alpha", "WIN.INI"},
         .errors = "Bootmix: no section 'WIN.INI'\n",
         .exitCode = 1},
        {.name = "NoSectionOfAFolderName",
         .before = file,
         .args = {"show", "Alpha", "C:\\WIN"},
         .errors = "Bootmix: no section 'C:\\WIN'\n",
         .exitCode = 1},
    };
}
INSTANTIATE_TEST_SUITE_P(ListAndShow, BootmixRun, testing::ValuesIn(ListAndShowCases()), CaseName);

// check: every finding at its line, sorted by line (those of one line in
// the order they are found), on standard output; exit 1. The menu comes
// last, so that the findings of the menu, found first, are sorted behind
// those of the sections.
const std::string kFindings = Dos(
    "stray line\n"                         // 1
    "[file=C:\\CONFIG.SYS]\n"              // 2
    "\tA|X|Y|X\tFILES=30\n"                // 3  X and Y are no configuration's
    "\tA&-Q\tBUFFERS=20\n"                 // 4  Q only under '-': what a deletion leaves
    "\t-(Q|R)&A\tDOS=HIGH\n"               // 5
    "\tA&-A\tNEVER\n"                      // 6
    "\tA&M\tLASTDRIVE=Z\n"                 // 7  M: an option, given with -I
    "\tA|(\tBAD\n"                         // 8
    "\t((((((((((((A))))))))))))\tDEEP\n"  // 9
    "\tLONELY\n"                           // 10
    "[file=CONFIG.SYS]\n"                  // 11 the file of line 2
    "\tB\tx\n"                             // 12
    "[file=..\\x]\n"                       // 13
    "\tB\ty\n"                             // 14
    "[file=c:\\config.sys]\n"              // 15 the name of line 2 in another case
    "\tB\tz\n"                             // 16
    "[menu]\n"                             // 17
    "\tA\tAlpha\n"                         // 18
    "\tB\tBeta\n"                          // 19
    "\tAC\tGamma\n"                        // 20
    "\tD\talpha\n"                         // 21
    "\tE-\tBad token\n");                  // 22

std::string Findings(const std::string &file, bool withM) {
    std::string findings = file + ":1: Unrecognized or out of context entry.\n" + file +
                           ":3: 'X' names no configuration\n" + file + ":3: 'Y' names no configuration\n" + file +
                           ":6: this line takes part in no configuration\n";
    if (!withM)
        findings += file + ":7: 'M' names no configuration\n" + file + ":7: this line takes part in no configuration\n";
    return findings + file + ":8: Bad expression: A|(\n" + file +
           ":9: Expression too large: ((((((((((((A))))))))))))\n" + file + ":10: Malformed Config Line\n" + file +
           ":11: sections 'C:\\CONFIG.SYS' and 'CONFIG.SYS' are written to the same file\n" + file +
           ":13: section name '..\\x' points outside the directory\n" + file +
           ":15: 'CONFIG.SYS' and 'c:\\config.sys' are one DOS file\n" + file +
           ":20: configurations 'Alpha' and 'Gamma' share the ID 'A'\n" + file +
           ":21: configurations 'Alpha' and 'alpha' have the same name\n" + file +
           ":21: configuration 'alpha' takes part in no line\n" + file + ":22: Illegal flag character: '-'\n" + file +
           ":22: configuration 'Bad token' takes part in no line\n";
}

// A file without mistakes: IDs only under '-', an option ID given with
// -I, one section name in two cases, a scroll line and comments.
const std::string kClean = Dos(
    "; office machines\n"
    "[menu]\n"
    "\tA\tAlpha\n"
    "\tB\tBeta\n"
    "[file=C:\\CONFIG.SYS]\n"
    "\tA|B\tFILES=30\n"
    "\t-Q\tBUFFERS=20\n"
    "\tA&-(Q|R)\tDOS=HIGH\n"
    "\tB&N\tDEVICE=C:\\NET\\NET.SYS\n"
    "[SCROLL=2]\n"
    "; the start\n"
    "[file=C:\\AUTOEXEC.BAT]\n"
    "\tA\tPATH C:\\DOS\n"
    "[file=c:\\autoexec.bat]\n"
    "\tB\tPATH C:\\DOS;C:\\NET\n");

// The slips of a new user's file: section names a letter or two off the
// boot files' (an equal one, FDCONFIG.SYS, is none), a configuration in
// neither CONFIG.SYS nor AUTOEXEC.BAT while the others are, IDs typed
// with a blank for the '|' so that they begin the text, a line saved with
// a byte-order mark and one with a lone CR.
const std::string kSlips = Dos(
    "[menu]\n"                             // 1
    "\tD\tDOS\n"                           // 2
    "\tW\tWindows\n"                       // 3
    "\tN\tNetwork\n"                       // 4
    "[file=C:\\CONFIG.SYS]\n"              // 5
    "\tD\tW\tDEVICE=C:\\DOS\\HIMEM.SYS\n"  // 6
    "\tD|W\tFILES=30\n"                    // 7
    "\tW\t(d|n\tBUFFERS=20\n"              // 8
    "\tD\tDOS\tDOS=HIGH\n"                 // 9  O and S are no IDs
    "[file=C:\\CONFIG.SY]\n"               // 10
    "\tN\tDEVICE=C:\\NET\\NET.SYS\n"       // 11
    "[file=autoexe.bat]\n"                 // 12
    "\tN\tNET START\n"                     // 13
    "[file=C:\\AUTOEXEC.BAT]\n"            // 14
    "\tD|W\t\xEF\xBB\xBF@ECHO OFF\n"       // 15
    "\tD\tECHO a\rb\n"                     // 16
    "\tW\tWIN\n"                           // 17
    "[file=FDCONFIG.SYS]\n"                // 18
    "\tN\tFILES=20\n");                    // 19

// Real start-up files that Enmix imports make a file without findings.
TEST(BootmixCheck, CorpusImportedByEnmixIsClean) {
    harness::ScratchDir dir;
    const std::string corpus = CORPUS_DIR;
    for (const char *pair : {"svardos", "msdos622-menu"}) {
        harness::Outcome added = harness::RunIn(dir, ENMIX,
                                                {"-Q", pair, "CONFIG.SYS=" + corpus + "/" + pair + "-config.sys",
                                                 "AUTOEXEC.BAT=" + corpus + "/" + pair + "-autoexec.bat"},
                                                "", {});
        ASSERT_EQ(added.exitCode, 0) << added.errors;
    }
    harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"check"}, "", {});
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitCode, 0);
}

std::vector<Case> CheckCases() {
    return {
        {.name = "EveryFinding",
         .before = {{"bootmix.cfg", kFindings}},
         .args = {"check"},
         .output = Findings("bootmix.cfg", false),
         .exitCode = 1},
        {.name = "MoreIdsAreKnownAndTrue",
         .before = {{"bootmix.cfg", kFindings}},
         .args = {"check", "-Im"},
         .output = Findings("bootmix.cfg", true),
         .exitCode = 1},
        {.name = "FindingsNameTheFileAsGiven",
         .before = {{"f.cfg", kFindings}},
         .args = {"-C{dir}/f.cfg", "check"},
         .output = Findings("{dir}/f.cfg", false),
         .exitCode = 1},
        {.name = "CleanFile", .before = {{"bootmix.cfg", kClean}}, .args = {"-IN", "check"}},
        {.name = "CleanFileWithoutItsOption",
         .before = {{"bootmix.cfg", kClean}},
         .args = {"check"},
         .output = "bootmix.cfg:9: 'N' names no configuration\n"
                   "bootmix.cfg:9: this line takes part in no configuration\n",
         .exitCode = 1},
        {.name = "ConfigurationWithoutLines",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tA\tx\n")}},
         .args = {"check"},
         .output = "bootmix.cfg:3: configuration 'Beta' takes part in no line\n",
         .exitCode = 1},
        {.name = "Slips",
         .before = {{"bootmix.cfg", kSlips}},
         .args = {"check"},
         .output = "bootmix.cfg:4: configuration 'Network' has no line in [CONFIG.SYS]\n"
                   "bootmix.cfg:4: configuration 'Network' has no line in [AUTOEXEC.BAT]\n"
                   "bootmix.cfg:6: the text begins with 'W' and a TAB: is a '|' missing?\n"
                   "bootmix.cfg:8: the text begins with '(d|n' and a TAB: is a '|' missing?\n"
                   "bootmix.cfg:10: section 'C:\\CONFIG.SY' looks like 'CONFIG.SYS'\n"
                   "bootmix.cfg:12: section 'autoexe.bat' looks like 'AUTOEXEC.BAT'\n"
                   "bootmix.cfg:15: line holds a UTF-8 byte-order mark\n"
                   "bootmix.cfg:16: line holds a carriage return without a line feed\n",
         .exitCode = 1},
        {.name = "IdSharedWithSeveral",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tAB\tOne\n\tB\tTwo\n\tBA\tThree\n[file=X]\n\tA|B\tx\n")}},
         .args = {"check"},
         .output = "bootmix.cfg:3: configurations 'One' and 'Two' share the ID 'B'\n"
                   "bootmix.cfg:4: configurations 'One' and 'Three' share the ID 'B'\n"
                   "bootmix.cfg:4: configurations 'One' and 'Three' share the ID 'A'\n",
         .exitCode = 1},
        // A name DOS cannot hold has that one finding; one that is not 8.3
        // has its own besides the one of its file. Sections of one file
        // under other names have one finding: that they are one DOS file
        // when the case differs, else that they are written to the same
        // file. One name in two cases is one section.
        {.name = "DosNames",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n"
                                        "[file=C:\\DOS\\CON.SYS]\n\tA\tx\n"             // 3
                                        "[file=dos\\con.sys]\n\tA\tx\n"                 // 5
                                        "[file=C:\\CONFIG.SYS.]\n\tA\tx\n"              // 7
                                        "[file=C:\\WINDOWS\\SYSTEM.INI]\n\tA\tx\n"      // 9
                                        "[file=C:\\Windows\\System.ini]\n\tA\tx\n"      // 11
                                        "[file=c:\\windows\\system.ini]\n\tA\tx\n"      // 13
                                        "[file=\\WINDOWS\\SYSTEM.INI]\n\tA\tx\n"        // 15
                                        "[file=C:\\Programs\\LongName.Text]\n\tA\tx\n"  // 17
                                        "[file=PROGRAMS\\LONGNAME.TEXT]\n\tA\tx\n"      // 19
                                        "[file=C:\\WINDOWS\\WIN.INI]\n\tA\tx\n")}},     // 21
         .args = {"check"},
         .output = "bootmix.cfg:3: section name 'C:\\DOS\\CON.SYS' is not a DOS file name\n"
                   "bootmix.cfg:5: section name 'dos\\con.sys' is not a DOS file name\n"
                   "bootmix.cfg:7: section name 'C:\\CONFIG.SYS.' is not a DOS file name\n"
                   "bootmix.cfg:15: sections 'C:\\WINDOWS\\SYSTEM.INI' and '\\WINDOWS\\SYSTEM.INI' are written to the "
                   "same file\n"
                   "bootmix.cfg:17: 'LongName.Text' is not an 8.3 name\n"
                   "bootmix.cfg:19: 'LONGNAME.TEXT' is not an 8.3 name\n"
                   "bootmix.cfg:19: 'C:\\Programs\\LongName.Text' and 'PROGRAMS\\LONGNAME.TEXT' are one DOS file\n",
         .exitCode = 1},
    };
}
INSTANTIATE_TEST_SUITE_P(Check, BootmixRun, testing::ValuesIn(CheckCases()), CaseName);

// Control characters in names, lines and paths: on a terminal each one but
// TAB is shown as ^X (^[ for ESC, ^? for DEL), so that the file sends the
// terminal no escape sequence; through a pipe every byte goes as it is.
// Bytes from 128 on are no control characters. Line 8 draws a reader
// warning on standard error, in every verb.
const std::string kControls = Dos(
    "[menu]\n"
    "\tA\tAl\x1b[31mpha\n"
    "\tB\tBe\x01ta\x7f\n"
    "\tC\tal\x1b[31mPHA\n"
    "[file=C:\\CON\x1b]0;owned\x07.SYS]\n"  // sets the title of an xterm
    "\tA\tDEVICE=\x1b[2J\tC:\\\xe9.SYS\n"   // clears the screen
    "\tA|B\tREM a\rb\n"
    "\tA|X\x1b\tBAD\n");

// A run on the file, and what it prints on a terminal and through pipes.
struct ControlsRun {
    std::vector<std::string> args;
    std::string shown;           // standard error and then standard output, on a terminal
    std::string output, errors;  // through pipes
    int exitCode;
};

std::vector<ControlsRun> ControlsRuns() {
    const std::string warning = "Bootmix: bootmix.cfg:8: Bad expression: A|X\x1b\n";
    const std::string warningShown = "Bootmix: bootmix.cfg:8: Bad expression: A|X^[\n";
    const std::string longName = Repeat(5000, 'x') + "\x1b";  // longer than a message's buffer
    return {
        {{"list"},
         warningShown + "A\tAl^[[31mpha\nB\tBe^Ata^?\nC\tal^[[31mPHA\n",
         "A\tAl\x1b[31mpha\nB\tBe\x01ta\x7f\nC\tal\x1b[31mPHA\n",
         warning,
         0},
        {{"show", "Al\x1b[31mpha"},
         warningShown + "[file=C:\\CON^[]0;owned^G.SYS]\nDEVICE=^[[2J\tC:\\\xe9.SYS\nREM a^Mb\n",
         "[file=C:\\CON\x1b]0;owned\x07.SYS]\nDEVICE=\x1b[2J\tC:\\\xe9.SYS\nREM a\rb\n",
         warning,
         0},
        {{"show", "b", "con\x1b]0;OWNED\x07.sys"}, warningShown + "REM a^Mb\n", "REM a\rb\n", warning, 0},
        {{"check"},
         "bootmix.cfg:4: configurations 'Al^[[31mpha' and 'al^[[31mPHA' have the same name\n"
         "bootmix.cfg:4: configuration 'al^[[31mPHA' takes part in no line\n"
         "bootmix.cfg:5: section name 'C:\\CON^[]0;owned^G.SYS' is not a DOS file name\n"
         "bootmix.cfg:7: line holds a carriage return without a line feed\n"
         "bootmix.cfg:8: Bad expression: A|X^[\n",
         "bootmix.cfg:4: configurations 'Al\x1b[31mpha' and 'al\x1b[31mPHA' have the same name\n"
         "bootmix.cfg:4: configuration 'al\x1b[31mPHA' takes part in no line\n"
         "bootmix.cfg:5: section name 'C:\\CON\x1b]0;owned\x07.SYS' is not a DOS file name\n"
         "bootmix.cfg:7: line holds a carriage return without a line feed\n"
         "bootmix.cfg:8: Bad expression: A|X\x1b\n",
         "",
         1},
        {{"-v", "write", "B", "out"},
         warningShown + "Bootmix: section name 'C:\\CON^[]0;owned^G.SYS' is not a DOS file name\n",
         "",
         warning + "Bootmix: section name 'C:\\CON\x1b]0;owned\x07.SYS' is not a DOS file name\n",
         1},
        {{"show", "Be\x01ta\x7f", "\x1b[2J"},
         warningShown + "Bootmix: no section '^[[2J'\n",
         "",
         warning + "Bootmix: no section '\x1b[2J'\n",
         1},
        {{"show", longName},
         warningShown + "Bootmix: no configuration named '" + Repeat(5000, 'x') + "^['\n",
         "",
         warning + "Bootmix: no configuration named '" + longName + "'\n",
         1},
        {{"-C\x1b[1m.cfg", "list"},
         "Bootmix: can't open '^[[1m.cfg': No such file or directory\n",
         "",
         "Bootmix: can't open '\x1b[1m.cfg': No such file or directory\n",
         1},
    };
}

TEST(BootmixControls, ShownAsCaretsOnATerminalAndPassedThroughPipes) {
    for (const ControlsRun &run : ControlsRuns()) {
        SCOPED_TRACE(run.args.back().substr(0, 20));
        for (bool onTerminal : {true, false}) {
            harness::ScratchDir dir;
            harness::WriteBytes(dir / "bootmix.cfg", kControls);
            ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
            if (onTerminal) {
                std::vector<std::string> argv = {BOOTMIX};
                argv.insert(argv.end(), run.args.begin(), run.args.end());
                harness::Terminal terminal(argv, dir.path);
                // The terminal shows every line feed as CR LF.
                EXPECT_EQ(terminal.ReadRest(), Dos(run.shown));
                int status = terminal.Wait();
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == run.exitCode);
            } else {
                harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, run.args, "", {});
                EXPECT_EQ(outcome.output, run.output);
                EXPECT_EQ(outcome.errors, run.errors);
                EXPECT_EQ(outcome.exitCode, run.exitCode);
            }
        }
    }
}

// Each stream is asked for itself: standard output into a file while
// standard error is the terminal, and the other way round.
TEST(BootmixControls, EachStreamShowsWhatItIs) {
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", kControls);
    const std::string show = "exec \"$0\" show A CON\x1b]0\\;OWNED\x07.SYS";
    {
        harness::Terminal terminal({"/bin/sh", "-c", show + " >output", BOOTMIX}, dir.path);
        EXPECT_EQ(terminal.ReadRest(), Dos("Bootmix: bootmix.cfg:8: Bad expression: A|X^[\n"));
        EXPECT_EQ(harness::ReadBytes(dir / "output"), "DEVICE=\x1b[2J\tC:\\\xe9.SYS\nREM a\rb\n");
    }
    {
        harness::Terminal terminal({"/bin/sh", "-c", show + " 2>errors", BOOTMIX}, dir.path);
        EXPECT_EQ(terminal.ReadRest(), Dos("DEVICE=^[[2J\tC:\\\xe9.SYS\nREM a^Mb\n"));
        EXPECT_EQ(harness::ReadBytes(dir / "errors"), "Bootmix: bootmix.cfg:8: Bad expression: A|X\x1b\n");
    }
}

// Today's check, the reference that check must agree with on random files:
// each menu record compared with every earlier one, each line evaluated
// for every configuration, each section's name judged and the section
// compared with every earlier one, and the findings sorted by line, those
// of one line in the order found.
class ReferenceCheck {
public:
    // The findings of the file, as check prints them for the label.
    static std::string Findings(const std::string &path, const std::string &label, const std::string &moreIds) {
        ReferenceCheck check(moreIds);
        ReaderReport report = {Warning, &check};
        HeldFile held;
        Failure failure;
        EXPECT_TRUE(OpenHeldFile(path.c_str(), &held, &failure));
        EXPECT_EQ(ReadConfigFile(&held, &report, &failure), 0);
        check.CheckDocument();
        ReleaseDocument();
        std::stable_sort(check.found_.begin(), check.found_.end(),
                         [](const Found &left, const Found &right) { return left.line < right.line; });
        std::string printed;
        for (const Found &found : check.found_)
            printed += label + ":" + std::to_string(found.line) + ": " + found.text + "\n";
        return printed;
    }

private:
    struct Found {
        std::int32_t line;
        std::string text;
    };

    explicit ReferenceCheck(const std::string &moreIds) : moreIds_(moreIds) {}

    static void Warning(void *check, std::int32_t line, const char *text) {
        static_cast<ReferenceCheck *>(check)->found_.push_back({line, std::string(text, std::strcspn(text, "\n"))});
    }
    void Find(std::int32_t line, const FormattedText &message) { found_.push_back({line, message.text}); }

    void CheckDocument() {
        CheckLineBytes();
        for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) menu_.push_back(record);
        for (std::size_t i = 0; i < menu_.size(); ++i) CheckMenuRecord(i);
        for (auto &used : used_) used.assign(menu_.size(), false);
        std::vector<const FileType *> sections;
        for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
            bool onDrive = CheckSectionPath(section, sections);
            sections.push_back(section);
            int file = !onDrive                                      ? 0
                       : SameBaseName(section->name, "CONFIG.SYS")   ? 1
                       : SameBaseName(section->name, "AUTOEXEC.BAT") ? 2
                                                                     : 0;
            for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) CheckSectionLine(entry, file);
        }
        const char *files[] = {"", "CONFIG.SYS", "AUTOEXEC.BAT"};
        for (std::size_t i = 0; i < menu_.size(); ++i) {
            if (!used_[0][i]) {
                Find(menu_[i]->lineNumber, Formatted(ConfigurationInNoLine, menu_[i]->name.get()));
                continue;
            }
            for (int file = 1; file < 3; ++file)
                if (!used_[file][i] && std::count(used_[file].begin(), used_[file].end(), true) > 0)
                    Find(menu_[i]->lineNumber, Formatted(NoLineInFile, menu_[i]->name.get(), files[file]));
        }
    }

    // A byte-order mark anywhere in a line, and a CR that the reader left:
    // it folds CR LF into LF, but not across the end of a piece.
    void CheckLineBytes() {
        std::vector<std::string> lines;
        for (const Node *line : ListRecords<Node>(Document.LineList)) lines.push_back(line->name.get());
        for (std::size_t n = 0; n < lines.size(); ++n) {
            if (lines[n].find("\xEF\xBB\xBF") != std::string::npos) Find(n + 1, Formatted(ByteOrderMark));
            std::string text = lines[n] + (n + 1 < lines.size() ? lines[n + 1].substr(0, 1) : "");
            for (std::size_t at = 0; at < lines[n].size(); ++at)
                if (text[at] == '\r' && !(at + 1 == lines[n].size() && text[at + 1] == '\n')) {
                    Find(n + 1, Formatted(LoneCarriageReturn));
                    break;
                }
        }
    }

    // The edit distance of the texts, case ignored.
    static std::size_t Distance(const std::string &left, const std::string &right) {
        std::vector<std::vector<std::size_t>> d(left.size() + 1, std::vector<std::size_t>(right.size() + 1));
        for (std::size_t i = 0; i <= left.size(); ++i) d[i][0] = i;
        for (std::size_t j = 0; j <= right.size(); ++j) d[0][j] = j;
        for (std::size_t i = 1; i <= left.size(); ++i)
            for (std::size_t j = 1; j <= right.size(); ++j)
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                    d[i - 1][j - 1] + (std::toupper(static_cast<unsigned char>(left[i - 1])) ==
                                                               std::toupper(static_cast<unsigned char>(right[j - 1]))
                                                           ? 0
                                                           : 1)});
        return d[left.size()][right.size()];
    }

    void CheckMenuRecord(std::size_t i) {
        const ConfigType *record = menu_[i];
        for (const char *id = record->token; *id != '\0'; ++id) {
            if (std::strchr(record->token, *id) != id) continue;
            for (std::size_t j = 0; j < i; ++j) {
                if (std::strchr(menu_[j]->token, *id) == nullptr) continue;
                Find(record->lineNumber, Formatted(SharedId, menu_[j]->name.get(), record->name.get(), *id));
                break;
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (stricmp(menu_[j]->name, record->name) != 0) continue;
            Find(record->lineNumber, Formatted(SameName, menu_[j]->name.get(), record->name.get()));
            break;
        }
    }

    bool IsKnownId(char id) const {
        if (moreIds_.find(id) != std::string::npos) return true;
        return std::any_of(menu_.begin(), menu_.end(),
                           [id](const ConfigType *record) { return std::strchr(record->token, id) != nullptr; });
    }

    // The IDs of a well-formed expression under no '-', each once.
    static std::string IdsNamedPlainly(const char *expression) {
        std::vector<bool> negated(1, false);
        bool pending = false;
        std::string ids;
        for (const char *c = expression; *c != '\0'; ++c) {
            switch (*c) {
            case '-': pending = true; break;
            case '(':
                negated.push_back(negated.back() || pending);
                pending = false;
                break;
            case ')': negated.pop_back(); break;
            case '|':
            case '&': break;
            default:
                if (!negated.back() && !pending && ids.find(*c) == std::string::npos) ids += *c;
                pending = false;
            }
        }
        return ids;
    }

    void CheckSectionLine(const ConfigType *entry, int file) {
        if (entry->continued || FlagExpressionStatus(entry->token) != FlagExpressionOk) return;
        for (char id : IdsNamedPlainly(entry->token))
            if (!IsKnownId(id)) Find(entry->lineNumber, Formatted(UnknownId, id));
        bool anywhere = false;
        for (std::size_t i = 0; i < menu_.size(); ++i)
            if (FlagExpressionHolds(entry->token, menu_[i]->token, moreIds_.c_str()))
                used_[0][i] = used_[file][i] = anywhere = true;
        if (!anywhere) Find(entry->lineNumber, Formatted(LineForNone));
        std::string text(EntryContent(entry));
        std::size_t run = 0;
        while (run < text.size() &&
               (std::strchr("|&-()", text[run]) != nullptr ||
                (IsLetterOrDigit(static_cast<unsigned char>(text[run])) &&
                 IsKnownId(static_cast<char>(std::toupper(static_cast<unsigned char>(text[run])))))))
            ++run;
        if (run > 0 && run < text.size() && text[run] == '\t')
            Find(entry->lineNumber, Formatted(IdsBeforeTab, static_cast<int>(run), text.c_str()));
    }

    bool CheckSectionPath(const FileType *section, const std::vector<const FileType *> &earlier) {
        char path[DrivePathSize], earlierPath[DrivePathSize];
        if (!DrivePath(section->name, path, sizeof path)) {
            Find(section->lineNumber, Formatted(PointsOutside, section->name.get()));
            return false;
        }
        DosNameVerdict verdict = JudgeDosName(section->name);
        if (DriveRefuses(verdict.fault)) {
            Find(section->lineNumber, Formatted(NotDosName, section->name.get()));
            return false;
        }
        if (verdict.fault == DosNameNotShort)
            Find(section->lineNumber,
                 Formatted(NotShortName, static_cast<int>(verdict.component.size()), verdict.component.data()));
        const std::string base = BaseName(section->name);
        std::size_t least = 3;
        const char *nearest = nullptr;
        for (const char *boot : {"CONFIG.SYS", "AUTOEXEC.BAT", "FDCONFIG.SYS", "FDAUTO.BAT"}) {
            std::size_t distance = Distance(base, boot);
            if (distance == 0) least = 0;
            if (distance < least) {
                least = distance;
                nearest = boot;
            }
        }
        if (least > 0 && nearest != nullptr)
            Find(section->lineNumber, Formatted(LooksLike, section->name.get(), nearest));
        for (const FileType *other : earlier) {
            if (stricmp(other->name, section->name) == 0 || !DrivePath(other->name, earlierPath, sizeof earlierPath) ||
                stricmp(earlierPath, path) != 0)
                continue;
            bool caseDiffers = std::strcmp(earlierPath, path) != 0;
            Find(section->lineNumber,
                 Formatted(caseDiffers ? OneDosFile : SameFile, other->name.get(), section->name.get()));
            break;
        }
        return true;
    }

    std::string moreIds_;
    std::vector<const ConfigType *> menu_;
    std::vector<bool> used_[3];  // for each configuration: in a line of any file, of a CONFIG.SYS, of an AUTOEXEC.BAT
    std::vector<Found> found_;
};

// Makes configuration files at random for check, from its seed: menus of
// tokens that share IDs (with characters that are no ID, twice the same
// one, or none at all) and names that differ in case alone; sections of
// names that differ but give one path, point outside, or that DOS cannot
// hold or holds only as long names, or near the names of the boot files;
// lines with a byte-order mark or a lone CR, texts that begin with an ID
// and a TAB; expressions of every operator, bad
// ones, too deep ones, ones over more IDs than a truth table covers, IDs
// no configuration has; malformed, stray and continued lines; and the -I
// IDs to check it with.
class RandomCheckFile {
public:
    explicit RandomCheckFile(unsigned seed) : random_(seed) {
        const std::string every = "ABCDEFGHIJKL0123";
        std::string shuffled = every;
        std::shuffle(shuffled.begin(), shuffled.end(), random_);
        ids_ = shuffled.substr(0, 2 + Below(every.size() - 1));
        for (char id : ids_)
            if (Chance(15)) moreIds_ += id;
    }

    std::string Make() {
        std::string file;
        if (Chance(20)) file += "stray line\n";
        std::size_t sections = Below(8);
        bool menuFirst = Chance(70);
        if (menuFirst) file += Menu();
        for (std::size_t i = 0; i < sections; ++i) file += Section();
        if (!menuFirst || Chance(20)) file += Menu();
        return Dos(file);
    }
    const std::string &MoreIds() const { return moreIds_; }

private:
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }
    template <typename T>
    const T &Pick(const std::vector<T> &items) {
        return items[Below(items.size())];
    }
    char Id() { return Chance(5) ? 'Z' : ids_[Below(ids_.size())]; }  // Z is no configuration's

    std::string Token() {
        std::string token;
        for (std::size_t n = Below(3); n-- > 0;) token += Chance(70) ? Id() : Pick<char>({'-', '#', '_', '\xE9', 'z'});
        if (token.empty() || Chance(30)) token += static_cast<char>(std::tolower(ids_[Below(ids_.size())]));
        return token;
    }

    std::string Menu() {
        std::string menu = Pick<std::string>({"[menu]\n", "[MENU]\n", "  [Menu]  \n"});
        static const std::vector<std::string> names = {"Alpha", "alpha", "ALPHA", "Beta", "Beta Two", "beta two",
                                                       "Gamma", "x",     "X",     "-h",   "Delta"};
        for (std::size_t n = Below(2 + ids_.size()); n-- > 0;) {
            if (Chance(10))
                menu += Pick<std::string>({"\tLONELY\n", "; a comment\n", "\n", "[SCROLL=3]\n"});
            else
                menu += "\t" + Token() + "\t" + Pick(names) + "\n";
        }
        return menu;
    }

    std::string Operand(int depth) {
        if (depth < 3 && Chance(20)) return "(" + Expression(depth + 1) + ")";
        return std::string(Chance(25) ? "-" : "") + Id();
    }

    // Sometimes over more IDs than a truth table covers.
    std::string Expression(int depth = 0) {
        std::string expression = Operand(depth);
        std::size_t more = depth == 0 && Chance(20) ? 8 + Below(12) : Below(3);
        while (more-- > 0) expression += Pick<std::string>({"|", "&", "", "&-"}) + Operand(depth);
        return expression;
    }

    std::string Entry() {
        if (Chance(4)) return Pick<std::string>({"A|(", "&A", "A-", "()", "A||B", "A(B", "A)"});
        if (Chance(2)) return std::string(11, '(') + Id() + std::string(11, ')');
        return Expression();
    }

    std::string Section() {
        static const std::vector<std::string> names = {"C:\\CONFIG.SYS",
                                                       "config.sys",
                                                       "c:\\config.sys",
                                                       "\\CONFIG.SYS",
                                                       "C:CONFIG.SYS",
                                                       "C:/Config.Sys",
                                                       "C:\\.\\CONFIG.SYS",
                                                       "..\\x",
                                                       "",
                                                       ".",
                                                       "C:\\",
                                                       "AUTOEXEC.BAT",
                                                       "c:\\autoexec.bat",
                                                       "C:\\WIN\\SYSTEM.INI",
                                                       "win\\system.ini",
                                                       "C:\\WIN//SYSTEM.INI",
                                                       "D:\\WIN\\..\\X",
                                                       "C:\\WINDOWS\\SYSTEM.INI",
                                                       "c:\\windows\\system.ini",
                                                       "C:\\WIN\\CON.INI",
                                                       "win\\con.ini",
                                                       "C:\\CONFIG.SYS.",
                                                       "C:\\CONFIG.SY",
                                                       "fdauto.bat",
                                                       "AUTOEXEC.BA",
                                                       "C:\\CONFIG.SYS\x01"};
        std::string section = "[file=" + Pick(names) + "]\n";
        for (std::size_t n = Below(10); n-- > 0;) {
            if (Chance(8))
                section += Pick<std::string>({"\tLONELY\n", "; a comment\n", "\n", "[SCROLL=2]\n"});
            else if (Chance(3))
                // An ID or an operator typed for a '|', which begins the text.
                section += "\t" + Entry() + "\t" + Pick<std::string>({"", "-", "(", "z|"}) + Id() + "\tLINE\n";
            else if (Chance(2))
                section += Pick<std::string>({"\tA\t\xEF\xBB\xBFLINE\n", "\tA\tLI\rNE\r\r\n", "\xEF\xBB\xBF; \r\n"});
            else if (Chance(3))
                // A later piece of a line that looks like an entry.
                section += "\t" + std::string(1, Id()) + "\t" + std::string(252, 'x') + "\t" + Entry() + "\ty\n";
            else
                section += "\t" + Entry() + "\tLINE\n";
        }
        return section;
    }

    std::mt19937 random_;
    std::string ids_;      // the IDs of the file's tokens
    std::string moreIds_;  // those of -I
};

// check finds on random files exactly what the reference finds; seeds in
// blocks, so that the blocks run side by side.
struct BootmixCheckRandom : testing::TestWithParam<unsigned> {};

constexpr unsigned kCheckFilesPerBlock = 50;

TEST_P(BootmixCheckRandom, FindsWhatTheReferenceFinds) {
    harness::ScratchDir dir(true);
    for (unsigned seed = GetParam() * kCheckFilesPerBlock; seed < (GetParam() + 1) * kCheckFilesPerBlock; ++seed) {
        RandomCheckFile maker(seed);
        const std::string cfg = maker.Make();
        harness::WriteBytes(dir / "bootmix.cfg", cfg);
        std::vector<std::string> args = {"check"};
        if (!maker.MoreIds().empty()) args.push_back("-I" + maker.MoreIds());
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, args, "", {});
        const std::string expected = ReferenceCheck::Findings(dir / "bootmix.cfg", "bootmix.cfg", maker.MoreIds());
        EXPECT_EQ(outcome.output, expected);
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(outcome.exitCode, expected.empty() ? 0 : 1);
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed << ", -I" << maker.MoreIds() << ", file:\n" << cfg;
            return;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Seeds, BootmixCheckRandom, testing::Range(0u, 16u));

// The benchmark's file of 40,000 configurations and 40,000 malformed
// lines (bench_gencfg menu), which today's check takes half a minute over:
// the findings of every kind counted, and some as they stand, those of
// one line in the order found.
TEST(BootmixCheck, ManyConfigurations) {
    harness::ScratchDir dir;
    ASSERT_EQ(harness::Run({BENCH_GENCFG, "menu", "40000", dir / "bootmix.cfg"}).exitCode, 0);
    harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"check"}, "", {});
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitCode, 1);
    std::map<std::string, int> kinds;  // each message, its quoted names and IDs as ''
    std::vector<std::string> findings;
    for (std::size_t start = 0, end; (end = outcome.output.find('\n', start)) != std::string::npos; start = end + 1) {
        findings.push_back(outcome.output.substr(start, end - start));
        std::string kind = findings.back().substr(findings.back().find(": ") + 2);
        for (std::size_t quote = 0; (quote = kind.find('\'', quote)) != std::string::npos; quote += 2)
            kind.erase(quote + 1, kind.find('\'', quote + 1) - quote - 1);
        ++kinds[kind];
    }
    const std::map<std::string, int> expected = {
        {"Malformed Config Line", 40000},
        {"configurations '' and '' share the ID ''", 44755},
        {"configurations '' and '' have the same name", 400},
        {"'' and '' are one DOS file", 80},
        {"'' is not an 8.3 name", 4000},
        {"'' names no configuration", 1142},
        {"this line takes part in no configuration", 1771},
        {"configuration '' takes part in no line", 40},
    };
    EXPECT_EQ(kinds, expected);
    ASSERT_EQ(findings.size(), 92188u);
    const std::string some[] = {
        "bootmix.cfg:10: configurations 'Configuration 00000' and 'Configuration 00007' share the ID 'A'",
        "bootmix.cfg:102: configurations 'Configuration 00049' and 'configuration 00049' have the same name",
        "bootmix.cfg:1002: configuration 'configuration 00949' takes part in no line",
        "bootmix.cfg:40053: '8' names no configuration",
        "bootmix.cfg:40053: this line takes part in no configuration",
        "bootmix.cfg:40640: 'Part00024.bat' is not an 8.3 name",
        "bootmix.cfg:40640: 'C:\\BOOT\\PART00024.BAT' and 'C:/Boot/Part00024.bat' are one DOS file",
        "bootmix.cfg:92000: Malformed Config Line",
    };
    std::size_t place = 0;
    for (const std::string &finding : some) {
        auto found = std::find(findings.begin() + place, findings.end(), finding);
        EXPECT_NE(found, findings.end()) << finding;
        place = found - findings.begin();
    }
    EXPECT_EQ(findings.front(), some[0]);
    EXPECT_EQ(findings.back(), some[7]);
}

// Makes a file immutable for as long as the object lives, where the tests
// may do so (as root, on a file system that has the flag).
struct Immutable {
    std::string path;
    bool made;
    explicit Immutable(const std::string &file)
        : path(file), made(geteuid() == 0 && harness::SetImmutable(file, true)) {}
    ~Immutable() {
        if (made) harness::SetImmutable(path, false);
    }
};

// A file that may not be written reads as any other: Bootmix only reads.
TEST(BootmixFile, ReadOnlyFileReadsFine) {
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", kFile);
    ASSERT_EQ(chmod((dir / "bootmix.cfg").c_str(), 0444), 0);
    Immutable immutable(dir / "bootmix.cfg");
    struct Run {
        std::vector<std::string> args;
        std::string output;
    };
    const Run runs[] = {
        {{"list"}, kList},
        {{"show", "Alpha", "C:\\AUTOEXEC.BAT"}, "PATH C:\\DOS\nSET TEMP=C:\\TEMP\n"},
        {{"check", "-IN"},
         "bootmix.cfg:5: configuration 'Gamma' has no line in [AUTOEXEC.BAT]\n"
         "bootmix.cfg:6: configuration '-h' has no line in [AUTOEXEC.BAT]\n"
         "bootmix.cfg:13: 'C:\\CONFIG.SYS' and 'config.sys' are one DOS file\n"},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.args[0]);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, run.args, "", {});
        EXPECT_EQ(outcome.output, run.output);
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(outcome.exitCode, run.args[0] == "check" ? 1 : 0);
    }
    EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"), kFile);
}

// A FIFO is refused before it is opened, so that nothing waits for a writer.
TEST(BootmixFile, FifoIsRefused) {
    harness::ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.cfg").c_str(), 0600), 0);
    for (const char *verb : {"list", "check"}) {
        harness::Outcome outcome = harness::Run({BOOTMIX, "-Cpipe.cfg", verb}, "", dir.path, {});
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.errors, "Bootmix: 'pipe.cfg' is not a regular file\n");
        EXPECT_EQ(outcome.exitCode, 1);
    }
}

// Another user's link in a sticky directory that everyone may write is not
// followed, so that root's run shows nothing of the file it leads to.
TEST(BootmixFile, AnotherUsersLinkInASharedDirectoryIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    harness::ScratchDir shared, elsewhere;
    ASSERT_EQ(chmod(shared.path.c_str(), 01777), 0);
    harness::WriteBytes(elsewhere / "secret.cfg", kFile);
    ASSERT_EQ(symlink((elsewhere / "secret.cfg").c_str(), (shared / "bootmix.cfg").c_str()), 0);
    ASSERT_EQ(lchown((shared / "bootmix.cfg").c_str(), 65534, 65534), 0);
    harness::Outcome outcome = harness::Run({BOOTMIX, "list"}, "", shared.path, {});
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, "Bootmix: 'bootmix.cfg' is a link that another user owns\n");
    EXPECT_EQ(outcome.exitCode, 1);
}

}  // namespace
