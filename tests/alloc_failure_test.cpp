// Allocation failure at every point of a run. The test builds of the tools
// fail their n-th allocation (tests/faults/failing_alloc.cpp); each tool runs
// a realistic case once for every n from 1 until a run no longer reaches
// the failure. A run of Enmix or Unmix that reaches it must print exactly
// what the good run prints up to that point and then the out-of-memory
// message of that point, end with exit code 1 and not by a signal, put
// nothing on standard error but the report of the failure (so no sanitizer
// report, leaks included), and leave every file as it was. A run of a
// Bootmix verb that reaches it prints nothing on standard output, one
// "Bootmix: " message after the report on standard error, ends with exit
// code 1 and leaves the configuration file and the target directory as
// they were.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/scenario.h"
#include "harness/terminal.h"
#include "harness/tooltexts.h"

namespace {

using harness::Dos;
using harness::Expand;
using harness::Failure;
using harness::Files;
using harness::kEnmixBanner;
using harness::kEnmixHelp;
using harness::kPrompt;
using harness::kUnmixBanner;
using harness::kUnmixHelp;

// A run and every outcome it may have when an allocation fails.
struct Scenario {
    const char *program;
    Files before;
    std::vector<std::string> environment;
    std::vector<std::string> args;
    std::string input;
    std::string output;  // of the run in which no allocation fails
    Files after;         // of that run
    // Every output of a run that reaches the failure; each one must occur.
    std::vector<std::string> failures;
    // Outputs that a failure may give, at a point that depends on where the
    // space has to grow; at least one of them must occur.
    std::vector<std::string> possible = {};
};

// What the good run prints up to and including the first occurrence of mark.
std::string Upto(const std::string &output, const std::string &mark) {
    std::size_t at = output.find(mark);
    EXPECT_NE(at, std::string::npos) << "'" << mark << "' is not in the output";
    return output.substr(0, at == std::string::npos ? 0 : at + mark.size());
}

// The reader's messages when the document, the block of the file's text, a
// line node, a section record or an entry record cannot be made, each
// followed by the tool's own.
const std::string kNotRead = "Couldn't read configuration file.\n";
std::string At(int line) {
    std::string number = std::to_string(line);
    return "Error: Out of memory at line " + std::string(5 - number.size(), ' ') + number + ": ";
}
std::string LineNode(int line, const std::string &text) { return At(line) + "FileType '" + text + "\n'\n" + kNotRead; }
std::string SectionRecord(int line, const std::string &name) {
    return At(line) + "FileType '" + name + "'\n" + kNotRead;
}
std::string EntryRecord(int line) { return At(line) + "ConfigType\n" + kNotRead; }

// The reader failing before it takes a line: when the space cannot grow
// for the document's first records, and when it cannot grow for the block
// of the file's text (a file larger than what the first records leave).
std::string DocumentFailure(const std::string &output, const std::string &reading) {
    return Upto(output, reading) + "Error, insufficent memory.\n" + kNotRead;
}
std::string TextBlockFailure(const std::string &output, const std::string &reading, const std::string &path) {
    return Upto(output, reading) + "Error: Couldn't read configuration file '" + path + "'\n" + kNotRead;
}

// The reader failing at each line of the file, where the space may have to
// grow: first the line's node, then the record that the line makes,
// if any. A failure after the warning of its line's expression is printed
// after that warning.
std::vector<std::string> ReaderFailuresAtLines(const std::string &output, const std::string &reading,
                                               const std::vector<std::string> &lines, int warnedLine,
                                               const std::string &warning) {
    std::vector<std::string> failures;
    for (int number = 1; number <= static_cast<int>(lines.size()); ++number) {
        const std::string &line = lines[number - 1];
        std::string before = Upto(output, number <= warnedLine ? reading : warning);
        failures.push_back(before + LineNode(number, line));
        if (line.starts_with("[file="))
            failures.push_back(before + SectionRecord(number, line.substr(6, line.size() - 7)));
        else if (line.find_first_of(" \t") != std::string::npos && !line.starts_with(";"))
            failures.push_back(before + EntryRecord(number));
    }
    return failures;
}

// Failures of the command line, of the search along PATH and of the save,
// which both tools share.
std::vector<std::string> SharedFailures(const std::string &output, const std::string &banner, const std::string &help,
                                        const std::string &saving, const std::string &path) {
    return {
        banner + Failure("Out of mem for arguement pointers") + help,
        banner + Failure("Couldn't allocate path buffer FindFileOnPath()"),
        banner + Failure("Couldn't allocate DirTracker XIO_GetFirstPath()"),
        Upto(output, saving) + "Error, insufficent memory.\nCouldn't create configuration file '" + path +
            "': Cannot allocate memory\nConfiguration file not changed.\n",
    };
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string> &second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void RunWithEveryFailure(const Scenario &s) {
    constexpr long MostAllocations = 1000;  // a run that makes more has gone wrong
    std::set<std::string> seen;
    for (long n = 1; n <= MostAllocations; ++n) {
        SCOPED_TRACE("failing allocation " + std::to_string(n));
        harness::ScratchDir dir;
        for (const harness::File &file : s.before) harness::Make(dir, file);
        std::vector<std::string> environment = s.environment;
        environment.push_back("FAIL_ALLOCATION=" + std::to_string(n));
        harness::Outcome outcome = harness::RunIn(dir, s.program, s.args, s.input, environment);
        EXPECT_EQ(outcome.signal, 0);
        std::string report = "Failing allocation " + std::to_string(n) + "\n";
        if (!outcome.errors.starts_with(report)) {
            // No allocation failed: the good run.
            EXPECT_EQ(outcome.errors, "");
            EXPECT_EQ(outcome.output, Expand(s.output, dir.path));
            EXPECT_EQ(outcome.exitCode, 0);
            harness::ExpectFiles(dir, s.after);
            for (const std::string &failure : s.failures)
                EXPECT_TRUE(seen.contains(failure)) << "never seen:\n" << failure;
            if (!s.possible.empty()) {
                EXPECT_TRUE(std::any_of(s.possible.begin(), s.possible.end(), [&](const std::string &failure) {
                    return seen.contains(failure);
                })) << "no failure in the middle of the work";
            }

            return;
        }
        EXPECT_EQ(outcome.errors, report);
        EXPECT_EQ(outcome.exitCode, 1);
        auto matches = [&](const std::string &failure) { return outcome.output == Expand(failure, dir.path); };
        auto known = std::find_if(s.failures.begin(), s.failures.end(), matches);
        auto possible = std::find_if(s.possible.begin(), s.possible.end(), matches);
        EXPECT_TRUE(known != s.failures.end() || possible != s.possible.end()) << "unexpected output:\n"
                                                                               << outcome.output;
        if (known != s.failures.end()) seen.insert(*known);
        if (possible != s.possible.end()) seen.insert(*possible);
        harness::ExpectFiles(dir, s.before);
        if (testing::Test::HasFailure()) return;
    }
    ADD_FAILURE() << "more than " << MostAllocations << " allocations";
}

// A file with two configurations, a comment, two sections and a warning;
// the file is found along PATH.
const std::vector<std::string> kEnmixLines = {
    "; Boot configurations", "[menu]",           "\tA\tAlpha",          "\tB\tBeta",
    "[file=C:\\CONFIG.SYS]", "A|B\tFILES=30",    "A\tDEVICE=HIMEM.SYS", "X&\tBUFFERS=20",
    "[file=AUTOEXEC.BAT]",   "A|B\tPROMPT $P$G", "B\tPATH C:\\DOS",
};

std::string Text(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    return text;
}

// Enough lines of the form prefix, number, suffix that the space has to
// grow while they are read or merged.
constexpr int kFillerLines = 6000;
std::vector<std::string> Filler(const std::string &prefix, const std::string &suffix = "") {
    std::vector<std::string> lines;
    for (int n = 1; n <= kFillerLines; ++n) lines.push_back(prefix + std::to_string(n) + suffix);
    return lines;
}

Scenario EnmixScenario() {
    const std::string path = "{dir}/boot/bootmix.cfg";
    const std::string reading = "Reading configuration file '" + path + "'.\n";
    const std::string warning = "Warning: line 8, file " + path + ": Bad expression: X&\n";
    const std::string adding = "Adding 'Gamma' to [menu] section.\n";
    const std::string mergingSys = "Merging lines from 'gamma.sys' into [C:\\CONFIG.SYS] section.\n";
    const std::string mergingBat = "Merging lines from 'gamma.bat' into [AUTOEXEC.BAT] section.\n";
    const std::string updating = "Updating configuration file '" + path + "'.\n";
    const std::string output = kEnmixBanner + reading + warning + kPrompt + adding +
                               "You specified 'CONFIG.SYS'. Did you mean 'C:\\CONFIG.SYS'? " + mergingSys + mergingBat +
                               updating;
    const Files lineFiles = {{"gamma.sys", Dos("DEVICE=EMM386.EXE\n\nFILES=40\n")},
                             {"gamma.bat", Dos("PROMPT G$G\n" + Text(Filler("REM ")))}};
    Files before = lineFiles, after = lineFiles;
    before.push_back({"boot/bootmix.cfg", Dos(Text(kEnmixLines))});
    after.push_back(
        {"boot/bootmix.cfg", Dos("; Boot configurations\n[menu]\n\tA\tAlpha\n\tB\tBeta\n\tG\tGamma\n"
                                 "[file=C:\\CONFIG.SYS]\nA|B\tFILES=30\nA\tDEVICE=HIMEM.SYS\nX&\tBUFFERS=20\n"
                                 "\tG\tDEVICE=EMM386.EXE\n\tG\tFILES=40\n"
                                 "[file=AUTOEXEC.BAT]\nA|B\tPROMPT $P$G\nB\tPATH C:\\DOS\n\tG\tPROMPT G$G\n" +
                                 Text(Filler("\tG\tREM ")))});
    // The menu line and the lines of the line files are carved from the
    // space: they fail only where it has to grow.
    std::vector<std::string> own = {
        kEnmixBanner + Failure("Out of mem parsing multiargs") + kEnmixHelp,
    };
    std::vector<std::string> possible = {
        Upto(output, adding) + "Out of memory: menu\n",        Upto(output, adding) + "Out of memory: gamma.sys\n",
        Upto(output, mergingSys) + "Out of memory: merging\n", Upto(output, mergingSys) + "Out of memory: gamma.bat\n",
        Upto(output, mergingBat) + "Out of memory: merging\n",
    };
    return {.program = ENMIX_FAILING,
            .before = before,
            .environment = {"PATH={dir}/boot/"},
            .args = {"Gamma", "CONFIG.SYS=gamma.sys", "AUTOEXEC.BAT=gamma.bat"},
            .input = "xy\n",  // a key after the warning, yes to the question
            .output = output,
            .after = after,
            .failures = Joined(Joined(own, {DocumentFailure(output, reading)}),
                               SharedFailures(output, kEnmixBanner, kEnmixHelp, updating, path)),
            .possible = possible};
}

TEST(AllocationFailure, EnmixAtEveryAllocation) { RunWithEveryFailure(EnmixScenario()); }

// Three configurations, two sections, a warning and many lines after it;
// Gamma is deleted by a prefix of its name after a yes.
const std::vector<std::string> kUnmixLines = Joined(
    {
        "; Boot configurations",
        "[menu]",
        "\tA\tAlpha",
        "\tB\tBeta",
        "\tC\tGamma",
        "[file=CONFIG.SYS]",
        "A|B\tFILES=30",
        "C\tDEVICE=EMM386.EXE",
        "X&\tBUFFERS=20",
        "[file=AUTOEXEC.BAT]",
        "A|C\tPROMPT $P$G",
    },
    Filler("A|C\tREM "));

Scenario UnmixScenario() {
    const std::string path = "{dir}/boot/bootmix.cfg";
    const std::string warning = "Warning: line 9, file " + path + ": Bad expression: X&\n";
    const std::string deleted = "Configuration \"Gamma\" deleted.\n";
    const std::string output = kUnmixBanner + warning + kPrompt + "Delete configuration \"Gamma\"? " + deleted;
    return {.program = UNMIX_FAILING,
            .before = {{"boot/bootmix.cfg", Dos(Text(kUnmixLines))}},
            .environment = {"PATH={dir}/boot/"},
            .args = {"Ga"},
            .input = "xy\n",  // a key after the warning, yes to the question
            .output = output,
            .after = {{"boot/bootmix.cfg", Dos("; Boot configurations\n[menu]\n\tA\tAlpha\n\tB\tBeta\n"
                                               "[file=CONFIG.SYS]\nA|B\tFILES=30\nX&\tBUFFERS=20\n"
                                               "[file=AUTOEXEC.BAT]\nA  \tPROMPT $P$G\n" +
                                               Text(Filler("A  \tREM ")))}},
            .failures = Joined({DocumentFailure(output, kUnmixBanner), TextBlockFailure(output, kUnmixBanner, path)},
                               SharedFailures(output, kUnmixBanner, kUnmixHelp, deleted, path)),
            .possible = ReaderFailuresAtLines(output, kUnmixBanner, kUnmixLines, 9, warning)};
}

TEST(AllocationFailure, UnmixAtEveryAllocation) { RunWithEveryFailure(UnmixScenario()); }

// A Bootmix verb and the messages that its failing runs may print after
// "Bootmix: " (each with its line feed); every one must occur.
struct BootmixPoint {
    std::string name;  // the test's name
    Files before;
    std::vector<std::string> args;
    int exitCode;  // of the run in which no allocation fails
    std::vector<std::string> messages;
};

void PrintTo(const BootmixPoint &point, std::ostream *os) { *os << point.name; }

// The message of the save of a file below the target directory when it
// cannot have the memory for its paths.
std::string CantWrite(const std::string &path) {
    return "Bootmix: can't write '" + path + "': Cannot allocate memory\n";
}
const std::string kBootmixOutOfMemory = "Bootmix: out of memory\n";

// Every allocation of the verb fails in turn. Where none fails, the run
// prints, returns and leaves what the normal Bootmix does. Where one
// fails, the verb has printed nothing yet: list, show and check print
// after the last allocation, and write and export print a file's path (-v)
// only for a file they wrote, and a failing run writes none.
void RunBootmixWithEveryFailure(const BootmixPoint &point) {
    harness::ScratchDir normalDir;
    for (const harness::File &file : point.before) harness::Make(normalDir, file);
    harness::Outcome normal = harness::RunIn(normalDir, BOOTMIX, point.args, "", {});
    ASSERT_EQ(normal.errors, "");
    ASSERT_EQ(normal.exitCode, point.exitCode);
    ASSERT_NE(normal.output, "");
    const std::map<std::string, std::string> normalTree = harness::Tree(normalDir.path);

    constexpr long MostAllocations = 1000;  // a run that makes more has gone wrong
    std::set<std::string> seen;
    for (long n = 1; n <= MostAllocations; ++n) {
        SCOPED_TRACE("failing allocation " + std::to_string(n));
        harness::ScratchDir dir;
        for (const harness::File &file : point.before) harness::Make(dir, file);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX_FAILING, point.args, "",
                                                  {"FAIL_ALLOCATION=" + std::to_string(n)});
        EXPECT_EQ(outcome.signal, 0);
        std::string report = "Failing allocation " + std::to_string(n) + "\n";
        if (!outcome.errors.starts_with(report)) {
            // No allocation failed: the good run.
            EXPECT_EQ(outcome.errors, normal.errors);
            EXPECT_EQ(outcome.output, normal.output);
            EXPECT_EQ(outcome.exitCode, normal.exitCode);
            EXPECT_EQ(harness::Tree(dir.path), normalTree);
            for (const std::string &message : point.messages)
                EXPECT_TRUE(seen.contains(message)) << "never seen: " << message;
            return;
        }
        std::string message = outcome.errors.substr(report.size());
        EXPECT_TRUE(std::find(point.messages.begin(), point.messages.end(), message) != point.messages.end())
            << "unexpected message: " << message;
        seen.insert(message);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.output, "");
        harness::ExpectFiles(dir, point.before);
        if (testing::Test::HasFailure()) return;
    }
    ADD_FAILURE() << "more than " << MostAllocations << " allocations";
}

