// End-to-end runs of the built Enmix. Every case starts the program in a
// fresh scratch directory with its own environment, arguments and standard
// input, and checks what it printed, its exit code, and the bytes of every
// file in the directory afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/scenario.h"
#include "harness/terminal.h"
#include "harness/tooltexts.h"

namespace {

using harness::Case;
using harness::CaseName;
using harness::Dos;
using harness::Expand;
using harness::ExpectFiles;
using harness::Failure;
using harness::File;
using harness::Files;
using harness::kNotChanged;
using harness::kPrompt;
using harness::Make;
using harness::Repeat;
using harness::RunIn;
using harness::Unrecognized;
using harness::Warning;

// What Enmix prints.
const std::string &kBanner = harness::kEnmixBanner;
const std::string &kHelp = harness::kEnmixHelp;
const std::string kNewMenu = "Creating new [menu] section.\n";

// These progress lines vanish under -Q, while the banner, warnings, questions and errors stay. A
// quiet case therefore expects kBanner followed by whatever it is asked or told, and nothing else.
std::string Reading(const std::string &path) { return "Reading configuration file '" + path + "'.\n"; }
std::string Updating(const std::string &path) { return "Updating configuration file '" + path + "'.\n"; }
std::string Adding(const std::string &name) { return "Adding '" + name + "' to [menu] section.\n"; }
std::string NewSection(const std::string &name) { return "Creating new file section [" + name + "].\n"; }
// The section is named as the configuration file spells it, not as the argument does: "n=two.txt"
// after "N=one.txt" still reports [N], and a section accepted by its base name is reported with
// its full path.
std::string Merging(const std::string &file, const std::string &section) {
    return "Merging lines from '" + file + "' into [" + section + "] section.\n";
}
// The text ends in a blank without a line feed, so whatever the program prints next follows on the
// same line. Piped input is not echoed, which is why no answer shows up in the expected output.
std::string Question(const std::string &given, const std::string &section) {
    return "You specified '" + given + "'. Did you mean '" + section + "'? ";
}

// One parameterized test serves all the case tables. Each INSTANTIATE line feeds it one table and
// takes the test names from CaseName; googletest wants those names to be non-empty, unique within
// a suite and made of letters and digits.
struct EnmixRun : testing::TestWithParam<Case> {};

TEST_P(EnmixRun, Case) { harness::RunCase(ENMIX, GetParam()); }

// The running example: from an empty directory to the five-line file.
const std::string kWinSys = Dos("FILES=30\nBUFFERS=20\n");
// W is the first letter of "Windows" and free in a new file, so it becomes the ID. The line file's
// text follows the tag "\tW\t" unchanged, and the result has CR LF ends whatever ends the line
// file had.
const std::string kWindowsCfg = Dos(
    "[menu]\n"
    "\tW\tWindows\n"
    "[file=CONFIG.SYS]\n"
    "\tW\tFILES=30\n"
    "\tW\tBUFFERS=20\n");

std::vector<Case> ExampleCases() {
    // The order of the messages is the order of the work: menu, name, section, lines, and the
    // write last. No "Reading" line comes first, because there is no file to read yet.
    const std::string progress = kNewMenu + Adding("Windows") + NewSection("CONFIG.SYS") +
                                 Merging("win.sys", "CONFIG.SYS") + Updating("bootmix.cfg");
    // All five runs must leave the same bootmix.cfg, byte for byte. The first three differ only in
    // whether and where -Q stands; the last two feed bare line feeds, or a last line without an
    // end, and still get CR LF on both lines. The line file itself must stay as it was.
    return {
        {.name = "NewFileFromAnEmptyDirectory",
         .before = {{"win.sys", kWinSys}},
         .args = {"Windows", "CONFIG.SYS=win.sys"},
         .output = kBanner + progress,
         .after = Files{{"win.sys", kWinSys}, {"bootmix.cfg", kWindowsCfg}}},
        {.name = "QuietPrintsOnlyTheBanner",
         .before = {{"win.sys", kWinSys}},
         .args = {"-Q", "Windows", "CONFIG.SYS=win.sys"},
         .output = kBanner,
         .after = Files{{"win.sys", kWinSys}, {"bootmix.cfg", kWindowsCfg}}},
        {.name = "QuietAfterTheFileList",
         .before = {{"win.sys", kWinSys}},
         .args = {"Windows", "CONFIG.SYS=win.sys", "-Q"},
         .output = kBanner,
         .after = Files{{"win.sys", kWinSys}, {"bootmix.cfg", kWindowsCfg}}},
        {.name = "LineFileWithUnixLineEnds",
         .before = {{"win.sys", "FILES=30\nBUFFERS=20\n"}},
         .args = {"Windows", "CONFIG.SYS=win.sys"},
         .output = kBanner + progress,
         .after = Files{{"win.sys", "FILES=30\nBUFFERS=20\n"}, {"bootmix.cfg", kWindowsCfg}}},
        {.name = "LastLineOfTheLineFileWithoutLineEnd",
         .before = {{"win.sys", Dos("FILES=30\nBUFFERS=20")}},
         .args = {"Windows", "CONFIG.SYS=win.sys"},
         .output = kBanner + progress,
         .after = Files{{"win.sys", Dos("FILES=30\nBUFFERS=20")}, {"bootmix.cfg", kWindowsCfg}}},
    };
}
INSTANTIATE_TEST_SUITE_P(Example, EnmixRun, testing::ValuesIn(ExampleCases()), CaseName);

// A configuration file to be left alone by runs that stop early.
const std::string kAlphaCfg = Dos("[menu]\n\tA\tAlpha\n");

// The command lines of Enmix's own, with -Q and the file list; the start
// that both tools share is in toolflow_test.cpp.
std::vector<Case> CommandLineCases() {
    // A readable configuration file and line file are there, so a run that is refused fails for
    // its command line and not for want of a file.
    const Files existing = {{"bootmix.cfg", kAlphaCfg}, {"win.sys", kWinSys}};
    // -Q is taken before the name or after the last section=file, but not between two of them. A
    // request for help wins over -Q and exits with 1. After "--" the words "-h" and "?" are names;
    // neither starts with a letter, so they get the first free ID, which is B because Alpha has A.
    // "CFG=x" fails there only because the file x is missing.
    return {
        {.name = "QuestionMarkWhenQuiet",
         .args = {"-Q", "Windows", "CONFIG.SYS=win.sys", "?"},
         .output = kBanner + kHelp,
         .exitCode = 1},
        // The file list would take "--help" as one of its own.
        {.name = "DashDashHelpInTheFileList",
         .before = existing,
         .args = {"-Q", "Windows", "CONFIG.SYS=win.sys", "--help"},
         .output = kBanner + kHelp,
         .exitCode = 1},
        {.name = "SwitchInsideTheFileList",
         .before = existing,
         .args = {"Windows", "a=win.sys", "-Q", "c=win.sys"},
         .output = kBanner + Failure("Bad positional arguement?") + kHelp,
         .exitCode = 1},
        // An unknown option is refused wherever it stands, and -Qxyz is -Q.
        {.name = "UnknownOptionAfterASectionFile",
         .before = existing,
         .args = {"Windows", "CONFIG.SYS=win.sys", "-x"},
         .output = kBanner + "Error: unknown option '-x'.\n" + kHelp,
         .exitCode = 1},
        {.name = "UnknownOptionAfterQuiet",
         .before = existing,
         .args = {"-Q", "-x", "Windows", "CONFIG.SYS=win.sys"},
         .output = kBanner + "Error: unknown option '-x'.\n" + kHelp,
         .exitCode = 1},
        {.name = "QuietWithMoreLetters",
         .before = existing,
         .args = {"-Qxyz", "Windows"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tW\tWindows\n")}, {"win.sys", kWinSys}}},
        // After "--" every argument is the name or a section=file.
        {.name = "DashDashBeforeANameLikeAnOption",
         .before = existing,
         .args = {"-Q", "--", "-h", "CONFIG.SYS=win.sys"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\t-h\n[file=CONFIG.SYS]\n\tB\tFILES=30\n"
                                            "\tB\tBUFFERS=20\n")},
                        {"win.sys", kWinSys}}},
        {.name = "DashDashBeforeAQuestionMark",
         .before = existing,
         .args = {"-Q", "--", "?"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\t?\n")}, {"win.sys", kWinSys}}},
        // "CFG=x" is no longer the name given as a keyword, but a section=file.
        {.name = "DashDashBeforeHelpAndKeyword",
         .before = existing,
         .args = {"-Q", "--", "--help", "CFG=x"},
         .output = kBanner + Failure("Can't open file 'x'.\n"),
         .exitCode = 1},
        {.name = "LoneDashIsAName",
         .before = existing,
         .args = {"-Q", "-"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\t-\n")}, {"win.sys", kWinSys}}},
    };
}
INSTANTIATE_TEST_SUITE_P(CommandLine, EnmixRun, testing::ValuesIn(CommandLineCases()), CaseName);

// Names that would not read back as written are refused before the file
// is looked for or read, and nothing is made.
std::vector<Case> NameCases() {
    // Some cases name a line file that is there and one names missing.sys, which is not. The error
    // about the name must come in both situations, so the name is checked before the line files
    // are opened.
    const Files existing = {{"bootmix.cfg", kAlphaCfg}, {"win.sys", kWinSys}};
    // The menu line is "\tN\t" plus the name: 3 + 251 = 254 characters, 255 with its line feed.
    // That equals the 255 characters in which longer lines are read piece by piece, so one more
    // character would no longer come back in one piece.
    const std::string longest = Repeat(251, 'n');
    // The check for line breaks looks at the name as given: "Windows\r" is refused although '\r'
    // is white space that trimming would drop. The length counts after trimming, so 251 characters
    // with blanks around them fit. The search for an existing name also uses the trimmed form and
    // ignores case, so "Alpha " and " alpha" both meet Alpha, and by then the file has been read.
    return {
        {.name = "EmptyName",
         .before = existing,
         .args = {"", "CONFIG.SYS=win.sys"},
         .output = kBanner + "Error: empty configuration name.\n" + kNotChanged,
         .exitCode = 1},
        {.name = "NameOfWhiteSpaceOnly",
         .args = {" \t "},
         .output = kBanner + "Error: empty configuration name.\n" + kNotChanged,
         .exitCode = 1},
        {.name = "NameWithLineFeed",
         .before = existing,
         .args = {"Win\ndows"},
         .output = kBanner + "Error: configuration name holds a line break.\n" + kNotChanged,
         .exitCode = 1},
        {.name = "NameWithCarriageReturn",
         .args = {"-C", "other.cfg", "Windows\r"},
         .output = kBanner + "Error: configuration name holds a line break.\n" + kNotChanged,
         .exitCode = 1},
        {.name = "NameOf252Characters",
         .before = existing,
         .args = {Repeat(252, 'n'), "CONFIG.SYS=missing.sys"},
         .output = kBanner + "Error: configuration name longer than 251 characters.\n" + kNotChanged,
         .exitCode = 1},
        // The name loses its outer white space, as the reader reads it.
        {.name = "NameWithOuterBlanksIsTrimmed",
         .before = existing,
         .args = {" \t Windows 3.1  "},
         .output = kBanner + Reading("bootmix.cfg") + Adding("Windows 3.1") + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tW\tWindows 3.1\n")}, {"win.sys", kWinSys}}},
        {.name = "TrailingBlankMakesNoNewName",
         .before = existing,
         .args = {"Alpha "},
         .output = kBanner + Reading("bootmix.cfg") + "Error: configuration name 'Alpha' already exists.\n" +
                   kNotChanged,
         .exitCode = 1},
        {.name = "LeadingBlankMakesNoNewName",
         .before = existing,
         .args = {" alpha"},
         .output = kBanner + Reading("bootmix.cfg") + "Error: configuration name 'alpha' already exists.\n" +
                   kNotChanged,
         .exitCode = 1},
        {.name = "NameWithCarriageReturnAndBlanks",
         .args = {" Windows\r "},
         .output = kBanner + "Error: configuration name holds a line break.\n" + kNotChanged,
         .exitCode = 1},
        {.name = "NameOf251CharactersAndBlanksFits",
         .args = {"  " + longest + " "},
         .output = kBanner + kNewMenu + Adding(longest) + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tN\t" + longest + "\n")}}},
        {.name = "NameOf251CharactersFitsItsMenuLine",
         .args = {longest},
         .output = kBanner + kNewMenu + Adding(longest) + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tN\t" + longest + "\n")}}},
    };
}
INSTANTIATE_TEST_SUITE_P(Name, EnmixRun, testing::ValuesIn(NameCases()), CaseName);

// Whether the chosen file is read or made anew: only a file that is not
// there at all is new. How the file is chosen is in toolflow_test.cpp.
std::vector<Case> FileChoiceCases() {
    // What a run on a file that is not there prints up to the write: without a "Reading" line,
    // unlike the run on an existing file of zero bytes.
    const std::string created = kBanner + kNewMenu + Adding("Beta");
    const std::string newCfg = Dos("[menu]\n\tB\tBeta\n");
    // A path through file.txt fails to open with "not a directory", which differs from "no such
    // file", so the run must not take it for a new file. In "nodir/x.cfg" the folder is missing,
    // which does read as "no such file": the run starts a new configuration, prints its menu steps
    // and fails only when it comes to write.
    return {
        {.name = "ExistingFileOfZeroBytes",
         .before = {{"bootmix.cfg", ""}},
         .args = {"Beta"},
         .output = kBanner + Reading("bootmix.cfg") + kNewMenu + Adding("Beta") + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", newCfg}}},
        // The path exists, as far as anyone can tell, but cannot be opened:
        // it is read and fails rather than being replaced by a new file.
        {.name = "PathThroughARegularFileIsNotANewFile",
         .before = {{"file.txt", kAlphaCfg}},
         .args = {"-C", "file.txt/bootmix.cfg", "Beta"},
         .output = kBanner + Reading("file.txt/bootmix.cfg") +
                   "Couldn't open configuration file 'file.txt/bootmix.cfg'\n" + "Couldn't read configuration file.\n",
         .exitCode = 1},
        {.name = "DirectoryAsTheFile",
         .before = {{"sub/", ""}},
         .args = {"-C", "sub", "Beta"},
         .output = kBanner + Reading("sub") + "Error: Couldn't read configuration file 'sub'\n" +
                   "Couldn't read configuration file.\n",
         .exitCode = 1},
        {.name = "FileThatCannotBeWritten",
         .args = {"-C", "nodir/x.cfg", "Beta"},
         .output = created + Updating("nodir/x.cfg") +
                   "Couldn't create configuration file 'nodir/x.cfg': No such file or directory\n" + kNotChanged,
         .exitCode = 1},
    };
}
INSTANTIATE_TEST_SUITE_P(FileChoice, EnmixRun, testing::ValuesIn(FileChoiceCases()), CaseName);

// The reader's warnings stop the run for a key; only ESC, or the end of
// input, ends it.
std::vector<Case> WarningCases() {
    const std::string warned = Dos("stray line\n[menu]\n\tA\tAlpha\n");
    // The text up to the prompt is the same whatever key follows, so the cases differ only in what
    // comes after it.
    const std::string upToPrompt = kBanner + Reading("bootmix.cfg") + Unrecognized(1, "bootmix.cfg") + kPrompt;
    // A case without .input gives the program an empty standard input, which has to stop the run
    // as ESC does. The going-on cases use 'x' and a carriage return to show that no particular key
    // is wanted. Under -Q the "Reading" line goes, but the warning and the prompt remain.
    return {
        {.name = "AnyByteGoesOn",
         .before = {{"bootmix.cfg", warned}},
         .args = {"Beta"},
         .input = "x",
         .output = upToPrompt + Adding("Beta") + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos("stray line\n[menu]\n\tA\tAlpha\n\tB\tBeta\n")}}},
        {.name = "QuietStillPrompts",
         .before = {{"bootmix.cfg", warned}},
         .args = {"-Q", "Beta"},
         .input = "\r",
         .output = kBanner + Unrecognized(1, "bootmix.cfg") + kPrompt,
         .after = Files{{"bootmix.cfg", Dos("stray line\n[menu]\n\tA\tAlpha\n\tB\tBeta\n")}}},
        {.name = "EscStops",
         .before = {{"bootmix.cfg", warned}},
         .args = {"Beta"},
         .input = "\x1b",
         .output = upToPrompt + kNotChanged,
         .exitCode = 1},
        {.name = "EndOfInputStops",
         .before = {{"bootmix.cfg", warned}},
         .args = {"Beta"},
         .output = upToPrompt + kNotChanged,
         .exitCode = 1},
    };
}
INSTANTIATE_TEST_SUITE_P(Warnings, EnmixRun, testing::ValuesIn(WarningCases()), CaseName);

// The new menu line: its ID and its place.
std::vector<Case> MenuCases() {
    // The lower-case w is deliberate: letters are compared without case, so this entry takes W
    // from new names too.
    const std::string twoTaken = Dos("[menu]\n\tw\tWindows 3.1\n\tD\tDOS 6.22\n");
    // Builds a case from a name and the ID it should get. The menu entries end the file, so the
    // expected result is the old text with one line added. The test name is left empty here and
    // filled in below.
    auto withId = [&](const std::string &name, const std::string &id) {
        return Case{.name = "",
                    .before = {{"bootmix.cfg", twoTaken}},
                    .args = {"-Q", name},
                    .output = kBanner,
                    .after = Files{{"bootmix.cfg", twoTaken + Dos("\t" + id + "\t" + name + "\n")}}};
    };
    // With W and D taken, "windows" falls back to A, the first free letter, while "Edit" gets its
    // own E. The name with byte 0x82 is written as two literals because a hex escape runs on as
    // long as hex digits follow: in "\x82cole" the c would become part of the number.
    std::vector<Case> cases = {
        withId("windows", "A"),  // 'W' is taken, even written in lower case
        withId("Edit", "E"), withId("3.1 Setup", "A"),
        withId("\x82"
               "cole",
               "A"),  // a byte above 127 is no letter
    };
    // The names go by position, so a case put in between the ones above shifts them and needs its
    // own line here.
    cases[0].name = "FirstLetterTakenGivesFirstFreeLetter";
    cases[1].name = "FirstLetterOfTheName";
    cases[2].name = "NameNotStartingWithALetter";
    cases[3].name = "NameStartingWithAByteAbove127";
    // Made to break where the reader breaks long lines, after 255 characters: "\tA\t" and 252 x
    // fill the first piece, ";" and 254 y the second, and ";zzz" is left for the third. The later
    // pieces start with a semicolon.
    const std::string longLine = "\tA\t" + Repeat(252, 'x') + ";" + Repeat(254, 'y') + ";zzz\n";
    // Letters count as taken when a menu token or the ID part of a file line names them. With D in
    // the menu and the lines "D|W" and "-A&B", the letters A, B, D and W are gone; Windows cannot
    // have W and gets C. In the long-line case "D " and 253 x fill the first piece, so the " W y"
    // that starts the next one is text and W stays free. A [menu] header without entries is left
    // where it is, and a new section is put at the top.
    std::vector<Case> more = {
        {.name = "TokenOfSeveralLettersTakesThemAll",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tAB\tBoth\n")}},
         .args = {"Alpha"},
         .output = kBanner + Reading("bootmix.cfg") + Adding("Alpha") + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tAB\tBoth\n\tC\tAlpha\n")}}},
        {.name = "AllLettersTaken",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tABCDEFGHIJKLM\tFirst\n\tNOPQRSTUVWXYZ1\tSecond\n")}},
         .args = {"Third"},
         .output = kBanner + Reading("bootmix.cfg") + "Unable to generate unique ID.\n",
         .exitCode = 1},
        // A line that names an ID no configuration has would take part in
        // a new configuration of that ID: such a letter is not free.
        {.name = "LetterNamedByAFileLineIsNotFree",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tD\tDOS\n[file=CONFIG.SYS]\n\tD|W\tFILES=30\n-A&B x\n")}},
         .args = {"-Q", "Windows"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tD\tDOS\n\tC\tWindows\n[file=CONFIG.SYS]\n\tD|W\tFILES=30\n-A&B x\n")}}},
        {.name = "LetterOnALaterPieceOfALongLineIsFree",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tD\tDOS\n[file=X]\nD " + Repeat(253, 'x') + " W y\n")}},
         .args = {"-Q", "Windows"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tD\tDOS\n\tW\tWindows\n[file=X]\nD " + Repeat(253, 'x') + " W y\n")}}},
        {.name = "AllLettersTakenByMenuAndLines",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tABCDEFGHIJKLM\tFirst\n[file=X]\nNOPQRSTUVWXYZ x\n")}},
         .args = {"Third"},
         .output = kBanner + Reading("bootmix.cfg") + "Unable to generate unique ID.\n",
         .exitCode = 1},
        {.name = "NameExistsInAnotherCase",
         .before = {{"bootmix.cfg", twoTaken}, {"win.sys", kWinSys}},
         .args = {"WINDOWS 3.1", "CONFIG.SYS=win.sys"},
         .output = kBanner + Reading("bootmix.cfg") + "Error: configuration name 'WINDOWS 3.1' already exists.\n" +
                   kNotChanged,
         .exitCode = 1},
        {.name = "AfterTheLastEntryAheadOfComments",
         .before = {{"bootmix.cfg", Dos("; boot menu\n[menu]\n\tA\tAlpha\n\tb\tBravo\n; more to come\n\n"
                                        "[file=CONFIG.SYS]\n\tA\tFILES=30\n")}},
         .args = {"Charlie"},
         .output = kBanner + Reading("bootmix.cfg") + Adding("Charlie") + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos("; boot menu\n[menu]\n\tA\tAlpha\n\tb\tBravo\n\tC\tCharlie\n"
                                            "; more to come\n\n[file=CONFIG.SYS]\n\tA\tFILES=30\n")}}},
        {.name = "MenuSectionWithoutEntriesGetsASecondHeader",
         .before = {{"bootmix.cfg", Dos("; top\n[menu]\n\n[file=CONFIG.SYS]\n\tB\tFILES=30\n")}},
         .args = {"Alpha"},
         .output = kBanner + Reading("bootmix.cfg") + kNewMenu + Adding("Alpha") + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tA\tAlpha\n; top\n[menu]\n\n[file=CONFIG.SYS]\n\tB\tFILES=30\n")}}},
        {.name = "LastEntryWithoutLineEnd",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha")}},
         .args = {"Beta"},
         .output = kBanner + Reading("bootmix.cfg") + Adding("Beta") + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n")}}},
        // A physical line of 600 characters arrives in three pieces; the menu
        // line goes after the last of them.
        {.name = "LastEntryOnALineOfThreePieces",
         .before = {{"bootmix.cfg", Dos("[menu]\n" + longLine + "; end\n")}},
         .args = {"Beta"},
         .output = kBanner + Reading("bootmix.cfg") + Adding("Beta") + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n" + longLine + "\tB\tBeta\n; end\n")}}},
    };
    // 255 characters fill the first piece and 41 are left for the second, with no line feed after
    // them. The missing line end has to be added after the last piece; added after the first, it
    // would cut the entry in two.
    const std::string longLast = "\tA\t" + Repeat(252, 'x') + ";" + Repeat(40, 'y');
    more.push_back({.name = "LastEntryOnALongLastLineWithoutLineEnd",
                    .before = {{"bootmix.cfg", Dos("[menu]\n" + longLast)}},
                    .args = {"-Q", "Beta"},
                    .output = kBanner,
                    .after = Files{{"bootmix.cfg", Dos("[menu]\n" + longLast + "\n\tB\tBeta\n")}}});
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Menu, EnmixRun, testing::ValuesIn(MenuCases()), CaseName);

// SvarDOS start-up files (github.com/sergev/pc-xt-svardos, CC0 1.0), byte
// for byte.
const std::string kSvarConfig = Dos(
    "; SvarDOS kernel configuration\n"
    "\n"
    "; highest allowed drive letter\n"
    "LASTDRIVE=Z\n"
    "\n"
    "; max. number of files that programs are allowed to open simultaneously\n"
    "FILES=25\n"
    "\n"
    "; SHELL history: this allows to recall previous commands with up/down keys\n"
    "; Value after comma is the amount of allocated bytes (min: 128, max: 4096)\n"
    "HISTORY=ON,256\n"
    "\n"
    "; XMS memory driver\n"
    ";DEVICE=C:\\SVARDOS\\HIMEMX.EXE\n"
    "\n"
    "; try moving DOS to upper memory, then to high memory\n"
    ";DOS=UMB,HIGH\n"
    "\n"
    "; command interpreter (shell) location and environment size\n"
    "SHELL=C:\\COMMAND.COM /E:512 /P\n"
    "\n"
    "; NLS configuration\n"
    "COUNTRY=001,437,C:\\SVARDOS\\COUNTRY.SYS\n"
    "\n"
    "; CD-ROM driver initialization\n"
    ";DEVICE=C:\\DRIVERS\\VIDECDD\\VIDE-CDD.SYS /D:SVCD0001\n");
// Twelve lines, one of them blank. The merge leaves the blank one out, so eleven tagged lines are
// expected in the AUTOEXEC.BAT section.
const std::string kSvarAutoexec = Dos(
    "@ECHO OFF\n"
    "SET TEMP=C:\\TEMP\n"
    "SET DOSDIR=C:\\SVARDOS\n"
    "SET NLSPATH=%DOSDIR%\\NLS\n"
    "SET DIRCMD=/O/P\n"
    "SET WATTCP.CFG=%DOSDIR%\n"
    "PATH %DOSDIR%;c:\\VC;c:\\UTIL\n"
    "PROMPT $P$G\n"
    "\n"
    "turboon\n"
    "rem get_rtc\n"
    "vc\n");

// A machine with one configuration and two sections.
const std::string kOfficeCfg = Dos(
    "; Boot configurations of the office PC\n"
    "[menu]\n"
    "\tM\tMS-DOS 6.22\n"
    "\n"
    "[file=C:\\CONFIG.SYS]\n"
    "\tM\tDEVICE=C:\\DOS\\HIMEM.SYS /TESTMEM:OFF\n"
    "\tM\tDOS=HIGH,UMB\n"
    "\tM\tFILES=30\n"
    "; end of CONFIG.SYS\n"
    "\n"
    "[file=C:\\AUTOEXEC.BAT]\n"
    "\tM\t@ECHO OFF\n"
    "\tM\tPROMPT $P$G\n");

// Merging line files into file sections.
std::vector<Case> MergeCases() {
    // Its three bytes are dropped only at the very start of a line file. In the first case below
    // the mark ahead of "@ECHO OFF" goes and the one ahead of "REM" stays in the merged line. A
    // file holding nothing but the mark adds no line, yet its section is still made.
    const std::string mark = "\xEF\xBB\xBF";  // the UTF-8 byte-order mark
    // The new lines go in after the last entry of each section and ahead of the untagged "; end of
    // CONFIG.SYS". Comment lines of the line file are kept as text behind the tag, so they belong
    // to configuration S; its blank lines are dropped. The existing lines, the blank ones among
    // them, keep their bytes and their order.
    const std::string svarCfg = Dos(
        "; Boot configurations of the office PC\n"
        "[menu]\n"
        "\tM\tMS-DOS 6.22\n"
        "\tS\tSvarDOS\n"
        "\n"
        "[file=C:\\CONFIG.SYS]\n"
        "\tM\tDEVICE=C:\\DOS\\HIMEM.SYS /TESTMEM:OFF\n"
        "\tM\tDOS=HIGH,UMB\n"
        "\tM\tFILES=30\n"
        "\tS\t; SvarDOS kernel configuration\n"
        "\tS\t; highest allowed drive letter\n"
        "\tS\tLASTDRIVE=Z\n"
        "\tS\t; max. number of files that programs are allowed to open simultaneously\n"
        "\tS\tFILES=25\n"
        "\tS\t; SHELL history: this allows to recall previous commands with up/down keys\n"
        "\tS\t; Value after comma is the amount of allocated bytes (min: 128, max: 4096)\n"
        "\tS\tHISTORY=ON,256\n"
        "\tS\t; XMS memory driver\n"
        "\tS\t;DEVICE=C:\\SVARDOS\\HIMEMX.EXE\n"
        "\tS\t; try moving DOS to upper memory, then to high memory\n"
        "\tS\t;DOS=UMB,HIGH\n"
        "\tS\t; command interpreter (shell) location and environment size\n"
        "\tS\tSHELL=C:\\COMMAND.COM /E:512 /P\n"
        "\tS\t; NLS configuration\n"
        "\tS\tCOUNTRY=001,437,C:\\SVARDOS\\COUNTRY.SYS\n"
        "\tS\t; CD-ROM driver initialization\n"
        "\tS\t;DEVICE=C:\\DRIVERS\\VIDECDD\\VIDE-CDD.SYS /D:SVCD0001\n"
        "; end of CONFIG.SYS\n"
        "\n"
        "[file=C:\\AUTOEXEC.BAT]\n"
        "\tM\t@ECHO OFF\n"
        "\tM\tPROMPT $P$G\n"
        "\tS\t@ECHO OFF\n"
        "\tS\tSET TEMP=C:\\TEMP\n"
        "\tS\tSET DOSDIR=C:\\SVARDOS\n"
        "\tS\tSET NLSPATH=%DOSDIR%\\NLS\n"
        "\tS\tSET DIRCMD=/O/P\n"
        "\tS\tSET WATTCP.CFG=%DOSDIR%\n"
        "\tS\tPATH %DOSDIR%;c:\\VC;c:\\UTIL\n"
        "\tS\tPROMPT $P$G\n"
        "\tS\tturboon\n"
        "\tS\trem get_rtc\n"
        "\tS\tvc\n");
    const Files office = {{"bootmix.cfg", kOfficeCfg}, {"config.sys", kSvarConfig}, {"autoexec.bat", kSvarAutoexec}};
    // Only the configuration file may change. The line files are listed again so that a run that
    // touched its input would be noticed.
    auto officeAfter = [&](const std::string &cfg) {
        return Files{{"bootmix.cfg", cfg}, {"config.sys", kSvarConfig}, {"autoexec.bat", kSvarAutoexec}};
    };
    // "; end of X" marks the place: new lines must land between the old entry and this comment.
    // Without the comment, a merge that simply added lines at the end of the section would pass as
    // well.
    const std::string section = Dos("[menu]\n\tA\tAlpha\n[file=X]\n\tA\tOLD\n; end of X\n");
    // Both files name the same section, and the second one's lines end up ahead of the first
    // one's: OLD, TWO, ONE. They go in behind the last entry that was there before the run, not
    // behind the lines just merged. In a new section that place is right after the header.
    const Files oneTwo = {{"bootmix.cfg", section}, {"one.txt", Dos("ONE\n")}, {"two.txt", Dos("TWO\n")}};
    auto withOneTwo = [&](const std::string &cfg) {
        return Files{{"bootmix.cfg", cfg}, {"one.txt", Dos("ONE\n")}, {"two.txt", Dos("TWO\n")}};
    };
    // The same three pieces of 255, 255 and 4 characters as in the menu cases, here as the last
    // entry of a file section: the merged line has to follow the third piece, not the first.
    const std::string longLine = "\tA\t" + Repeat(252, 'x') + ";" + Repeat(254, 'y') + ";zzz\n";
    // Blank means white space only, so the lines with spaces or a tab add nothing either. The
    // section named in the argument is made all the same, with just its header.
    const std::string blankLines = Dos("\n   \n\t\n");
    const std::string read = kBanner + Reading("bootmix.cfg");
    // Ends the expected output of runs that succeed. The file is written once, after all arguments
    // are done, so a run that fails at its second argument still prints "Merging" for the first
    // one but never gets to this line.
    const std::string done = Updating("bootmix.cfg");
    // An argument is split at its first '=', so "A=B=C" merges the file "B=C" into section A.
    // "cfg=two.txt" is a keyword instead: it gives the configuration's name, replacing "Beta"
    // before the menu line is made, so the ID becomes T for the lines of one.txt too. When a line
    // does follow a last line without an end, that end is added first; when nothing follows it,
    // the last line stays as it was.
    return {
        {.name = "RealStartupFilesIntoTheirSections",
         .before = office,
         .args = {"SvarDOS", "C:\\CONFIG.SYS=config.sys", "C:\\AUTOEXEC.BAT=autoexec.bat"},
         .output = read + Adding("SvarDOS") + Merging("config.sys", "C:\\CONFIG.SYS") +
                   Merging("autoexec.bat", "C:\\AUTOEXEC.BAT") + done,
         .after = officeAfter(svarCfg)},
        {.name = "SectionNameInAnotherCaseAsksNothing",
         .before = office,
         .args = {"-Q", "Sv", "c:\\autoexec.bat=autoexec.bat"},
         .output = kBanner,
         .after = officeAfter(Dos("; Boot configurations of the office PC\n[menu]\n\tM\tMS-DOS 6.22\n"
                                  "\tS\tSv\n\n[file=C:\\CONFIG.SYS]\n\tM\tDEVICE=C:\\DOS\\HIMEM.SYS /TESTMEM:OFF\n"
                                  "\tM\tDOS=HIGH,UMB\n\tM\tFILES=30\n; end of CONFIG.SYS\n\n"
                                  "[file=C:\\AUTOEXEC.BAT]\n\tM\t@ECHO OFF\n\tM\tPROMPT $P$G\n"
                                  "\tS\t@ECHO OFF\n\tS\tSET TEMP=C:\\TEMP\n\tS\tSET DOSDIR=C:\\SVARDOS\n"
                                  "\tS\tSET NLSPATH=%DOSDIR%\\NLS\n\tS\tSET DIRCMD=/O/P\n"
                                  "\tS\tSET WATTCP.CFG=%DOSDIR%\n\tS\tPATH %DOSDIR%;c:\\VC;c:\\UTIL\n"
                                  "\tS\tPROMPT $P$G\n\tS\tturboon\n\tS\trem get_rtc\n\tS\tvc\n"))},
        {.name = "LeadingBlanksStayBehindTheTag",
         .before = {{"bootmix.cfg", section}, {"b.txt", Dos("   REM x\n\tLH MOUSE\n")}},
         .args = {"-Q", "Beta", "X=b.txt"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tA\tOLD\n\tB\t   REM x\n\tB\t\tLH MOUSE\n"
                             "; end of X\n")},
                        {"b.txt", Dos("   REM x\n\tLH MOUSE\n")}}},
        {.name = "SectionWithoutEntriesRightAfterItsHeader",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\n; nothing yet\n\n[file=Y]\n")},
                    {"one.txt", Dos("ONE\n")}},
         .args = {"Beta", "X=one.txt"},
         .output = read + Adding("Beta") + Merging("one.txt", "X") + done,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tB\tONE\n; nothing yet\n\n"
                                            "[file=Y]\n")},
                        {"one.txt", Dos("ONE\n")}}},
        {.name = "LineFileOfBlankLinesStillMakesTheSection",
         .before = {{"bootmix.cfg", kAlphaCfg}, {"blank.txt", blankLines}},
         .args = {"Beta", "X=blank.txt"},
         .output = read + Adding("Beta") + NewSection("X") + Merging("blank.txt", "X") + done,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n")}, {"blank.txt", blankLines}}},
        {.name = "TwoFilesForOneSectionSecondComesFirst",
         .before = oneTwo,
         .args = {"Beta", "X=one.txt", "X=two.txt"},
         .output = read + Adding("Beta") + Merging("one.txt", "X") + Merging("two.txt", "X") + done,
         .after = withOneTwo(Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tA\tOLD\n\tB\tTWO\n\tB\tONE\n"
                                 "; end of X\n"))},
        {.name = "TwoFilesForOneNewSection",
         .before = oneTwo,
         .args = {"Beta", "N=one.txt", "n=two.txt"},
         .output = read + Adding("Beta") + NewSection("N") + Merging("one.txt", "N") + Merging("two.txt", "N") + done,
         .after = withOneTwo(Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tA\tOLD\n; end of X\n"
                                 "[file=N]\n\tB\tTWO\n\tB\tONE\n"))},
        {.name = "FileNameHoldingAnEqualsSign",
         .before = {{"bootmix.cfg", kAlphaCfg}, {"B=C", Dos("ONE\n")}},
         .args = {"Beta", "A=B=C"},
         .output = read + Adding("Beta") + NewSection("A") + Merging("B=C", "A") + done,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=A]\n\tB\tONE\n")},
                        {"B=C", Dos("ONE\n")}}},
        {.name = "CfgKeywordEndsTheListAndRenames",
         .before = oneTwo,
         .args = {"Beta", "X=one.txt", "cfg=two.txt"},
         .output = read + Adding("two.txt") + Merging("one.txt", "X") + done,
         .after = withOneTwo(Dos("[menu]\n\tA\tAlpha\n\tT\ttwo.txt\n[file=X]\n\tA\tOLD\n\tT\tONE\n; end of X\n"))},
        {.name = "MissingEqualsAfterAGoodArgument",
         .before = oneTwo,
         .args = {"Beta", "X=one.txt", "two.txt"},
         .output = read + Adding("Beta") + Merging("one.txt", "X") + "Missing '=' in file-list expression: two.txt.\n",
         .exitCode = 1},
        {.name = "MissingLineFile",
         .before = oneTwo,
         .args = {"Beta", "X=none.txt"},
         .output = read + Adding("Beta") + Failure("Can't open file 'none.txt'.\n"),
         .exitCode = 1},
        {.name = "MissingLineFileAfterAGoodOne",
         .before = oneTwo,
         .args = {"Beta", "X=one.txt", "Y=none.txt"},
         .output = read + Adding("Beta") + Merging("one.txt", "X") + Failure("Can't open file 'none.txt'.\n"),
         .exitCode = 1},
        {.name = "AfterALastEntryWithoutLineEnd",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\n\tA\tOLD")}, {"one.txt", "ONE"}},
         .args = {"-Q", "Beta", "X=one.txt"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tA\tOLD\n\tB\tONE\n")},
                        {"one.txt", "ONE"}}},
        {.name = "NewSectionAfterALastLineWithoutLineEnd",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n; end")}, {"one.txt", Dos("ONE\n")}},
         .args = {"-Q", "Beta", "X=one.txt"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n; end\n[file=X]\n\tB\tONE\n")},
                        {"one.txt", Dos("ONE\n")}}},
        {.name = "AfterALastEntryOnALineOfThreePieces",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\n" + longLine + "; end of X\n")},
                    {"one.txt", Dos("ONE\n")}},
         .args = {"-Q", "Beta", "X=one.txt"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n" + longLine + "\tB\tONE\n; end of X\n")},
                        {"one.txt", Dos("ONE\n")}}},
        // A line file that adds no line changes no line: the last line
        // keeps its missing line end.
        {.name = "BlankLineFileAtTheEndOfAFileWithoutLineEnd",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\n\tA\tx")}, {"blank.txt", Dos("\n  \n\t\n")}},
         .args = {"-Q", "Beta", "X=blank.txt"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tA\tx")},
                        {"blank.txt", Dos("\n  \n\t\n")}}},
        {.name = "EmptyLineFileIntoANewSectionAfterALastLineWithoutLineEnd",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha")}, {"empty.txt", ""}},
         .args = {"-Q", "Beta", "X=empty.txt"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n")}, {"empty.txt", ""}}},
        // A UTF-8 byte-order mark before the first line is dropped, and
        // said; one elsewhere is a line's own.
        {.name = "ByteOrderMarkDropped",
         .before = {{"bootmix.cfg", kAlphaCfg}, {"bom.bat", Dos(mark + "@ECHO OFF\n" + mark + "REM\n")}},
         .args = {"Beta", "X=bom.bat"},
         .output = read + Adding("Beta") + "Dropped the UTF-8 byte-order mark of 'bom.bat'.\n" + NewSection("X") +
                   Merging("bom.bat", "X") + done,
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tB\t@ECHO OFF\n\tB\t" + mark + "REM\n")},
                        {"bom.bat", Dos(mark + "@ECHO OFF\n" + mark + "REM\n")}}},
        {.name = "ByteOrderMarkDroppedQuietly",
         .before = {{"bootmix.cfg", kAlphaCfg}, {"bom.bat", mark + "@ECHO OFF"}},
         .args = {"-Q", "Beta", "X=bom.bat"},
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tB\t@ECHO OFF\n")},
                        {"bom.bat", mark + "@ECHO OFF"}}},
        {.name = "ByteOrderMarkAloneLeavesNoLine",
         .before = {{"bootmix.cfg", kAlphaCfg}, {"bom.bat", mark}},
         .args = {"Beta", "X=bom.bat"},
         .output = read + Adding("Beta") + "Dropped the UTF-8 byte-order mark of 'bom.bat'.\n" + NewSection("X") +
                   Merging("bom.bat", "X") + done,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n")}, {"bom.bat", mark}}},
    };
}
INSTANTIATE_TEST_SUITE_P(Merge, EnmixRun, testing::ValuesIn(MergeCases()), CaseName);

// A section name that write would refuse is refused before anything is
// written, also after a good one was merged and for a section that is
// there; one that is only not 8.3, or that is no device, is taken.
std::vector<Case> DriveNameCases() {
    // The section CON is in the file already, so the cases can show that an unusable name is
    // refused even where no new section would have to be made.
    const std::string cfg = Dos("[menu]\n\tA\tAlpha\n[file=CON]\n\tA\tOLD\n");
    const Files before = {{"bootmix.cfg", cfg}, {"one.txt", Dos("ONE\n")}};
    const std::string started = kBanner + Reading("bootmix.cfg") + Adding("Beta");
    // The refusal comes after the "Adding" message, so the menu line exists in memory by then, but
    // the run ends before the "Updating" step and with exit code 1.
    auto refused = [&](const std::string &name, const std::string &section) {
        return Case{.name = name,
                    .before = before,
                    .args = {"Beta", section + "=one.txt"},
                    .output = started + "Error: section name '" + section + "' can't be written to a DOS drive.\n",
                    .exitCode = 1};
    };
    // No input is given and no question expected: the name matches no section, so a new one is
    // made at the end of the file, spelled as in the argument.
    auto taken = [&](const std::string &name, const std::string &section) {
        return Case{.name = name,
                    .before = before,
                    .args = {"-Q", "Beta", section + "=one.txt"},
                    .output = kBanner,
                    .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=CON]\n\tA\tOLD\n[file=" +
                                                       section + "]\n\tB\tONE\n")},
                                   {"one.txt", Dos("ONE\n")}}};
    };
    // Takes name, files and exit code from the helper and replaces the arguments and the output,
    // because here the merge into X comes first and prints its own lines.
    Case afterAGoodOne = refused("AfterAGoodOne", "C:\\..\\..\\ETC\\X");
    afterAGoodOne.args = {"Beta", "X=one.txt", "C:\\..\\..\\ETC\\X=one.txt"};
    afterAGoodOne.output = started + NewSection("X") + Merging("one.txt", "X") +
                           "Error: section name 'C:\\..\\..\\ETC\\X' can't be written to a DOS drive.\n";
    // The name is judged part by part. "C:\WIN.\X.INI" fails for its folder, which ends in a dot,
    // and "C:\DOS\nul.txt" is a device in spite of its folder, extension and case. The parts ".."
    // would lead above the root of the drive. COM0 passes because 0 is no device number, CONFIG
    // because only the whole of CON counts, and LONGNAME.TEXT although its extension has four
    // letters.
    return {
        refused("Empty", ""),
        refused("DriveAlone", "C:\\"),
        refused("OutsideTheDrive", "C:\\..\\..\\ETC\\X"),
        refused("DeviceThatIsThere", "CON"),
        refused("DeviceWithExtensionInLowerCase", "C:\\DOS\\nul.txt"),
        refused("NumberedDevice", "lpt1.doc"),
        refused("EndsInADot", "C:\\WIN.\\X.INI"),
        refused("EndsInABlank", "X.INI "),
        refused("ControlCharacter", "A\x1b.SYS"),
        refused("Wildcard", "*.SYS"),
        afterAGoodOne,
        taken("LongName", "C:\\PROGRAMS\\LONGNAME.TEXT"),
        taken("NoDeviceNumber", "COM0"),
        taken("LongerThanADevice", "CONFIG"),
    };
}
INSTANTIATE_TEST_SUITE_P(DriveName, EnmixRun, testing::ValuesIn(DriveNameCases()), CaseName);

// Sharing (-S): the new configuration's lines become the line file's,
// taking part in the lines there already where their text is the same.
std::string Shared(int shared, int added, int takenOut) {
    // The counts are in lines of the section: those the configuration now shares, those added for
    // it alone, and those it was taken out of. Lines that neither had nor get the new ID are not
    // counted at all.
    return std::to_string(shared) + " lines shared, " + std::to_string(added) + " added, " + std::to_string(takenOut) +
           " taken out.\n";
}
std::vector<Case> SharingCases() {
    // Alpha and Windows hold A and W, so Beta gets B in the tables below.
    const std::string menu = "[menu]\n\tA\tAlpha\n\tW\tWindows\n";
    const std::string newMenu = menu + "\tB\tBeta\n";
    // The sections are written without the leading tab that the program puts before lines of its
    // own. That makes it visible which lines were edited in place ("A|B") and which were added
    // ("\tB\t"). The "Shared" line has its place between "Merging" and "Updating".
    auto run = [&](const char *name, const std::string &section, const std::string &lines, const std::string &after,
                   int shared, int added, int takenOut) {
        return Case{.name = name,
                    .before = {{"bootmix.cfg", Dos(menu + "[file=X]\n" + section)}, {"b.txt", Dos(lines)}},
                    .args = {"-S", "Beta", "X=b.txt"},
                    .output = kBanner + Reading("bootmix.cfg") + Adding("Beta") + Merging("b.txt", "X") +
                              Shared(shared, added, takenOut) + Updating("bootmix.cfg"),
                    .after = Files{{"bootmix.cfg", Dos(newMenu + "[file=X]\n" + after)}, {"b.txt", Dos(lines)}}};
    };
    // "-W", a tab and 249 characters make 252. Leaving B out turns the tag into "-W&-B" and the
    // line into 255 characters without its line feed, one more than the 254 that the longest
    // accepted name and section header reach.
    const std::string longText(249, 'x');
    // In the first case DEVICE=HIMEM.SYS and FILES=40 pair up and get B, which makes 2 shared;
    // "new", "middle" and "last" are added beside their neighbours, which makes 3. FILES=30 has no
    // partner and Beta had no part in it, so it stays and is not counted. "-W" takes in B already,
    // so dropping such a line needs "&-B", with parentheses around "A|-W" so that it applies to
    // both sides. Error line numbers count the four lines up to and including the section header.
    return {
        run("PairedLinesTakeTheIdAndTheRestIsAddedInOrder", "A\tDEVICE=HIMEM.SYS\nA\tFILES=30\nW\tFILES=40\n",
            "new\nDEVICE=HIMEM.SYS\nmiddle\nFILES=40\nlast\n",
            "\tB\tnew\nA|B\tDEVICE=HIMEM.SYS\n\tB\tmiddle\nA\tFILES=30\nW|B\tFILES=40\n\tB\tlast\n", 2, 3, 0),
        // Of two lines of the same text, the earlier one is taken.
        run("ATieTakesTheEarlierLine", "A\tx\nW\tx\n", "x\n", "A|B\tx\nW\tx\n", 1, 0, 0),
        // A line that Beta takes part in already counts for more.
        run("ALineOfTheConfigurationAlreadyIsPreferred", "A\tREM\n-W\tREM\n", "REM\n", "A\tREM\n-W\tREM\n", 1, 0, 0),
        run("ARepeatedTextPairsInOrder", "A\tx\nA\ty\nW\tx\n", "x\nx\n", "A|B\tx\nA\ty\nW|B\tx\n", 2, 0, 0),
        // The text is compared byte for byte: case and blanks count.
        run("NothingToShareAddsAtTheEnd", "A\tfiles=30\nA\t FILES=30\n", "FILES=30\n",
            "A\tfiles=30\nA\t FILES=30\n\tB\tFILES=30\n", 0, 1, 0),
        // A line Beta would take part in and the line file lacks leaves it.
        run("ALineOfTheConfigurationNotInTheLineFileLeavesIt", "-W\tFILES=20\nA|-W\tBUFFERS=9\n", "LASTDRIVE=Z\n",
            "-W&-B\tFILES=20\n(A|-W)&-B\tBUFFERS=9\n\tB\tLASTDRIVE=Z\n", 0, 1, 2),
        {.name = "ALineThatCannotLeaveStopsTheRun",
         .before = {{"bootmix.cfg", Dos(menu + "[file=X]\nA\tok\n-W\t" + longText + "\n")}, {"b.txt", Dos("ok\n")}},
         .args = {"-S", "Beta", "X=b.txt"},
         .output = kBanner + Reading("bootmix.cfg") + Adding("Beta") + Merging("b.txt", "X") +
                   "Error: line 6 can't leave out configuration 'Beta'.\n",
         .exitCode = 1},
        // Its expression would fill the checker's stacks in parentheses.
        {.name = "AnExpressionThatCannotTakeTheParenthesesStopsTheRun",
         .before = {{"bootmix.cfg", Dos(menu + "[file=X]\n---(C--(ACC))A\tx\n")}, {"b.txt", Dos("y\n")}},
         .args = {"-Q", "-S", "Beta", "X=b.txt"},
         .output = kBanner + "Error: line 5 can't leave out configuration 'Beta'.\n",
         .exitCode = 1},
        // The second line file of a section is what the configuration has:
        // the line the first added for it alone goes.
        {.name = "ASectionNamedTwiceKeepsTheSecondFilesLines",
         .before = {{"bootmix.cfg", Dos(menu + "[file=X]\nA\tx\n")}, {"a.txt", Dos("one\n")}, {"b.txt", Dos("two\n")}},
         .args = {"-S", "Beta", "X=a.txt", "X=b.txt"},
         .output = kBanner + Reading("bootmix.cfg") + Adding("Beta") + Merging("a.txt", "X") + Shared(0, 1, 0) +
                   Merging("b.txt", "X") + Shared(0, 1, 1) + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos(newMenu + "[file=X]\nA\tx\n\tB\ttwo\n")},
                        {"a.txt", Dos("one\n")},
                        {"b.txt", Dos("two\n")}}},
        {.name = "ANewSectionGetsEveryLine",
         .before = {{"bootmix.cfg", Dos(menu)}, {"b.txt", Dos("one\n\ntwo\n")}},
         .args = {"-S", "Beta", "Y=b.txt"},
         .output = kBanner + Reading("bootmix.cfg") + Adding("Beta") + NewSection("Y") + Merging("b.txt", "Y") +
                   Shared(0, 2, 0) + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", Dos(newMenu + "[file=Y]\n\tB\tone\n\tB\ttwo\n")},
                        {"b.txt", Dos("one\n\ntwo\n")}}},
    };
}
INSTANTIATE_TEST_SUITE_P(Sharing, EnmixRun, testing::ValuesIn(SharingCases()), CaseName);

