// Hostile input: huge files, lines, names, arguments and environment
// values, random bytes, directories where files belong, and standard input
// closed at every question. Each run ends with a clear message and exit
// code 1 and leaves every file as it was, unless the case is a valid one.
// The big inputs are made here, when a case runs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/scenario.h"
#include "harness/tooltexts.h"

namespace {

using harness::Case;
using harness::Dos;
using harness::Failure;
using harness::Files;
using harness::kEnmixBanner;
using harness::kNotChanged;
using harness::kPrompt;
using harness::kUnmixBanner;
using harness::kUnmixHelp;
using harness::Repeat;
using harness::Warning;

// Linux limits a single argument or environment entry to 128 KiB, so a value of this size still
// reaches the program, while as a file name it is far beyond what the system will open.
constexpr std::size_t Huge = 100000;

// Follows a line that names the cause, such as the one from CannotOpen; it does not stand alone in
// the cases here.
const std::string kNotRead = "Couldn't read configuration file.\n";
const std::string kNoMatch = "No matching configuration name. Configuration file not changed.\n";
// Expected only of Enmix, and only without -Q; Unmix does not announce the file it reads.
std::string Reading(const std::string &path) { return "Reading configuration file '" + path + "'.\n"; }
std::string CannotOpen(const std::string &path) { return "Couldn't open configuration file '" + path + "'\n"; }

// ErrorText holds at most 1023 characters.
std::string CutFailure(const std::string &message) { return Failure(message).substr(0, 1023) + "\n"; }

// Two configurations and a section.
const std::string kSmall = Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=C:\\CONFIG.SYS]\nA|B\tFILES=30\n");
// Adding Gamma without any line file changes the menu only: the line with A|B stays as it is.
const std::string kSmallWithGamma = Dos(
    "[menu]\n\tA\tAlpha\n\tB\tBeta\n\tG\tGamma\n[file=C:\\CONFIG.SYS]\nA|B\tFILES=30\n");

// A menu, a section and a million lines with a bad expression each.
std::string MillionWarnings(std::string *warnings) {
    std::string file = "[menu]\n\tA\tAlpha\n[file=X]\n";
    for (int line = 4; line < 1000004; ++line) {
        file += "A& REM\n";
        *warnings += Warning(line, "bootmix.cfg", "Bad expression: A&");
    }
    return Dos(file);
}

// The key typed at the prompt is ESC, which gives up the run even after a million warnings.
Case EnmixMillionWarningsEscape() {
    // The order of the two names matters: warnings must exist before the call that initializes
    // file appends to it.
    std::string warnings, file = MillionWarnings(&warnings);
    return {.before = {{"bootmix.cfg", file}},
            .args = {"Beta"},
            .input = "\x1b",
            .output = kEnmixBanner + Reading("bootmix.cfg") + warnings + kPrompt + kNotChanged,
            .exitCode = 1};
}

// No input is given, so the prompt meets the end of input, which must count as a refusal just as
// ESC does.
Case UnmixMillionWarningsEndOfInput() {
    std::string warnings, file = MillionWarnings(&warnings);
    return {.before = {{"bootmix.cfg", file}},
            .args = {"Alpha"},
            .output = kUnmixBanner + warnings + kPrompt + kNotChanged,
            .exitCode = 1};
}

// The fifth line of a file, of 41121 pieces of 255 characters, its line
// feed the last of them: every piece after the first is a line without
// white space.
std::string TenMegabyteLine(const std::string &start, std::string *warnings) {
    // 41121 pieces of 255 characters are 10485855 characters, the first whole number of pieces to
    // reach 10 MiB (10485760).
    constexpr int Pieces = 41121;
    for (int line = 6; line < 5 + Pieces; ++line) *warnings += Warning(line, "bootmix.cfg", "Malformed Config Line");
    // One character is held back for the line feed, so that it ends the last piece instead of
    // starting another. The carriage return that Dos adds is not counted here.
    return start + Repeat(Pieces * 255 - start.size() - 1, 'x') + "\n";
}