// One machine with and without Windows, from a real MS-DOS 6.22 start-up:
// lines that both configurations share and lines of one alone, a line for
// an ID that no configuration has (check finds it), and a Windows file in
// a folder; more lines may stand in AUTOEXEC.BAT before its last.
std::string BootFile(const std::vector<std::string> &moreLines = {}) {
    return Dos(Text(Joined(Joined(
                               {
                                   "; Rhino 15, MS-DOS 6.22",
                                   "[menu]",
                                   "\tD\tPlain DOS",
                                   "\tW\tWindows 3.1",
                                   "[file=C:\\CONFIG.SYS]",
                                   "\tD|W\tDEVICE=C:\\DOS\\HIMEM.SYS /TESTMEM:OFF",
                                   "\tW\tDEVICE=C:\\DOS\\EMM386.EXE NOEMS",
                                   "\tD|W\tDOS=HIGH,UMB",
                                   "\tD|W\tFILES=30",
                                   "[file=C:\\AUTOEXEC.BAT]",
                                   "\tD|W\t@ECHO OFF",
                                   "\tD|W\tPROMPT $P$G",
                                   "\tW\tSET TEMP=C:\\DOS\\TMP",
                                   "\tX\tLH C:\\DRIVERS\\CTMOUSE\\CTMOUSE.EXE /R2",
                               },
                               moreLines),
                           {
                               "\tD|W\tPATH C:\\DOS;C:\\WINDOWS",
                               "[file=C:\\WINDOWS\\SYSTEM.INI]",
                               "\tD|W\t[boot]",
                               "\tD|W\tshell=progman.exe",
                           })));
}