// Replacing (-R): an existing configuration's lines become the line
// file's, in place; the menu and every other configuration stay.
std::vector<Case> ReplacingCases() {
    // Unlike a run that adds, no "Adding" line is expected, since the menu entry is there and
    // keeps its ID. The counts are handed in as finished text and stand between "Merging" and
    // "Updating".
    auto run = [](const char *name, const std::string &cfg, const std::string &lines, const std::string &after,
                  const std::string &counts) {
        return Case{
            .name = name,
            .before = {{"bootmix.cfg", Dos(cfg)}, {"a.txt", Dos(lines)}},
            .args = {"-R", "Alpha", "X=a.txt"},
            .output = kBanner + Reading("bootmix.cfg") + Merging("a.txt", "X") + counts + Updating("bootmix.cfg"),
            .after = Files{{"bootmix.cfg", Dos(after)}, {"a.txt", Dos(lines)}}};
    };
    // The expected text is passed without the banner because the refusals come at different
    // stages: a missing section=file argument is noticed before the file is read, the other two
    // only after the "Reading" line.
    auto refused = [](const char *name, const std::string &cfg, std::vector<std::string> args,
                      const std::string &said) {
        return Case{.name = name,
                    .before = {{"bootmix.cfg", Dos(cfg)}, {"a.txt", Dos("x\n")}},
                    .args = std::move(args),
                    .output = kBanner + said,
                    .exitCode = 1};
    };
    const std::string menu = "[menu]\n\tA\tAlpha\n\tW\tWindows\n";
    // In the first case DOS=HIGH and OLD have the tag A alone and are removed, HIMEM keeps "A|W",
    // and NEW changes from W to "W|A": 2 shared, 0 added, 2 taken out. In the second, Alpha has A
    // and B, but Beta has B as well, so only A is Alpha's own. "B&-A" therefore drops Alpha and
    // keeps Beta. When another entry has the same single ID there is no letter to tell the two
    // apart, and the run is refused.
    return {
        // Its lines the line file lacks lose its ID as a deletion takes it
        // out; a line left naming nothing goes.
        run("LinesItAloneHadGoAndTheRestIsShared", menu + "[file=X]\nA\tDOS=HIGH\nA|W\tHIMEM\nA\tOLD\nW\tNEW\n",
            "HIMEM\nNEW\n", menu + "[file=X]\nA|W\tHIMEM\nW|A\tNEW\n", Shared(2, 0, 2)),
        // A line it takes part in through an ID it shares leaves it by its
        // own ID.
        run("ALineOfASharedIdLeavesByItsOwnId", "[menu]\n\tAB\tAlpha\n\tB\tBeta\n[file=X]\nB\tSHARED\nA\tMINE\n",
            "MINE\n", "[menu]\n\tAB\tAlpha\n\tB\tBeta\n[file=X]\nB&-A\tSHARED\nA\tMINE\n", Shared(1, 0, 1)),
        refused("NeedsALineFile", menu, {"-R", "Alpha"}, "Error: -R needs a section=file argument.\n"),
        refused("NoConfigurationOfThatName", menu, {"-R", "Zed", "X=a.txt"},
                Reading("bootmix.cfg") + "Error: no configuration 'Zed'.\n"),
        refused("NoIdOfItsOwn", "[menu]\n\tA\tAlpha\n\tA\tOther\n", {"-R", "Alpha", "X=a.txt"},
                Reading("bootmix.cfg") + "Error: configuration 'Alpha' has no ID of its own.\n"),
    };
}
INSTANTIATE_TEST_SUITE_P(Replacing, EnmixRun, testing::ValuesIn(ReplacingCases()), CaseName);