// The long line stays whole; the merged line follows it.
Case EnmixTenMegabyteLineKept() {
    // The start has a valid expression and white space, so the first piece draws no warning.
    std::string warnings, line = TenMegabyteLine("A|B\tREM ", &warnings);
    const std::string head = "[menu]\n\tA\tAlpha\n\tB\tBeta\n";
    return {.before = {{"bootmix.cfg", Dos(head + "[file=X]\n" + line)}, {"g.txt", "REM G\n"}},
            .args = {"Gamma", "X=g.txt"},
            .input = "k",
            .output = kEnmixBanner + Reading("bootmix.cfg") + warnings + kPrompt +
                      "Adding 'Gamma' to [menu] section.\n" +
                      "Merging lines from 'g.txt' into [X] section.\nUpdating configuration file 'bootmix.cfg'.\n",
            .after = Files{{"bootmix.cfg", Dos(head + "\tG\tGamma\n[file=X]\n" + line + "\tG\tREM G\n")},
                           {"g.txt", "REM G\n"}}};
}

// Only the expression at the start of the long line changes.
Case UnmixTenMegabyteLineEdited() {
    std::string warnings, line = TenMegabyteLine("A|B\tREM ", &warnings);
    // "B  " takes the place of the three characters "A|B", and substr(3) goes on from the tab. The
    // line keeps its length, so nothing after the expression moves.
    std::string edited = "B  " + line.substr(3);
    return {.before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=X]\n" + line)}},
            .args = {"Alpha"},
            .input = "k",
            .output = kUnmixBanner + warnings + kPrompt + "Configuration \"Alpha\" deleted.\n",
            .after = Files{{"bootmix.cfg", Dos("[menu]\n\tB\tBeta\n[file=X]\n" + edited)}}};
}

// A line file's long line is refused, not taken in pieces as one of the configuration file is. The
// output holds no question about C:\CONFIG.SYS, so the line file must fail before the section is
// settled.
Case EnmixTenMegabyteLineFileLine() {
    return {.before = {{"bootmix.cfg", kSmall}, {"big.txt", Repeat(10 << 20, 'x') + "\n"}},
            .args = {"-Q", "Gamma", "CONFIG.SYS=big.txt"},
            .output = kEnmixBanner + Failure("Line 1 of file 'big.txt' is too long.\n"),
            .exitCode = 1};
}

// Linux lets a directory be opened for reading and fails only the read itself, hence a message
// about reading, not opening.
Case UnmixOptionCNamesADirectory() {
    return {.before = {{"sub/", ""}},
            .args = {"-Csub", "Alpha"},
            .output = kUnmixBanner + "Error: Couldn't read configuration file 'sub'\n" + kNotRead,
            .exitCode = 1};
}

// The name is checked before the file is touched: the line from Reading is absent although -Q is
// not given.
Case EnmixHugeName() {
    return {.before = {{"bootmix.cfg", kSmall}},
            .args = {Repeat(Huge, 'n')},
            .output = kEnmixBanner + "Error: configuration name longer than 251 characters.\n" + kNotChanged,
            .exitCode = 1};
}

// The name begins with a whole existing one. It must match nothing; comparing only the first
// characters, or cutting the name short, would delete Alpha.
Case UnmixHugeName() {
    return {.before = {{"bootmix.cfg", kSmall}},
            .args = {"Alpha" + Repeat(Huge, 'n')},
            .output = kUnmixBanner + kNoMatch,
            .exitCode = 1};
}

// Here the option and its value are one argument. Both messages carry the whole name, unlike those
// made by CutFailure.
Case EnmixHugeOptionC() {
    std::string name = Repeat(Huge, 'c');
    return {.args = {"-C" + name, "Gamma"},
            .output = kEnmixBanner + Reading(name) + CannotOpen(name) + kNotRead,
            .exitCode = 1};
}

// The same name as an argument of its own after -C, the other way to give the option.
Case UnmixHugeOptionC() {
    std::string name = Repeat(Huge, 'c');
    return {.args = {"-C", name, "Alpha"}, .output = kUnmixBanner + CannotOpen(name) + kNotRead, .exitCode = 1};
}