// The file and a target directory that holds the CONFIG.SYS of an earlier
// run, in the drive's record.
Files BootFiles(const std::string &file) {
    return harness::Recorded({{"bootmix.cfg", file}, {"drive/CONFIG.SYS", Dos("FILES=20\nBUFFERS=10\n")}});
}

// What a failing write or export may print: out of memory, or the save of
// one of its files that cannot have the memory for its paths.
std::vector<std::string> SaveMessages(const std::string &configFile) {
    return {kBootmixOutOfMemory, CantWrite("drive/" + configFile), CantWrite("drive/AUTOEXEC.BAT"),
            CantWrite("drive/WINDOWS/SYSTEM.INI"), CantWrite("drive/BOOTMIX.NEW")};
}

std::vector<BootmixPoint> BootmixPoints() {
    const Files small = BootFiles(BootFile());
    return {
        {"List", small, {"list"}, 0, {kBootmixOutOfMemory}},
        {"Show", small, {"show", "Windows 3.1"}, 0, {kBootmixOutOfMemory}},
        {"CheckWithFindings", small, {"check"}, 1, {kBootmixOutOfMemory}},
        {"Write", small, {"-v", "write", "Windows 3.1", "drive"}, 0, SaveMessages("CONFIG.SYS")},
        {"ExportMsdos6", small, {"-v", "export", "msdos6", "drive"}, 0, SaveMessages("CONFIG.SYS")},
        {"ExportFreedos", small, {"-v", "export", "freedos", "drive"}, 0, SaveMessages("FDCONFIG.SYS")},
        // A file larger than the space's first step: the space grows for the
        // block of the file's text, for the reader's records, for the lines
        // the export selects and for those it makes. A block that cannot be
        // had is a failed read, with the system's text for it.
        {"ExportMsdos6OfManyLines",
         BootFiles(BootFile(Filler("\tD|W\tREM "))),
         {"-C", "bootmix.cfg", "-v", "export", "msdos6", "drive"},
         0,
         Joined({"Bootmix: can't read 'bootmix.cfg': Cannot allocate memory\n"}, SaveMessages("CONFIG.SYS"))},
    };
}