// A section that matches only by the base name of the file is used when
// the user says so.
std::vector<Case> BaseNameCases() {
    // Neither section is called just CONFIG.SYS, so the argument can match only by the file name
    // at the end of C:\CONFIG.SYS, and that is what leads to a question.
    const std::string cfg = Dos(
        "[menu]\n\tA\tAlpha\n"
        "[file=C:\\CONFIG.SYS]\n\tA\tFILES=30\n"
        "[file=C:\\AUTOEXEC.BAT]\n\tA\t@ECHO OFF\n");
    const std::string mergedThere = Dos(
        "[menu]\n\tA\tAlpha\n\tB\tBeta\n"
        "[file=C:\\CONFIG.SYS]\n\tA\tFILES=30\n\tB\tBUFFERS=20\n"
        "[file=C:\\AUTOEXEC.BAT]\n\tA\t@ECHO OFF\n");
    // After a no the section is made at the end of the file under the name as given, without the
    // drive, and C:\CONFIG.SYS keeps its lines.
    const std::string madeNew = Dos(
        "[menu]\n\tA\tAlpha\n\tB\tBeta\n"
        "[file=C:\\CONFIG.SYS]\n\tA\tFILES=30\n"
        "[file=C:\\AUTOEXEC.BAT]\n\tA\t@ECHO OFF\n"
        "[file=CONFIG.SYS]\n\tB\tBUFFERS=20\n");
    const std::string buffers = Dos("BUFFERS=20\n");
    const std::string asked = kBanner + Reading("bootmix.cfg") + Adding("Beta") +
                              Question("CONFIG.SYS", "C:\\CONFIG.SYS");
    // One flag decides both the expected messages and the expected file, so the two cannot
    // disagree within a case.
    auto answered = [&](const std::string &name, const std::string &answer, bool yes) {
        return Case{.name = name,
                    .before = {{"bootmix.cfg", cfg}, {"new.sys", buffers}},
                    .args = {"Beta", "CONFIG.SYS=new.sys"},
                    .input = answer,
                    .output = asked +
                              (yes ? Merging("new.sys", "C:\\CONFIG.SYS")
                                   : NewSection("CONFIG.SYS") + Merging("new.sys", "CONFIG.SYS")) +
                              Updating("bootmix.cfg"),
                    .after = Files{{"bootmix.cfg", yes ? mergedThere : madeNew}, {"new.sys", buffers}}};
    };
    // Both sections match by base name, and they are offered one at a time in file order. The
    // answers n and y send the line to D:, which shows that a no goes on to the next candidate
    // instead of making a new section straight away.
    const std::string twoDrives = Dos("[menu]\n\tA\tAlpha\n[file=C:\\CONFIG.SYS]\n[file=D:\\CONFIG.SYS]\n");
    // 3 + 250 + 11 = 264 characters, more than the 247 that a new section header can hold. The
    // length matters only if the header has to be written: after a yes the existing section is
    // used and the name is never stored.
    const std::string deep = "C:\\" + Repeat(250, 'd') + "\\CONFIG.SYS";
    const std::string two = Dos("[menu]\n\tA\tAlpha\n[file=C:\\CONFIG.SYS]\n[file=C:\\AUTOEXEC.BAT]\n");
    // Two questions: the first answer is a yes of any length, the second a no.
    auto longAnswer = [&](const std::string &name, const std::string &yes) {
        // The whole first line has to be used up by the first question. If only 255 of the 1000 y
        // characters were taken, the rest would answer the second question with yes, and
        // AUTOEXEC.BAT would go into the section on C: instead of a new one. With 255 the line
        // feed comes right behind the characters that count.
        return Case{
            .name = name,
            .before = {{"bootmix.cfg", two}, {"new.sys", buffers}, {"new.bat", Dos("@ECHO OFF\n")}},
            .args = {"-Q", "Beta", "CONFIG.SYS=new.sys", "AUTOEXEC.BAT=new.bat"},
            .input = yes + "\nn\n",
            .output = kBanner + Question("CONFIG.SYS", "C:\\CONFIG.SYS") + Question("AUTOEXEC.BAT", "C:\\AUTOEXEC.BAT"),
            .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=C:\\CONFIG.SYS]\n\tB\tBUFFERS=20\n"
                                               "[file=C:\\AUTOEXEC.BAT]\n[file=AUTOEXEC.BAT]\n\tB\t@ECHO OFF\n")},
                           {"new.sys", buffers},
                           {"new.bat", Dos("@ECHO OFF\n")}}};
    };
    // An answer is a yes if its first character after blanks is y or Y, whatever follows; an empty
    // line, the end of input and "ok" are a no. After 300 blanks the y lies beyond the 255
    // characters that count, so that is a no as well. A full match of the name, ignoring case, is
    // used without asking, even if a section that matches by base name comes earlier. "DIR/X.INI"
    // is one file name, since only the backslash and the drive's colon separate.
    return {
        answered("AnswerY", "y\n", true),
        answered("AnswerYesWithBlanks", " Yes \n", true),
        answered("AnswerYAndMore", "Y!\n", true),
        answered("AnswerN", "n\n", false),
        answered("AnswerEmpty", "\n", false),
        answered("AnswerOk", "ok\n", false),
        answered("EndOfInputIsNo", "", false),
        answered("AnswerWithoutLineEnd", "y", true),
        answered("OnlyTheFirst255CharactersOfAnAnswerCount", Repeat(300, ' ') + "y\n", false),
        {.name = "QuestionsInSectionOrder",
         .before = {{"bootmix.cfg", twoDrives}, {"new.sys", buffers}},
         .args = {"-Q", "Beta", "CONFIG.SYS=new.sys"},
         .input = "n\ny\n",
         .output = kBanner + Question("CONFIG.SYS", "C:\\CONFIG.SYS") + Question("CONFIG.SYS", "D:\\CONFIG.SYS"),
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=C:\\CONFIG.SYS]\n[file=D:\\CONFIG.SYS]\n"
                             "\tB\tBUFFERS=20\n")},
                        {"new.sys", buffers}}},
        {.name = "BaseNameAfterADriveInAnyCase",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=A:autoexec.bat]\n")}, {"new.bat", buffers}},
         .args = {"-Q", "Beta", "AUTOEXEC.BAT=new.bat"},
         .input = "y\n",
         .output = kBanner + Question("AUTOEXEC.BAT", "A:autoexec.bat"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=A:autoexec.bat]\n\tB\tBUFFERS=20\n")},
                        {"new.bat", buffers}}},
        {.name = "BaseNamesOfBothSides",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=C:\\DOS\\X.INI]\n")}, {"x.ini", buffers}},
         .args = {"-Q", "Beta", "E:\\X.INI=x.ini"},
         .input = "y\n",
         .output = kBanner + Question("E:\\X.INI", "C:\\DOS\\X.INI"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=C:\\DOS\\X.INI]\n\tB\tBUFFERS=20\n")},
                        {"x.ini", buffers}}},
        {.name = "ExactNameBeatsAnEarlierBaseName",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=C:\\CONFIG.SYS]\n[file=config.sys]\n")},
                    {"new.sys", buffers}},
         .args = {"-Q", "Beta", "CONFIG.SYS=new.sys"},
         .input = "y\n",
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=C:\\CONFIG.SYS]\n[file=config.sys]\n"
                                            "\tB\tBUFFERS=20\n")},
                        {"new.sys", buffers}}},
        // The key of the warnings prompt is one byte; the answer is the
        // line after it.
        {.name = "KeyThenAnswerFromOneInput",
         .before = {{"bootmix.cfg", Dos("stray line\n[menu]\n\tA\tAlpha\n[file=C:\\CONFIG.SYS]\n")},
                    {"new.sys", buffers}},
         .args = {"-Q", "Beta", "CONFIG.SYS=new.sys"},
         .input = "xy\n",
         .output = kBanner + Unrecognized(1, "bootmix.cfg") + kPrompt + Question("CONFIG.SYS", "C:\\CONFIG.SYS"),
         .after = Files{{"bootmix.cfg", Dos("stray line\n[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=C:\\CONFIG.SYS]\n"
                                            "\tB\tBUFFERS=20\n")},
                        {"new.sys", buffers}}},
        {.name = "SlashSeparatesNothing",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=DIR/X.INI]\n")}, {"x.ini", buffers}},
         .args = {"-Q", "Beta", "X.INI=x.ini"},
         .input = "y\n",
         .output = kBanner,
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=DIR/X.INI]\n[file=X.INI]\n"
                                            "\tB\tBUFFERS=20\n")},
                        {"x.ini", buffers}}},
        // A name too long for a new section's header is fine for a section
        // that is there already.
        {.name = "LongNameIntoAnExistingSection",
         .before = {{"bootmix.cfg", cfg}, {"new.sys", buffers}},
         .args = {"Beta", deep + "=new.sys"},
         .input = "y\n",
         .output = kBanner + Reading("bootmix.cfg") + Adding("Beta") + Question(deep, "C:\\CONFIG.SYS") +
                   Merging("new.sys", "C:\\CONFIG.SYS") + Updating("bootmix.cfg"),
         .after = Files{{"bootmix.cfg", mergedThere}, {"new.sys", buffers}}},
        {.name = "LongNameForANewSection",
         .before = {{"bootmix.cfg", cfg}, {"new.sys", buffers}},
         .args = {"-Q", "Beta", deep + "=new.sys"},
         .input = "n\n",
         .output = kBanner + Question(deep, "C:\\CONFIG.SYS") + Failure("Bad file section name '" + deep + "'.\n"),
         .exitCode = 1},
        longAnswer("AnswerOf1000CharactersIsOneLine", Repeat(1000, 'y')),
        longAnswer("AnswerOf255CharactersIsOneLine", Repeat(255, 'y')),
    };
}
INSTANTIATE_TEST_SUITE_P(BaseName, EnmixRun, testing::ValuesIn(BaseNameCases()), CaseName);