// The line file exists, so the section name is the only thing wrong. The cut falls inside the
// name, and the closing quote and full stop are lost.
Case EnmixHugeSectionName() {
    std::string section = Repeat(Huge, 's');
    return {.before = {{"bootmix.cfg", kSmall}, {"g.txt", "REM G\n"}},
            .args = {"-Q", "Gamma", section + "=g.txt"},
            .output = kEnmixBanner + CutFailure("Bad file section name '" + section + "'.\n"),
            .exitCode = 1};
}

// The section is a good one this time and the path cannot be opened; the message is cut in the
// same way.
Case EnmixHugeLineFileName() {
    std::string path = Repeat(Huge, 'p');
    return {.before = {{"bootmix.cfg", kSmall}},
            .args = {"-Q", "Gamma", "CONFIG.SYS=" + path},
            .output = kEnmixBanner + CutFailure("Can't open file '" + path + "'.\n"),
            .exitCode = 1};
}

// The message does not repeat the argument, so its size must not show. The spelling is what the
// program prints and has to stay.
Case UnmixHugeExtraArgument() {
    return {.before = {{"bootmix.cfg", kSmall}},
            .args = {"Alpha", Repeat(Huge, 'x')},
            .output = kUnmixBanner + Failure("Bad positional arguement?") + kUnmixHelp,
            .exitCode = 1};
}

// Without -C the name comes from the environment, and the outcome is the same as for the option.
Case EnmixHugeCfgFile() {
    std::string name = Repeat(Huge, 'c');
    return {.environment = {"CFGFILE=" + name},
            .args = {"Gamma"},
            .output = kEnmixBanner + Reading(name) + CannotOpen(name) + kNotRead,
            .exitCode = 1};
}

// Unmix takes the name from CFGFILE too, but prints no line about reading first.
Case UnmixHugeCfgFile() {
    std::string name = Repeat(Huge, 'c');
    return {.environment = {"CFGFILE=" + name},
            .args = {"Alpha"},
            .output = kUnmixBanner + CannotOpen(name) + kNotRead,
            .exitCode = 1};
}

// PATH of 100,000 characters whose last directory holds the file.
std::string HugePath() {
    // The entries none0/, none1/ and so on do not exist. The loop passes 100000 characters after
    // 10101 of them, at 100006, and sys/ brings the whole to 100010. Entries are separated by
    // semicolons, as in DOS.
    std::string path = "PATH=";
    for (int i = 0; path.size() < Huge; ++i) path += "none" + std::to_string(i) + "/;";
    return path + "sys/";
}

// The directory's own spelling is put before the file name, so the messages show sys/bootmix.cfg,
// and that file is updated in place.
Case EnmixHugePathFindsTheFile() {
    return {.before = {{"sys/bootmix.cfg", kSmall}},
            .environment = {HugePath()},
            .args = {"Gamma"},
            .output = kEnmixBanner + Reading("sys/bootmix.cfg") + "Adding 'Gamma' to [menu] section.\n" +
                      "Updating configuration file 'sys/bootmix.cfg'.\n",
            .after = Files{{"sys/bootmix.cfg", kSmallWithGamma}}};
}

// The file is there in sys, but PATH does not name that directory. The run ends with this one
// message, without kNotRead after it.
Case UnmixHugePathOfOneDirectory() {
    return {.before = {{"sys/bootmix.cfg", kSmall}},
            .environment = {"PATH=" + Repeat(Huge, 'd') + "/"},
            .args = {"Alpha"},
            .output = kUnmixBanner + "Couldn't find configuration file 'bootmix.cfg'\n",
            .exitCode = 1};
}

// Standard input not open at all: the key reads as ESC, an answer as no.
const harness::Setup kInputClosed{.inputClosed = true};
const std::string kWarned = Dos("[menu]\n\tA\tAlpha\n\tB\tBeta\n[file=C:\\CONFIG.SYS]\nA|\tFILES=30\n");
const std::string kWarning = Warning(5, "bootmix.cfg", "Bad expression: A|");

