// End-to-end runs of the built Unmix, and of Enmix and Unmix one after the
// other. Every case starts the program in a fresh scratch directory with its
// own environment, arguments and standard input, and checks what it printed,
// its exit code, and the bytes of every file in the directory afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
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

using harness::Piece;

// What Unmix prints.
const std::string &kBanner = harness::kUnmixBanner;
const std::string &kHelp = harness::kUnmixHelp;
const std::string kNoMatch = "No matching configuration name. Configuration file not changed.\n";

std::string Deleted(const std::string &name) { return "Configuration \"" + name + "\" deleted.\n"; }
std::string Ask(const std::string &name) { return "Delete configuration \"" + name + "\"? "; }
std::string NoSections(const std::string &path) {
    return "Error: The CFG file " + path + " has no file sections.\n" + kNotChanged;
}
std::string NoMenu(const std::string &path) {
    return "Error: The CFG file " + path + " has no menu section.\n" + kNotChanged;
}

struct UnmixRun : testing::TestWithParam<Case> {};

TEST_P(UnmixRun, Case) { harness::RunCase(UNMIX, GetParam()); }

// Three configurations.
const std::string kThree = Dos(
    "[menu]\n\tA\tAlpha\n\tB\tBeta\n\tC\tGamma\n"
    "[file=CONFIG.SYS]\nA|B FILES=30\nB BUFFERS=20\n; end\n");