// Lines that would not read back as written are refused, and so are line
// files that cannot be read whole.
std::vector<Case> LimitCases() {
    // "[file=" and "]" add 7 characters: 7 + 247 = 254, and 255 with the line feed, the same bound
    // as for a menu line. One more character no longer fits.
    const std::string section247 = Repeat(247, 's');
    const std::string section248 = Repeat(248, 's');
    // The tag "\tB\t" takes 3 characters, so 251 make a line of 254, again 255 with its line feed.
    // The limit is thus set by the line that will be written, not by the line file.
    const std::string fits = Repeat(251, 'f');  // 252 characters with its line feed
    const std::string tooLong = Repeat(252, 't');
    const std::string one = Dos("ONE\n");
    // These runs begin without a bootmix.cfg, hence the new menu section and no "Reading" line.
    const std::string started = kBanner + kNewMenu + Adding("Beta");
    // The bytes of the line file are taken as given, so a case can choose its own line ends, while
    // the expected section text gets CR LF here. The CR of a CR LF pair does not count towards the
    // limit: the same 251 characters fit with either line end.
    auto lineFile = [&](const std::string &name, const std::string &bytes, const std::string &after) {
        return Case{.name = name,
                    .before = {{"long.txt", bytes}},
                    .args = {"-Q", "Beta", "X=long.txt"},
                    .output = kBanner,
                    .after = Files{{"long.txt", bytes}, {"bootmix.cfg", Dos("[menu]\n\tB\tBeta\n[file=X]\n" + after)}}};
    };
    auto refused = [&](const std::string &name, const std::string &bytes, int line) {
        return Case{.name = name,
                    .before = {{"long.txt", bytes}},
                    .args = {"Beta", "X=long.txt"},
                    .output = started + Failure("Line " + std::to_string(line) + " of file 'long.txt' is too long.\n"),
                    .exitCode = 1};
    };
    // A line break in a section name would spread the header over two lines, so it gets the same
    // refusal as a name that is too long. The texts with a NUL are built with an explicit length
    // because a plain literal would end at the NUL. A line holding nothing but a NUL must not pass
    // for a blank line and be skipped. Opening a directory may succeed, so its error speaks of
    // reading, not of opening.
    return {
        {.name = "SectionNameOf247Characters",
         .before = {{"one.txt", one}},
         .args = {"-Q", "Beta", section247 + "=one.txt"},
         .output = kBanner,
         .after = Files{{"one.txt", one},
                        {"bootmix.cfg", Dos("[menu]\n\tB\tBeta\n[file=" + section247 + "]\n\tB\tONE\n")}}},
        {.name = "SectionNameOf248Characters",
         .before = {{"one.txt", one}},
         .args = {"-Q", "Beta", section248 + "=one.txt"},
         .output = kBanner + Failure("Bad file section name '" + section248 + "'.\n"),
         .exitCode = 1},
        {.name = "SectionNameWithLineFeed",
         .before = {{"one.txt", one}, {"bootmix.cfg", kAlphaCfg}},
         .args = {"-Q", "Beta", "CONFIG\n.SYS=one.txt"},
         .output = kBanner + Failure("Bad file section name 'CONFIG\n.SYS'.\n"),
         .exitCode = 1},
        {.name = "SectionNameWithCarriageReturn",
         .before = {{"one.txt", one}},
         .args = {"-Q", "Beta", "CONFIG.SYS\r=one.txt"},
         .output = kBanner + Failure("Bad file section name 'CONFIG.SYS\r'.\n"),
         .exitCode = 1},
        lineFile("LineOf252CharactersWithLineFeed", "ONE\n" + fits + "\n", "\tB\tONE\n\tB\t" + fits + "\n"),
        lineFile("LineOf252CharactersWithCrLf", Dos("ONE\n" + fits + "\n"), "\tB\tONE\n\tB\t" + fits + "\n"),
        lineFile("LastLineOf251CharactersWithoutLineFeed", "ONE\n" + fits, "\tB\tONE\n\tB\t" + fits + "\n"),
        refused("LineOf253CharactersWithLineFeed", "ONE\n\n" + tooLong + "\nTWO\n", 3),
        refused("LastLineOf252CharactersWithoutLineFeed", Dos("ONE\n") + tooLong, 2),
        refused("LineOf1000Characters", Repeat(1000, 'l') + "\n", 1),
        {.name = "LineFileThatIsADirectory",
         .before = {{"adir/", ""}},
         .args = {"Beta", "X=adir"},
         .output = started + Failure("Can't read file 'adir'.\n"),
         .exitCode = 1},
        {.name = "LineFileWithANulCharacter",
         .before = {{"nul.txt", std::string("ONE\nT\0O\n", 8)}},
         .args = {"Beta", "X=nul.txt"},
         .output = started + Failure("NUL character in file 'nul.txt'.\n"),
         .exitCode = 1},
        {.name = "LineFileWithANulLineThatLooksBlank",
         .before = {{"nul.txt", std::string("ONE\n\0\nTWO\n", 9)}},
         .args = {"-Q", "Beta", "X=nul.txt"},
         .output = kBanner + Failure("NUL character in file 'nul.txt'.\n"),
         .exitCode = 1},
    };
}
INSTANTIATE_TEST_SUITE_P(Limits, EnmixRun, testing::ValuesIn(LimitCases()), CaseName);