// -Q silences the progress messages, but neither the warning nor the prompt.
Case EnmixKeyWithInputClosed() {
    return {.before = {{"bootmix.cfg", kWarned}},
            .args = {"-Q", "Gamma"},
            .setup = kInputClosed,
            .output = kEnmixBanner + kWarning + kPrompt + kNotChanged,
            .exitCode = 1};
}

// The question comes even with -Q. Taken as no, it leaves the existing section alone and puts a
// new [file=CONFIG.SYS] at the end, so this run succeeds and changes the file.
Case EnmixQuestionWithInputClosed() {
    return {.before = {{"bootmix.cfg", kSmall}, {"g.txt", "REM G\n"}},
            .args = {"-Q", "Gamma", "CONFIG.SYS=g.txt"},
            .setup = kInputClosed,
            .output = kEnmixBanner + "You specified 'CONFIG.SYS'. Did you mean 'C:\\CONFIG.SYS'? ",
            .after = Files{{"bootmix.cfg", kSmallWithGamma + Dos("[file=CONFIG.SYS]\n\tG\tREM G\n")},
                           {"g.txt", "REM G\n"}}};
}

// The prompt must give up for Unmix as it does for Enmix, and Alpha stays.
Case UnmixKeyWithInputClosed() {
    return {.before = {{"bootmix.cfg", kWarned}},
            .args = {"Alpha"},
            .setup = kInputClosed,
            .output = kUnmixBanner + kWarning + kPrompt + kNotChanged,
            .exitCode = 1};
}

// "Al" is only the start of a name, so Unmix asks before deleting. Taken as no, that leaves no
// other candidate, and the run ends as if nothing had matched.
Case UnmixQuestionWithInputClosed() {
    return {.before = {{"bootmix.cfg", kSmall}},
            .args = {"Al"},
            .setup = kInputClosed,
            .output = kUnmixBanner + "Delete configuration \"Alpha\"? " + kNoMatch,
            .exitCode = 1};
}

// A case is made only when it runs, so that its big inputs cost nothing
// elsewhere.
struct Hostile {
    const char *name;
    const char *program;
    Case (*make)();
};

// GoogleTest finds this by argument type and shows the name where it would otherwise print the raw
// bytes of the struct.
void PrintTo(const Hostile &hostile, std::ostream *os) { *os << hostile.name; }

// A case function runs only if it has a row here, next to the program it is meant for. The names
// become test names, so they must be unique and made of letters, digits or underscores.
const Hostile kHostile[] = {
    {"EnmixMillionWarningsEscape", ENMIX, EnmixMillionWarningsEscape},
    {"UnmixMillionWarningsEndOfInput", UNMIX, UnmixMillionWarningsEndOfInput},
    {"EnmixTenMegabyteLineKept", ENMIX, EnmixTenMegabyteLineKept},
    {"UnmixTenMegabyteLineEdited", UNMIX, UnmixTenMegabyteLineEdited},
    {"EnmixTenMegabyteLineFileLine", ENMIX, EnmixTenMegabyteLineFileLine},
    {"UnmixOptionCNamesADirectory", UNMIX, UnmixOptionCNamesADirectory},
    {"EnmixHugeName", ENMIX, EnmixHugeName},
    {"UnmixHugeName", UNMIX, UnmixHugeName},
    {"EnmixHugeOptionC", ENMIX, EnmixHugeOptionC},
    {"UnmixHugeOptionC", UNMIX, UnmixHugeOptionC},
    {"EnmixHugeSectionName", ENMIX, EnmixHugeSectionName},
    {"EnmixHugeLineFileName", ENMIX, EnmixHugeLineFileName},
    {"UnmixHugeExtraArgument", UNMIX, UnmixHugeExtraArgument},
    {"EnmixHugeCfgFile", ENMIX, EnmixHugeCfgFile},
    {"UnmixHugeCfgFile", UNMIX, UnmixHugeCfgFile},
    {"EnmixHugePathFindsTheFile", ENMIX, EnmixHugePathFindsTheFile},
    {"UnmixHugePathOfOneDirectory", UNMIX, UnmixHugePathOfOneDirectory},
    {"EnmixKeyWithInputClosed", ENMIX, EnmixKeyWithInputClosed},
    {"EnmixQuestionWithInputClosed", ENMIX, EnmixQuestionWithInputClosed},
    {"UnmixKeyWithInputClosed", UNMIX, UnmixKeyWithInputClosed},
    {"UnmixQuestionWithInputClosed", UNMIX, UnmixQuestionWithInputClosed},
};