struct BootmixAllocationFailure : testing::TestWithParam<BootmixPoint> {};

TEST_P(BootmixAllocationFailure, AtEveryAllocation) { RunBootmixWithEveryFailure(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Verbs, BootmixAllocationFailure, testing::ValuesIn(BootmixPoints()),
                         [](const testing::TestParamInfo<BootmixPoint> &info) { return info.param.name; });

// On a terminal, a message longer than its buffer is made in memory of its
// size; when that memory cannot be had, the start of the message is shown.
// The terminal shows every line feed as CR LF.
TEST(AllocationFailure, LongMessageOnATerminal) {
    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n"));
    const std::string message = "no configuration named '" + harness::Repeat(5000, 'x') + "^['";
    bool cut = false;
    for (int n = 1; n <= 100; ++n) {
        SCOPED_TRACE("failing allocation " + std::to_string(n));
        harness::Terminal terminal({BOOTMIX_FAILING, "show", harness::Repeat(5000, 'x') + "\x1b"}, dir.path,
                                   {"FAIL_ALLOCATION=" + std::to_string(n)});
        std::string shown = terminal.ReadRest();
        int status = terminal.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        std::string report = Dos("Failing allocation " + std::to_string(n) + "\n");
        if (shown.find(report) == std::string::npos) {
            EXPECT_EQ(shown, Dos("Bootmix: " + message + "\n"));
            EXPECT_TRUE(cut) << "the message's memory was never asked for";
            return;
        }
        if (shown == report + Dos(kBootmixOutOfMemory)) continue;  // while reading the file
        // The message's memory is asked for after "Bootmix: ".
        std::string before = "Bootmix: " + report;
        ASSERT_TRUE(shown.starts_with(before) && shown.ends_with("\r\n")) << shown;
        std::string start = shown.substr(before.size(), shown.size() - before.size() - 2);
        EXPECT_TRUE(start.size() < message.size() && message.starts_with(start)) << start;
        cut = true;
    }
    ADD_FAILURE() << "more than 100 allocations";
}

}  // namespace