// On a terminal, what the program prints shows every line feed as CR LF.
std::string OnTerminal(const std::string &text) { return Dos(text); }

TEST(EnmixOnATerminal, WarningsPromptReadsOneKeyWithoutEcho) {
    // The same stray line as in the warning cases, now with the output split at the prompt: one
    // part has to be there before a key is typed, the other belongs to the run that goes on. The
    // file afterwards shows that the stray line stayed and Beta was added.
    harness::ExpectWarningsPrompt({.argv = {ENMIX, "Beta"},
                                   .file = Dos("stray line\n[menu]\n\tA\tAlpha\n"),
                                   .beforePrompt = kBanner + Reading("bootmix.cfg") + Unrecognized(1, "bootmix.cfg"),
                                   .afterGoingOn = Adding("Beta") + Updating("bootmix.cfg"),
                                   .fileAfter = Dos("stray line\n[menu]\n\tA\tAlpha\n\tB\tBeta\n")});
}

// The non-blank lines of a text, each without its line end, as show prints
// them.
std::string NonBlankLines(const std::string &text) {
    // Works one character at a time: line collects the current line and kept the finished ones.
    // Carriage returns are dropped wherever they stand, so files with CR LF and with LF ends give
    // the same result.
    std::string kept, line;
    // The extra line feed completes a last line that has none. If the text already ends in one, it
    // only makes an empty line more, which is dropped below: "a\r\n \t\r\nb" and the same text
    // with a final line feed both give "a\nb\n".
    for (char c : text + "\n") {
        if (c != '\n') {
            if (c != '\r') line += c;
            continue;
        }
        // Only the test for blankness ignores white space. A line that is kept keeps its leading
        // and trailing blanks, because the comparison is meant to be exact.
        if (line.find_first_not_of(" \t\v\f\r") != std::string::npos) kept += line + "\n";
        line.clear();
    }
    return kept;
}