struct HostileInput : testing::TestWithParam<Hostile> {};

// make is called inside the test body, so a case left out by a filter builds nothing.
TEST_P(HostileInput, Case) { harness::RunCase(GetParam().program, GetParam().make()); }

// Names each test after its row, as in BothTools/HostileInput.Case/EnmixHugeName, instead of by
// its index.
INSTANTIATE_TEST_SUITE_P(BothTools, HostileInput, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile> &info) { return std::string(info.param.name); });

// Random bytes as the configuration file: every line the reader does not
// fail on draws a warning, and the run ends with the message given.
struct RandomFile {
    // ending is a pattern for MatchesWithNumber, not plain text: a '*' in it stands for a number.
    const char *name;
    const char *program;
    std::string banner, ending;
    bool withNul;
};

void PrintTo(const RandomFile &random, std::ostream *os) { *os << random.name; }

// Without NUL the whole file is read and the run stops at the prompt; with NUL the reading itself
// fails. The line of the first NUL depends on the random bytes, hence the '*'. The banners are
// defined earlier in this translation unit, so they are ready when these rows are built.
const RandomFile kRandomFiles[] = {
    {"EnmixWithoutNul", ENMIX, kEnmixBanner + Reading("bootmix.cfg"), kPrompt + kNotChanged, false},
    {"UnmixWithNul", UNMIX, kUnmixBanner, "Error: NUL character at line *, file bootmix.cfg\n" + kNotRead, true},
};

// Whether text is pattern, where '*' stands for a number.
bool MatchesWithNumber(const std::string &text, const std::string &pattern) {
    std::size_t star = pattern.find('*');
    if (star == std::string::npos) return text == pattern;
    std::size_t digits = text.find_first_not_of("0123456789", star);
    return text.compare(0, star, pattern, 0, star) == 0 && digits != star && digits != std::string::npos &&
           text.substr(digits) == pattern.substr(star + 1);
}

struct RandomBytes : testing::TestWithParam<RandomFile> {};

TEST_P(RandomBytes, Refused) {
    const RandomFile &random = GetParam();
    // The seed is fixed, so a failure can be repeated with the same bytes.
    std::mt19937 generator(6);
    // The lower bound alone decides whether a NUL can occur. The type is int because the standard
    // does not allow a character type here.
    std::uniform_int_distribution<int> byte(random.withNul ? 0 : 1, 255);
    std::string file;
    for (int i = 0; i < 65536; ++i) file += static_cast<char>(byte(generator));
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", file);
    // The empty input makes the prompt, where the run gets that far, meet the end of input.
    harness::Outcome outcome = harness::RunIn(dir, random.program, {"Alpha"}, "", {});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors, "");
    // Must stop the test on failure: the scan below starts just past the banner, and compare
    // throws when that lies beyond the end of the output.
    ASSERT_TRUE(outcome.output.starts_with(random.banner));
    // Warnings, one a line, then the ending.
    std::size_t at = random.banner.size();
    while (outcome.output.compare(at, 14, "Warning: line ") == 0) at = outcome.output.find('\n', at) + 1;
    // The position has not moved if the loop found no warning at all.
    EXPECT_NE(at, random.banner.size()) << "no warning";
    EXPECT_TRUE(MatchesWithNumber(outcome.output.substr(at), random.ending)) << outcome.output.substr(at);
    // Whatever way the run ended, the file must still hold the same bytes.
    harness::ExpectFiles(dir, {{"bootmix.cfg", file}});
}

INSTANTIATE_TEST_SUITE_P(BothTools, RandomBytes, testing::ValuesIn(kRandomFiles),
                         [](const testing::TestParamInfo<RandomFile> &info) { return std::string(info.param.name); });

}  // namespace