// The command lines of Unmix's own: it takes one name and nothing else. The
// start that both tools share is in toolflow_test.cpp.
std::vector<Case> CommandLineCases() {
    const Files existing = {{"bootmix.cfg", kThree}};
    return {
        {.name = "TwoNames",
         .before = existing,
         .args = {"Alpha", "Beta"},
         .output = kBanner + Failure("Bad positional arguement?") + kHelp,
         .exitCode = 1},
        {.name = "DashDashHelpWhereTheParserWouldFail",
         .before = existing,
         .args = {"Alpha", "Beta", "--help"},
         .output = kBanner + kHelp,
         .exitCode = 1},
        // After "--" the argument is the name, whatever it looks like: the
        // way to delete what an earlier Enmix added under such a name.
        {.name = "DashDashBeforeANameLikeAnOption",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tH\t-h\n[file=X]\nA|H x\nH y\n")}},
         .args = {"--", "-h"},
         .output = kBanner + Deleted("-h"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\nA   x\n")}}},
        {.name = "DashDashBeforeAQuestionMark",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tQ\t?\n[file=X]\nQ y\n")}},
         .args = {"--", "?"},
         .output = kBanner + Deleted("?"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\n")}}},
        {.name = "DashDashThenTwoNames",
         .before = existing,
         .args = {"--", "Beta", "-h"},
         .output = kBanner + Failure("Bad positional arguement?") + kHelp,
         .exitCode = 1},
        // The name loses its outer white space, as the reader reads it; an
        // empty name still offers every configuration.
        {.name = "NameWithOuterBlanksIsTrimmed",
         .before = existing,
         .args = {"  Beta\t"},
         .output = kBanner + Deleted("Beta"),
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tA\tAlpha\n\tC\tGamma\n[file=CONFIG.SYS]\nA   FILES=30\n; end\n")}}},
        {.name = "BlankNameOffersEveryConfiguration",
         .before = existing,
         .args = {" "},
         .input = "n\nn\nn\n",
         .output = kBanner + Ask("Alpha") + Ask("Beta") + Ask("Gamma") + kNoMatch,
         .exitCode = 1},
    };
}
INSTANTIATE_TEST_SUITE_P(CommandLine, UnmixRun, testing::ValuesIn(CommandLineCases()), CaseName);

// Files that cannot hold a configuration, and the reader's warnings, which
// stop the run for a key: any byte goes on, ESC or the end of input stops.
std::vector<Case> ContentCases() {
    const std::string warned = Dos("stray line\n[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\nA|B x\n");
    const std::string upToPrompt = kBanner + Unrecognized(1, "bootmix.cfg") + kPrompt;
    return {
        {.name = "FileOfZeroBytes",
         .before = {{"bootmix.cfg", ""}},
         .args = {"Beta"},
         .output = kBanner + NoSections("bootmix.cfg"),
         .exitCode = 1},
        {.name = "MenuWithoutFileSections",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n")}},
         .args = {"Beta"},
         .output = kBanner + NoSections("bootmix.cfg"),
         .exitCode = 1},
        {.name = "FileSectionsWithoutMenu",
         .before = {{"bootmix.cfg", Dos("; no menu\n[file=CONFIG.SYS]\nB FILES=30\n[file=AUTOEXEC.BAT]\n")}},
         .args = {"Beta"},
         .output = kBanner + NoMenu("bootmix.cfg"),
         .exitCode = 1},
        {.name = "MenuHeaderWithoutRecordsIsNoMenu",
         .before = {{"bootmix.cfg", Dos("[menu]\n; none yet\n\n[file=CONFIG.SYS]\nB FILES=30\n")}},
         .args = {"Beta"},
         .output = kBanner + NoMenu("bootmix.cfg"),
         .exitCode = 1},
        {.name = "NeitherGetsOnlyTheFirstMessage",
         .before = {{"bootmix.cfg", Dos("; only a comment\n\n")}},
         .args = {"Beta"},
         .output = kBanner + NoSections("bootmix.cfg"),
         .exitCode = 1},
        {.name = "FileSectionWithoutLinesCounts",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=CONFIG.SYS]\n; empty\n")}},
         .args = {"Beta"},
         .output = kBanner + Deleted("Beta"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=CONFIG.SYS]\n; empty\n")}}},
        {.name = "WarningsButNoMenuAsksForNoKey",
         .before = {{"bootmix.cfg", Dos("[menu]\nB\n[file=X]\nB x\n")}},
         .args = {"Beta"},
         .input = "x",
         .output = kBanner + Warning(2, "bootmix.cfg", "Malformed Config Line") + NoMenu("bootmix.cfg"),
         .exitCode = 1},
        {.name = "WarningsAndAnyByteGoesOn",
         .before = {{"bootmix.cfg", warned}},
         .args = {"Beta"},
         .input = "x",
         .output = upToPrompt + Deleted("Beta"),
         .after = Files{{"bootmix.cfg", Dos("stray line\n[menu]\n\tA\tAlpha\n[file=X]\nA   x\n")}}},
        {.name = "WarningsAndEscStops",
         .before = {{"bootmix.cfg", warned}},
         .args = {"Beta"},
         .input = "\x1b",
         .output = upToPrompt + kNotChanged,
         .exitCode = 1},
        {.name = "WarningsAndEndOfInputStops",
         .before = {{"bootmix.cfg", warned}},
         .args = {"Beta"},
         .output = upToPrompt + kNotChanged,
         .exitCode = 1},
        // The key takes one byte; the question reads the line after it.
        {.name = "WarningsKeyThenAnswer",
         .before = {{"bootmix.cfg", warned}},
         .args = {"Be"},
         .input = "ny\n",
         .output = upToPrompt + Ask("Beta") + Deleted("Beta"),
         .after = Files{{"bootmix.cfg", Dos("stray line\n[menu]\n\tA\tAlpha\n[file=X]\nA   x\n")}}},
        {.name = "WarningsOfExpressionsAndMenuTokens",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB,\tBeta\n[file=X]\nA| x\nB&(A y\n")}},
         .args = {"Alpha"},
         .input = "\r",
         .output = kBanner + Warning(3, "bootmix.cfg", "Illegal flag character: ','") +
                   Warning(5, "bootmix.cfg", "Bad expression: A|") + Warning(6, "bootmix.cfg", "Bad expression: B&(A") +
                   kPrompt + Deleted("Alpha"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tB,\tBeta\n[file=X]\nB&(  y\n")}}},
        {.name = "NoSuchName",
         .before = {{"bootmix.cfg", kThree}},
         .args = {"Delta"},
         .output = kBanner + kNoMatch,
         .exitCode = 1},
    };
}
INSTANTIATE_TEST_SUITE_P(Content, UnmixRun, testing::ValuesIn(ContentCases()), CaseName);

// Finding the configuration: an exact name without a question, otherwise
// every name that begins with the given text, each with a question.
const std::string kDos = Dos(
    "[menu]\n\tD\tDOS 6\n\tS\tdosshell\n\tW\tWindows\n"
    "[file=CONFIG.SYS]\nD|S|W FILES=30\nD DEVICE=EMM386.EXE\nS SHELL=DOSSHELL\nW DEVICE=HIMEM.SYS\n");

// The same file with the configurations named by their IDs deleted.
std::string DosWithout(const std::string &ids) {
    const std::map<std::string, std::string> files = {
        {"D",
         "[menu]\n\tS\tdosshell\n\tW\tWindows\n"
         "[file=CONFIG.SYS]\nS|W   FILES=30\nS SHELL=DOSSHELL\nW DEVICE=HIMEM.SYS\n"},
        {"S",
         "[menu]\n\tD\tDOS 6\n\tW\tWindows\n"
         "[file=CONFIG.SYS]\nD|W   FILES=30\nD DEVICE=EMM386.EXE\nW DEVICE=HIMEM.SYS\n"},
        {"W",
         "[menu]\n\tD\tDOS 6\n\tS\tdosshell\n"
         "[file=CONFIG.SYS]\nD|S   FILES=30\nD DEVICE=EMM386.EXE\nS SHELL=DOSSHELL\n"},
        {"DS", "[menu]\n\tW\tWindows\n[file=CONFIG.SYS]\nW     FILES=30\nW DEVICE=HIMEM.SYS\n"},
        {"DW", "[menu]\n\tS\tdosshell\n[file=CONFIG.SYS]\nS     FILES=30\nS SHELL=DOSSHELL\n"},
        {"SW", "[menu]\n\tD\tDOS 6\n[file=CONFIG.SYS]\nD     FILES=30\nD DEVICE=EMM386.EXE\n"},
    };
    return Dos(files.at(ids));
}

std::vector<Case> MatchCases() {
    const Files dos = {{"bootmix.cfg", kDos}};
    auto without = [](const std::string &ids) { return Files{{"bootmix.cfg", DosWithout(ids)}}; };
    // The two questions for 'dos', answered; which records go.
    auto answered = [&](const std::string &name, const std::string &input, bool first, bool second) {
        std::string output = kBanner + Ask("DOS 6") + (first ? Deleted("DOS 6") : "") + Ask("dosshell") +
                             (second ? Deleted("dosshell") : "");
        std::string ids = std::string(first ? "D" : "") + (second ? "S" : "");
        Case c{.name = name, .before = dos, .args = {"dos"}, .input = input, .output = output};
        if (ids.empty()) {
            c.output += kNoMatch;
            c.exitCode = 1;
        } else {
            c.after = without(ids);
        }
        return c;
    };
    const std::string names = Dos(
        "[menu]\n\tD\tDOS\n\tS\tDOS 6\n\tH\tdosshell\n[file=CONFIG.SYS]\nD|S|H FILES=30\nD x\n");
    const std::string twins = Dos("[menu]\n\tA\tAlpha\n\tB\tALPHA\n[file=CONFIG.SYS]\nA x\nB y\nA|B z\n");
    std::vector<Case> cases = {
        {.name = "ExactMatchWithoutQuestion",
         .before = {{"bootmix.cfg", names}},
         .args = {"dos"},
         .input = "y\ny\ny\n",
         .output = kBanner + Deleted("DOS"),
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tS\tDOS 6\n\tH\tdosshell\n[file=CONFIG.SYS]\nS|H   FILES=30\n")}}},
        {.name = "ExactMatchIgnoresCase",
         .before = dos,
         .args = {"WINDOWS"},
         .output = kBanner + Deleted("Windows"),
         .after = without("W")},
        {.name = "OnlyTheFirstOfTwoEqualNames",
         .before = {{"bootmix.cfg", twins}},
         .args = {"alpha"},
         .output = kBanner + Deleted("Alpha"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tB\tALPHA\n[file=CONFIG.SYS]\nB y\nB   z\n")}}},
        answered("AnswerBlankYThenN", " y\nn\n", true, false),
        answered("AnswerEmptyThenYes", "\nyes\n", false, true),
        answered("AnswerYPleaseThenOk", "Y please\nok\n", true, false),
        answered("AnswerYesTwice", "yes\nY\n", true, true),
        answered("AnswerNoTwice", "n\n\n", false, false),
        answered("AnswerWithCarriageReturn", "y\r\nn\r\n", true, false),
        answered("EndOfInputIsNo", "y\n", true, false),
        answered("NoInputAtAll", "", false, false),
        answered("LastAnswerWithoutLineEnd", "n\ny", false, true),
        answered("LongYesIsOneLine", "y" + Repeat(1000, 'y') + "\nn\n", true, false),
        answered("LongNoIsOneLine", "n" + Repeat(1000, 'y') + "\nn\n", false, false),
        // Only the first 255 characters of a line count, and the rest of
        // that line is not the next answer.
        answered("YesAtCharacter255", Repeat(254, ' ') + "y" + Repeat(300, 'z') + "\nn\n", true, false),
        answered("YesAtCharacter256", Repeat(255, ' ') + "y\nn\n", false, false),
        {.name = "LongerNameIsNoPrefix",
         .before = dos,
         .args = {"Windows 3.11"},
         .input = "y\n",
         .output = kBanner + kNoMatch,
         .exitCode = 1},
        {.name = "EmptyNameOffersEveryConfiguration",
         .before = dos,
         .args = {""},
         .input = "n\ny\ny\n",
         .output = kBanner + Ask("DOS 6") + Ask("dosshell") + Deleted("dosshell") + Ask("Windows") + Deleted("Windows"),
         .after = without("SW")},
        {.name = "PrefixIgnoresCase",
         .before = dos,
         .args = {"WIN"},
         .input = "y\n",
         .output = kBanner + Ask("Windows") + Deleted("Windows"),
         .after = without("W")},
    };
    // Where no name begins with the argument, one letter or digit that is
    // the whole token of exactly one configuration offers that one.
    const Files ids = {
        {"bootmix.cfg", Dos("[menu]\n\tA\tBeta\n\tB\tAlpha\n\t1\tNet\n\tE\tOne\n\tE\tTwo\n\tGH\tGamma\n\tK\tMike\n"
                            "[file=X]\nA|B|1|E|GH|K x\n1 net\n")}};
    // Each question, if any, is answered no.
    auto noMatch = [&](const std::string &name, const std::string &argument, const std::string &asked) {
        return Case{.name = name,
                    .before = ids,
                    .args = {argument},
                    .input = "n\n",
                    .output = kBanner + asked + kNoMatch,
                    .exitCode = 1};
    };
    cases.insert(cases.end(),
                 {{.name = "IdWhereNoNameBeginsWithIt",
                   .before = ids,
                   .args = {"1"},
                   .input = "y\n",
                   .output = kBanner + Ask("Net") + Deleted("Net"),
                   .after = Files{{"bootmix.cfg",
                                   Dos("[menu]\n\tA\tBeta\n\tB\tAlpha\n\tE\tOne\n\tE\tTwo\n\tGH\tGamma\n\tK\tMike\n"
                                       "[file=X]\nA|B|E|GH|K   x\n")}}},
                  {.name = "IdOfALetterInEitherCase",
                   .before = ids,
                   .args = {" k "},
                   .input = "y\n",
                   .output = kBanner + Ask("Mike") + Deleted("Mike"),
                   .after = Files{{"bootmix.cfg",
                                   Dos("[menu]\n\tA\tBeta\n\tB\tAlpha\n\t1\tNet\n\tE\tOne\n\tE\tTwo\n\tGH\tGamma\n"
                                       "[file=X]\nA|B|1|E|GH   x\n1 net\n")}}},
                  noMatch("IdAnsweredNo", "1", Ask("Net")),
                  noMatch("NameBeforeId", "a", Ask("Alpha")),
                  noMatch("LetterOfNoConfiguration", "x", ""),
                  noMatch("IdOfTwoConfigurations", "e", ""),
                  noMatch("PartOfATokenIsNoId", "h", "")});
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Match, UnmixRun, testing::ValuesIn(MatchCases()), CaseName);

// How one expression loses the ID of the deleted configuration: the line of
// a file section before and after deleting Beta (ID B), the line end left
// out; none when the line is dropped.
struct Strip {
    std::string name, line;
    std::optional<std::string> after;
    std::string warning{};  // the reader's warning about the line, if any; a key goes on
};

// Where taking the ID out as text would change the line for Alpha or
// Gamma, the line stays as it is, or goes when neither takes part in it.
std::vector<Case> StripCases() {
    const Strip strips[] = {
        {"OrBefore", "A|B x", "A   x"},
        {"OrAfter", "B|A x", "A   x"},
        {"OrInTheMiddle", "A|B|C x", "A|C   x"},
        {"AndAfterGoesWithIt", "B&C x", std::nullopt},
        {"AndBeforeStays", "A&B|C x", "A&B|C x"},
        {"AndAfterBeforeOrInFrontStays", "A|B&C x", "A|B&C x"},
        {"NotThenAnd", "A&-B x", "A    x"},
        {"NotThenOrStays", "A|-B x", "A|-B x"},
        {"NotBeforeOrStays", "-B|A x", "-B|A x"},
        {"GroupOfItAlone", "(B) x", std::nullopt},
        {"AndGroupGoesWithIt", "A&(B) x", std::nullopt},
        {"GroupAndGoesWithIt", "(B)&A x", std::nullopt},
        {"InsideAGroup", "A&(B|C) x", "A&(C)   x"},
        {"LastInAGroup", "(A|B) x", "(A)   x"},
        {"FirstInAGroupStays", "(B&C)|A x", "(B&C)|A x"},
        {"Alone", "B x", std::nullopt},
        {"NotAloneStays", "-B x", "-B x"},
        {"TwiceInTheExpressionGoesWithIt", "B|A&B x", std::nullopt},
        {"TwiceUnderAndGoesWithIt", "A&B&B x", std::nullopt},
        {"TwiceInBothCasesStays", "b&A|-B x", "b&A|-B x"},
        {"AndWithImplicitNotStays", "A&B-C x", "A&B-C x"},
        // The reader warns about it: the textual rules alone, unless their
        // result would take part in a configuration.
        {"MalformedAsText", "A&B| x", "A|   x", "Bad expression: A&B|"},
        {"MalformedThatTheTextWouldMendStays", "-B&(A)B|B| x", "-B&(A)B|B| x", "Bad expression: -B&(A)B|B|"},
        // Up to eight other IDs are compared; with more the line stays.
        {"EightOtherIdsUnderAndGoWithIt", "B&C&D&E&F&G&H&I&J x", std::nullopt},
        {"NineOtherIdsUnderAndStay", "B&C&D&E&F&G&H&I&J&K x", "B&C&D&E&F&G&H&I&J&K x"},
        {"LeadingBlanksKeepTheColumn", "  A|B   echo x", "  A     echo x"},
        {"LowerCaseKeepsItsCase", "  a|b   echo x", "  a     echo x"},
        {"TabAfterTheExpressionStays", "A|B\techo x", "A  \techo x"},
        {"ImplicitOr", "AB x", "A  x"},
        {"WithoutTheId", "A|C&-A x", "A|C&-A x"},
        {"ContentHoldsTheId", "A B|B", "A B|B"},
    };
    std::vector<Case> cases;
    for (const Strip &s : strips) {
        cases.push_back(
            {.name = s.name,
             .before = {{"bootmix.cfg",
                         Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n\tC\tGamma\n[file=CONFIG.SYS]\n" + s.line + "\n; end\n")}},
             .args = {"Beta"},
             .input = s.warning.empty() ? "" : "x",
             .output = kBanner + (s.warning.empty() ? "" : Warning(6, "bootmix.cfg", s.warning) + kPrompt) +
                       Deleted("Beta"),
             .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tC\tGamma\n[file=CONFIG.SYS]\n" +
                                                (s.after ? *s.after + "\n" : "") + "; end\n")}}});
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Strip, UnmixRun, testing::ValuesIn(StripCases()), CaseName);

// Deleting one configuration leaves every other one's lines as they were:
// the README's example, the example file and a line under '&' and '-'.
std::vector<Case> MeaningCases() {
    const std::string readme = Dos(
        "[menu]\n\tD\tPlain DOS\n\tW\tWindows 3.1\n\n"
        "[file=CONFIG.SYS]\n\tD|W\tDEVICE=C:\\DOS\\HIMEM.SYS\n\tW\tDEVICE=C:\\DOS\\EMM386.EXE NOEMS\n"
        "\t-W\tFILES=20\n\tW\tFILES=40\n");
    const std::string example = harness::ReadBytes(BOOTMIX_SOURCE_DIR "/examples/bootmix.cfg");
    const std::string comments = example.substr(0, example.find("\r\n[menu]") + 2);
    const std::string dwg = Dos(
        "[menu]\n\tD\tPlain DOS\n\tW\tWindows\n\tG\tGames\n"
        "[file=CONFIG.SYS]\nW&-G DEVICE=EMM386.EXE NOEMS\nD&W FILES=30\n-W BUFFERS=20\nD|W-G SHELL=X\n");
    return {
        {.name = "ReadmeExampleKeepsTheLineOfAllButW",
         .before = {{"bootmix.cfg", readme}},
         .args = {"Windows 3.1"},
         .output = kBanner + Deleted("Windows 3.1"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tD\tPlain DOS\n\n"
                                            "[file=CONFIG.SYS]\n\tD  \tDEVICE=C:\\DOS\\HIMEM.SYS\n\t-W\tFILES=20\n")}}},
        {.name = "ExampleFileKeepsTheLineOfAllButGames",
         .before = {{"bootmix.cfg", example}},
         .args = {"Games"},
         .output = kBanner + Deleted("Games"),
         .after = Files{{"bootmix.cfg",
                         comments + Dos("[menu]\n\tD\tPlain DOS\n\tW\tWindows 3.1\n\n"
                                        "[file=CONFIG.SYS]\n; memory managers first\n"
                                        "\tDW \tDEVICE=C:\\DOS\\HIMEM.SYS\n\tW\tDEVICE=C:\\DOS\\EMM386.EXE NOEMS\n"
                                        "\tD|W  \tDOS=HIGH,UMB\n\t-G\tFILES=30\n\tD|W\tBUFFERS=20\n\tW\tSTACKS=9,256\n"
                                        "\tDW \tSHELL=C:\\COMMAND.COM C:\\ /E:1024 /P\n\n"
                                        "[file=AUTOEXEC.BAT]\n\tDW \t@ECHO OFF\n\tDW \tPROMPT $P$G\n"
                                        "\tD\tPATH C:\\DOS\n\tW\tPATH C:\\WINDOWS;C:\\DOS\n"
                                        "\tW  \tLH C:\\DOS\\SMARTDRV.EXE\n\tW\tWIN\n")}}},
        // W&-G held for Windows alone and D&W for no configuration: both
        // go with W; -W still holds for Plain DOS and Games as it stands,
        // and D|W-G as the text without W.
        {.name = "LinesUnderAndAndNotKeepTheirMeaning",
         .before = {{"bootmix.cfg", dwg}},
         .args = {"Windows"},
         .output = kBanner + Deleted("Windows"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tD\tPlain DOS\n\tG\tGames\n"
                                            "[file=CONFIG.SYS]\n-W BUFFERS=20\nD-G   SHELL=X\n")}}},
    };
}
INSTANTIATE_TEST_SUITE_P(Meaning, UnmixRun, testing::ValuesIn(MeaningCases()), CaseName);

// Which IDs are stripped: those of the deleted menu record that no other
// record holds, in every file section.
std::vector<Case> IdCases() {
    const std::string shared = Dos(
        "[menu]\n\tAB\tAlpha\n\tB\tBeta\n\tC\tGamma\n"
        "[file=CONFIG.SYS]\nA|B x\nB y\nA z\nC|A w\n"
        "[file=EMPTY]\n"
        "[file=AUTOEXEC.BAT]\n-A v\n; end\n");
    return {
        {.name = "SharedIdStays",
         .before = {{"bootmix.cfg", shared}},
         .args = {"Alpha"},
         .output = kBanner + Deleted("Alpha"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tB\tBeta\n\tC\tGamma\n"
                                            "[file=CONFIG.SYS]\nB   x\nB y\nC   w\n"
                                            "[file=EMPTY]\n"
                                            "[file=AUTOEXEC.BAT]\n-A v\n; end\n")}}},
        {.name = "OnlyTheMenuLineWhenEveryIdIsShared",
         .before = {{"bootmix.cfg", shared}},
         .args = {"Beta"},
         .output = kBanner + Deleted("Beta"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tAB\tAlpha\n\tC\tGamma\n"
                                            "[file=CONFIG.SYS]\nA|B x\nB y\nA z\nC|A w\n"
                                            "[file=EMPTY]\n"
                                            "[file=AUTOEXEC.BAT]\n-A v\n; end\n")}}},
        {.name = "MenuTokenOfSeveralCharacters",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tcd\tGamma\n"
                                        "[file=X]\nC|D x\nC&A|D y\nA|-D z\n(C)A w\nA v\nc|a u\n")}},
         .args = {"Gamma"},
         .output = kBanner + Deleted("Gamma"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\nA|-D z\nA    w\nA v\na   u\n")}}},
        {.name = "OneCharacterOfTheTokenShared",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tCA\tGamma\n[file=X]\nC|A x\nC y\nA z\n")}},
         .args = {"Gamma"},
         .output = kBanner + Deleted("Gamma"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\nA   x\nA z\n")}}},
        // The menu line of the second deletion follows the emptied one of
        // the first; the file-section lines likewise. Each is judged on the
        // file as read.
        {.name = "TwoDeletionsOfNeighbouringLines",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta 1\n\tC\tBeta 2\n"
                                        "[file=X]\nB x\nC z\nB x2\nC|A y\nA w\n")}},
         .args = {"beta"},
         .input = "y\ny\n",
         .output = kBanner + Ask("Beta 1") + Deleted("Beta 1") + Ask("Beta 2") + Deleted("Beta 2"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\nA   y\nA w\n")}}},
        {.name = "DeletingTheLastConfigurationLeavesNoMenuLine",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\nA x\n; kept\n")}},
         .args = {"Alpha"},
         .output = kBanner + Deleted("Alpha"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n[file=X]\n; kept\n")}}},
        {.name = "LastLineWithoutLineEnd",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\nA|B x")}},
         .args = {"Beta"},
         .output = kBanner + Deleted("Beta"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\n") + "A   x"}}},
    };
}
INSTANTIATE_TEST_SUITE_P(Ids, UnmixRun, testing::ValuesIn(IdCases()), CaseName);

// A physical line longer than 255 characters is read in pieces; only its
// first piece is ever edited, and when it goes, the whole line goes.
std::vector<Case> LongLineCases() {
    const std::string menu = "[menu]\n\tA\tAlpha\n\tB\tBeta\n\tC\tGamma\n[file=X]\n";
    const std::string menuAfter = "[menu]\n\tA\tAlpha\n\tC\tGamma\n[file=X]\n";
    auto beta = [&](const std::string &name, const std::string &lines, const std::string &after) {
        return Case{.name = name,
                    .before = {{"bootmix.cfg", Dos(menu + lines)}},
                    .args = {"Beta"},
                    .output = kBanner + Deleted("Beta"),
                    .after = Files{{"bootmix.cfg", Dos(menuAfter + after)}}};
    };
    // A menu line whose second piece reads as a menu record of its own.
    const std::string longMenu = "[menu]\n\tA\tAlpha\n" + Piece("\tB\tBeta", ' ') + "  Z Zeta\n\tC\tGamma\n";
    const std::string zetaLines = "[file=X]\nB|Z x\nZ y\nA w\n";
    const std::string twoBetas = "[menu]\n\tA\tAlpha\n\tB\tBeta 1\n\tC\tBeta 2\n[file=X]\n";
    return {
        beta("FirstPieceEmptiedDropsTheWholeLine", Piece("B ", 'x') + " A|C tail\nC|B next\n", "C   next\n"),
        beta("ContinuationLikeAnEntryIsNotEdited", Piece("A|B ", 'x') + " -B tail\nC|B next\n",
             Piece("A   ", 'x') + " -B tail\nC   next\n"),
        beta("ContinuationOfAnUntouchedLineStays", Piece("A|C ", 'x') + " B tail\nA next\n",
             Piece("A|C ", 'x') + " B tail\nA next\n"),
        beta("ThreePiecesDroppedTogether", Piece("B&C ", 'y') + Piece(" C ", 'z') + " A end\nA next\n", "A next\n"),
        beta("LineOf255CharactersAndItsLineFeed", Piece("  b ", 'x') + "\nA next\n", "A next\n"),
        {.name = "MenuLineOnAFirstPieceGoesWhole",
         .before = {{"bootmix.cfg", Dos(longMenu + zetaLines)}},
         .args = {"Beta"},
         .output = kBanner + Deleted("Beta"),
         .after = Files{{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tC\tGamma\n[file=X]\nZ   x\nZ y\nA w\n")}}},
        {.name = "MenuRecordOnAContinuationIsNotEmptied",
         .before = {{"bootmix.cfg", Dos(longMenu + zetaLines)}},
         .args = {"Zeta"},
         .output = kBanner + Deleted("Zeta"),
         .after = Files{{"bootmix.cfg", Dos(longMenu + "[file=X]\nB   x\nA w\n")}}},
        // The second deletion meets a continuation whose first piece the
        // first deletion dropped, and a first piece it edited.
        {.name = "TwoDeletionsJudgeTheFileAsRead",
         .before = {{"bootmix.cfg", Dos(twoBetas + Piece("B ", 'x') + " C|A tail\n" + Piece("B|C|A ", 'x') +
                                        " B C tail\nC|A last\n")}},
         .args = {"Beta"},
         .input = "y\ny\n",
         .output = kBanner + Ask("Beta 1") + Deleted("Beta 1") + Ask("Beta 2") + Deleted("Beta 2"),
         .after = Files{{"bootmix.cfg",
                         Dos("[menu]\n\tA\tAlpha\n[file=X]\n" + Piece("A     ", 'x') + " B C tail\nA   last\n")}}},
    };
}
INSTANTIATE_TEST_SUITE_P(LongLine, UnmixRun, testing::ValuesIn(LongLineCases()), CaseName);

// Makes a file, and if asked its directory, unwritable for as long as the
// object lives: immutable when the tests may do so, else read-only, which
// holds only for a directory when the tests run without privileges.
struct Locked {
    std::vector<std::string> paths;
    bool immutable = geteuid() == 0, ok = true;
    explicit Locked(const std::string &path) : paths{path} {
        for (const std::string &locked : paths)
            ok = ok && (immutable ? harness::SetImmutable(locked, true) : chmod(locked.c_str(), 0555) == 0);
    }
    ~Locked() {
        for (const std::string &path : paths)
            if (immutable)
                harness::SetImmutable(path, false);
            else
                chmod(path.c_str(), 0755);
    }
};

// A file that may not be written is refused before anything is done. In a
// directory where no new file can be made the deletion is made in memory
// and the save fails with its reason; the file and its directory stay as
// they were, with no new file left behind.
TEST(UnmixWrite, FileThatCannotBeWrittenStaysAsItWas) {
    for (bool fileLocked : {true, false}) {
        SCOPED_TRACE(fileLocked ? "the file locked" : "the directory locked");
        harness::ScratchDir dir;
        harness::WriteBytes(dir / "bootmix.cfg", kThree);
        harness::Outcome outcome;
        std::string reason;
        {
            Locked locked(fileLocked ? dir / "bootmix.cfg" : dir.path);
            ASSERT_TRUE(locked.ok);
            reason = std::strerror(locked.immutable ? EPERM : EACCES);
            outcome = harness::Run({UNMIX, "Beta"}, "", dir.path, {});
        }
        EXPECT_EQ(
            outcome.output,
            kBanner +
                (fileLocked ? "Error: configuration file 'bootmix.cfg' is read-only.\n"
                            : Deleted("Beta") + "Couldn't create configuration file 'bootmix.cfg': " + reason + "\n") +
                kNotChanged);
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(outcome.exitCode, 1);
        ExpectFiles(dir, {{"bootmix.cfg", kThree}});
    }
}

// Real start-up files, byte for byte.
std::string Corpus(const std::string &name) { return harness::ReadBytes(std::string(CORPUS_DIR) + "/" + name); }

// The lines of a DOS text file as the lines of a file section: comment and
// blank lines stay as they are, every other line gets one of the
// expressions in turn in front of it.
std::string Tagged(const std::string &bytes, const std::vector<std::string> &expressions) {
    std::string tagged;
    std::size_t next = 0, at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string line = bytes.substr(at, end - at);
        at = end;
        std::size_t first = line.find_first_not_of(" \t\r\n");
        if (first == std::string::npos || line[first] == ';')
            tagged += line;
        else
            tagged += "\t" + expressions[next++ % expressions.size()] + "\t" + line;
    }
    return tagged;
}

// Enmix adds a configuration and Unmix deletes it again: the file is what
// it was, byte for byte.
TEST(UnmixRoundTrip, DeletesWhatEnmixAdded) {
    const std::string original = Dos("; Boot configurations of the office machines\n"
                                     "[menu]\n"
                                     "\tA\tSvarDOS\n"
                                     "\tb\tMS-DOS 6.22\n"
                                     "; more to come\n"
                                     "\n"
                                     "[file=C:\\CONFIG.SYS]\n") +
                                 Tagged(Corpus("svardos-config.sys"), {"A", "a|B", "(A)"}) +
                                 Tagged(Corpus("msdos622-menu-config.sys"), {"B", "-A", "A&-B", "B-A"}) +
                                 Dos("[SCROLL=2]\n\tA|B\tFCBS=4,0\n"
                                     "[file=C:\\AUTOEXEC.BAT]\n") +
                                 Tagged(Corpus("svardos-autoexec.bat"), {"A", "-B"}) +
                                 Tagged(Corpus("msdos622-menu-autoexec.bat"), {"b", "(A|B)&B"}) +
                                 Dos("; end of the file\n");
    struct Trip {
        std::string what, name;
        std::string cfg;  // where the configuration file is
        std::vector<std::string> environment, args;
        std::string input;
    };
    const Trip trips[] = {
        {"both sections", "Gamma", "bootmix.cfg", {}, {"C:\\CONFIG.SYS=new.sys", "C:\\AUTOEXEC.BAT=new.bat"}, ""},
        {"a name whose letter is taken",
         "Alpha",
         "office.cfg",
         {"CFGFILE=office.cfg"},
         {"C:\\AUTOEXEC.BAT=new.bat"},
         ""},
        {"sections in another case and by base name",
         "Plain DOS",
         "elsewhere/bootmix.cfg",
         {"PATH={dir}/elsewhere/"},
         {"c:\\config.sys=new.sys", "AUTOEXEC.BAT=old.bat", "C:\\CONFIG.SYS=old.sys"},
         "y\n"},
    };
    for (const Trip &trip : trips) {
        SCOPED_TRACE(trip.what);
        harness::ScratchDir dir;
        const std::string &cfg = trip.cfg;
        const Files files = {{cfg, original},
                             {"new.sys", Corpus("msdos622-menu-config.sys")},
                             {"new.bat", Corpus("msdos622-menu-autoexec.bat")},
                             {"old.sys", Corpus("svardos-config.sys")},
                             {"old.bat", Corpus("svardos-autoexec.bat")}};
        for (const File &file : files) Make(dir, file);
        std::vector<std::string> enmixArgs = {"-Q", trip.name};
        enmixArgs.insert(enmixArgs.end(), trip.args.begin(), trip.args.end());
        harness::Outcome added = RunIn(dir, ENMIX, enmixArgs, trip.input, trip.environment);
        ASSERT_EQ(added.exitCode, 0) << added.output;
        ASSERT_NE(harness::ReadBytes(dir / cfg), original);

        harness::Outcome removed = RunIn(dir, UNMIX, {trip.name}, "", trip.environment);
        EXPECT_EQ(removed.output, kBanner + Deleted(trip.name));
        EXPECT_EQ(removed.errors, "");
        EXPECT_EQ(removed.exitCode, 0);
        ExpectFiles(dir, files);
    }
}

// On a terminal, what the program prints shows every line feed as CR LF.
std::string OnTerminal(const std::string &text) { return Dos(text); }

TEST(UnmixOnATerminal, WarningsPromptReadsOneKeyWithoutEcho) {
    harness::ExpectWarningsPrompt({.argv = {UNMIX, "Beta"},
                                   .file = Dos("stray line\n[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n\tA|B\tx\n"),
                                   .beforePrompt = kBanner + Unrecognized(1, "bootmix.cfg"),
                                   .afterGoingOn = Deleted("Beta"),
                                   .fileAfter = Dos("stray line\n[menu]\n\tA\tAlpha\n[file=X]\n\tA  \tx\n")});
}

TEST(UnmixOnATerminal, QuestionShowsBeforeTheAnswerIsRead) {
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", kDos);
    harness::Terminal terminal({UNMIX, "dos"}, dir.path);
    EXPECT_EQ(terminal.ReadUntil(Ask("DOS 6")), OnTerminal(kBanner));
    terminal.Type("y\r");
    EXPECT_EQ(terminal.ReadUntil(Ask("dosshell")), OnTerminal("y\n" + Deleted("DOS 6")));  // with the echo
    terminal.Type("n\r");
    EXPECT_EQ(terminal.ReadRest(), "n\r\n");
    int status = terminal.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"), DosWithout("D"));
}

}  // namespace