// Real start-up files added in turn with -S: each configuration shows
// exactly its files' lines, the others keep theirs, and the same pair
// added again shares every line.
TEST(EnmixSharing, CorpusFilesAddedInTurn) {
    harness::ScratchDir dir;
    const std::string corpus = CORPUS_DIR;
    struct Add {
        const char *name, *config, *autoexec;
    };
    // The third entry repeats the files of the first under another name. The second in between
    // brings in lines of its own, so the sharing has to work in a file that holds more than the
    // matching lines.
    const Add adds[] = {{"SvarDOS", "svardos-config.sys", "svardos-autoexec.bat"},
                        {"MS-DOS 6.22", "msdos622-menu-config.sys", "msdos622-menu-autoexec.bat"},
                        {"SvarDOS again", "svardos-config.sys", "svardos-autoexec.bat"}};
    // Returns just the output and not the exit code, so a show that failed is noticed only by its
    // text differing from the expected lines.
    auto show = [&](const char *name, const char *section) {
        return harness::Run({BOOTMIX, "show", name, section}, "", dir.path, {}).output;
    };
    for (std::size_t k = 0; k < std::size(adds); ++k) {
        SCOPED_TRACE(adds[k].name);
        // What the earlier configurations show, taken before this run changes the file. The list
        // is empty for the first addition and holds four texts for the third: two configurations
        // with two sections each.
        std::vector<std::string> before;
        for (std::size_t earlier = 0; earlier < k; ++earlier)
            for (const char *section : {"CONFIG.SYS", "AUTOEXEC.BAT"})
                before.push_back(show(adds[earlier].name, section));
        // The file is not made beforehand: the first of these runs creates it in the scratch
        // directory, and the later ones add to what they find there. A failed run ends the test,
        // since the comparisons after it would say nothing.
        harness::Outcome outcome = harness::Run(
            {ENMIX, "-Q", "-S", adds[k].name, std::string("CONFIG.SYS=") + corpus + "/" + adds[k].config,
             std::string("AUTOEXEC.BAT=") + corpus + "/" + adds[k].autoexec},
            "", dir.path, {});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        EXPECT_EQ(show(adds[k].name, "CONFIG.SYS"), NonBlankLines(harness::ReadBytes(corpus + "/" + adds[k].config)));
        EXPECT_EQ(show(adds[k].name, "AUTOEXEC.BAT"),
                  NonBlankLines(harness::ReadBytes(corpus + "/" + adds[k].autoexec)));
        // Steps through the saved texts in the order in which they were stored, so this pair of
        // loops has to visit configurations and sections exactly as the pair above does.
        std::size_t at = 0;
        for (std::size_t earlier = 0; earlier < k; ++earlier)
            for (const char *section : {"CONFIG.SYS", "AUTOEXEC.BAT"})
                EXPECT_EQ(show(adds[earlier].name, section), before[at++]) << adds[earlier].name << " " << section;
    }
    // The third shares every line of the first: the file grew by its menu
    // line alone.
    harness::Outcome again = harness::Run(
        {ENMIX, "-S", "SvarDOS thrice", "CONFIG.SYS=" + corpus + "/svardos-config.sys"}, "", dir.path, {});
    // The blank ahead of the 0 matters: without it "10 added" would match as well. The run is made
    // without -Q because the line with the counts is progress output.
    EXPECT_NE(again.output.find(" 0 added, 0 taken out.\n"), std::string::npos) << again.output;
}

// The question has no line feed at its end, so a program that leaves it in an output buffer would
// wait for an answer to a question nobody has seen. Here nothing is typed until the question has
// arrived.
TEST(EnmixOnATerminal, QuestionShowsBeforeTheAnswerIsRead) {
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=C:\\CONFIG.SYS]\n"));
    harness::WriteBytes(dir / "new.sys", Dos("BUFFERS=20\n"));
    harness::Terminal terminal({ENMIX, "-Q", "Beta", "CONFIG.SYS=new.sys"}, dir.path);
    // Returns what came before the question, which under -Q is the banner alone. It is compared in
    // its terminal form, with CR LF ends.
    EXPECT_EQ(terminal.ReadUntil(Question("CONFIG.SYS", "C:\\CONFIG.SYS")), OnTerminal(kBanner));
    // The Enter key sends a carriage return, which a terminal in its usual line mode hands to the
    // program as a line feed. The program therefore gets the complete line "y".
    terminal.Type("y\r");
    // After the echo nothing more may come, since -Q holds back the "Merging" and "Updating"
    // lines. The file checked at the end is what shows that the yes was understood.
    EXPECT_EQ(terminal.ReadRest(), "y\r\n");  // the terminal's own echo of the typed line
    int status = terminal.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"),
              Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=C:\\CONFIG.SYS]\n\tB\tBUFFERS=20\n"));
}

}  // namespace
