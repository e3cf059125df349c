/*
 * Checks ChoiceBatchLines, which reduces a batch file to the lines that one boot menu choice,
 * given as the value of CONFIG, needs. RunChoice wraps the call, gathers the kept lines, the
 * reached lines and the remarks into a Choice, and checks that they agree with each other. The
 * first tests compare that with lists written by hand, partly through Check. The later ones use
 * KeepsThePromise, which runs the whole file and the kept lines on model shells with the same
 * CONFIG and the same worlds and expects the same commands and the same end.
 */
#include "boot-tool/batchflow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "harness/dosboot.h"
#include "harness/harness.h"
#include "harness/menugen.h"

namespace {

using Lines = std::vector<std::string>;

// A remark with its own copies of the texts, so that it can be compared after the call that
// reported it has returned.
struct Remark {
    int line;
    BatchRemarkKind kind;
    std::string compared, config;
    bool operator==(const Remark &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Remark &remark) {
    return os << remark.line << (remark.kind == ComparesInCase ? " in case '" : " uses '") << remark.compared << "' '"
              << remark.config << "'";
}

// What ChoiceBatchLines made of a file for one choice.
struct Choice {
    Lines kept;                // without their line feeds
    std::vector<int> placed;   // the line numbers of the kept lines
    std::vector<int> reached;  // the line numbers it marked
    std::vector<Remark> remarks;
};

// The context is the Choice whose address RunChoice puts into the report. Remarks are added in the
// order they are reported, and the tests compare that order.
void Collect(void *context, const BatchRemark &remark) {
    static_cast<Choice *>(context)->remarks.push_back(
        {remark.line, remark.kind, std::string(remark.compared), std::string(remark.config)});
}

Choice RunChoice(const Lines &lines, BatchShell shell, std::optional<std::string> config) {
    std::vector<const char *> texts;
    for (const std::string &line : lines) texts.push_back(line.c_str());
    Choice choice;
    BatchReport report = {Collect, &choice};
    List *kept = ListCreate(nullptr);
    // A std::vector<bool> has no bool array to hand out. The trailing () sets every flag to false,
    // so a flag that is set was set by the call.
    std::unique_ptr<bool[]> reached(new bool[lines.size() + 1]());
    Failure failure;
    // An empty optional becomes a null pointer, so CONFIG unset reaches the call as something
    // other than an empty string.
    EXPECT_TRUE(ChoiceBatchLines(texts.data(), static_cast<int>(texts.size()), shell,
                                 config ? config->c_str() : nullptr, kept, reached.get(), &report, &failure));
    EXPECT_STREQ(ListCheck(kept), nullptr);
    for (const BatchLine *line : ListRecords<BatchLine>(kept)) {
        std::string name = line->name.get();
        EXPECT_EQ(name.back(), '\n') << name;
        name.pop_back();
        choice.kept.push_back(name);
        choice.placed.push_back(line->line);
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (reached[i]) choice.reached.push_back(static_cast<int>(i) + 1);
    // Every kept line is reached, and none comes twice.
    for (std::size_t i = 0; i < choice.placed.size(); ++i) {
        EXPECT_TRUE(reached[choice.placed[i] - 1]) << choice.placed[i];
        EXPECT_TRUE(i == 0 || choice.placed[i - 1] < choice.placed[i]) << choice.placed[i];
    }
    return choice;
}

// A file, the shell, a choice's CONFIG (nullopt: unset) and what it keeps.
struct Case {
    const char *what;
    Lines file;
    BatchShell shell;
    std::optional<std::string> config;
    Lines kept;
};

void Check(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        Choice choice = RunChoice(c.file, c.shell, c.config);
        EXPECT_EQ(choice.kept, c.kept) << c.what << ", CONFIG=" << c.config.value_or("(unset)");
    }
}

// The numbers of these 15 lines matter below: the blank line is 3, GOTO %CONFIG% is 4, :NOEMS is 6
// and :END is 14.
const Lines Msdos6Menu = {
    "@ECHO OFF", "PATH C:\\DOS", "",         "GOTO %CONFIG%", "REM the parts", ":NOEMS", "ECHO noems", "GOTO END",
    ":EMS",      "ECHO ems",     "GOTO END", ":UNUSED",       "ECHO unused",   ":END",   "ECHO done",
};

TEST(ChoiceBatchLines, MsdosMenuDecidesGotoConfig) {
    // The jump decided by CONFIG goes together with its label, but the GOTO END written in the
    // file stays, and so does the :END it names.
    const Lines noems = {"@ECHO OFF", "PATH C:\\DOS", "ECHO noems", "GOTO END", ":END", "ECHO done"};
    const Lines ems = {"@ECHO OFF", "PATH C:\\DOS", "ECHO ems", "GOTO END", ":END", "ECHO done"};
    // The value is written into the line, so that the shell still meets a GOTO with no label to
    // find and ends the file there.
    const Lines missing = {"@ECHO OFF", "PATH C:\\DOS", "GOTO OTHER"};
    const Lines none = {"@ECHO OFF", "PATH C:\\DOS", "GOTO"};
    Check({
        {"the block name", Msdos6Menu, CommandCom, "NOEMS", noems},
        {"labels ignore case", Msdos6Menu, CommandCom, "ems", ems},
        {"FreeCOM ignores case too", Msdos6Menu, FreeCom, "Ems", ems},
        {"a missing label ends the file", Msdos6Menu, CommandCom, "OTHER", missing},
        {"CONFIG unset: an empty GOTO ends it", Msdos6Menu, CommandCom, std::nullopt, none},
    });
    Choice choice = RunChoice(Msdos6Menu, CommandCom, "NOEMS");
    EXPECT_EQ(choice.placed, (std::vector<int>{1, 2, 7, 8, 14, 15}));
    // Reached and left out: the blank line, GOTO %CONFIG%, the label.
    EXPECT_EQ(choice.reached, (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 14, 15}));
    EXPECT_TRUE(choice.remarks.empty());
}

TEST(ChoiceBatchLines, FreedosMenuDecidesComparisons) {
    // With CONFIG=2 the first test fails and its line goes; the second holds, and its jump to :TWO
    // needs no line once what lies between is left out. The run then falls into :END, and that
    // label goes too, as no kept GOTO names it.
    const Lines file = {
        "IF \"%CONFIG%\"==\"1\" GOTO ONE",
        "IF \"%CONFIG%\"==\"2\" GOTO TWO",
        "GOTO END",
        ":ONE",
        "ECHO one",
        "GOTO END",
        ":TWO",
        "ECHO two",
        ":END",
        "ECHO done",
    };
    Check({
        {"the first test holds", file, FreeCom, "1", {"ECHO one", "GOTO END", ":END", "ECHO done"}},
        {"the second", file, FreeCom, "2", {"ECHO two", "ECHO done"}},
        {"neither", file, FreeCom, "3", {"GOTO END", ":END", "ECHO done"}},
        {"CONFIG unset", file, FreeCom, std::nullopt, {"GOTO END", ":END", "ECHO done"}},
        {"COMMAND.COM alike", file, CommandCom, "2", {"ECHO two", "ECHO done"}},
    });
}

// The forms of a test of CONFIG before a command, and what stays of the
// line: the command alone when the test holds, nothing when it does not.
TEST(ChoiceBatchLines, TestsOfConfigLeaveTheCommandAlone) {
    struct Form {
        const char *line;
        BatchShell shell;
        std::optional<std::string> config;
        const char *kept;  // null: the line goes
    };
    // With CONFIG=A, the test against "A B" shows a difference between the shells: COMMAND.COM
    // takes "A with one quote as the right side, which is not "A" with two, so the line goes.
    // Where a condition is left to the boot, only the part about CONFIG is cut out of the line; a
    // failed test takes the whole line with it, whatever stood before it.
    const Form forms[] = {
        {"IF \"%CONFIG%\"==\"A\" ECHO a", CommandCom, "A", "ECHO a"},
        {"IF \"%CONFIG%\"==\"A\" ECHO a", CommandCom, "B", nullptr},
        {"IF \"%CONFIG%\"==\"A\" ECHO a", CommandCom, std::nullopt, nullptr},
        {"IF NOT \"%CONFIG%\"==\"A\" ECHO a", CommandCom, "B", "ECHO a"},
        {"IF NOT \"%CONFIG%\"==\"A\" ECHO a", CommandCom, "A", nullptr},
        {"if \"%config%\"==\"A\" echo a", CommandCom, "A", "echo a"},
        {"@IF \"%CONFIG%\"==\"A\" ECHO a", CommandCom, "A", "@ECHO a"},
        {"  IF %CONFIG%==A ECHO a", CommandCom, "A", "  ECHO a"},
        {"IF [%CONFIG%]==[A] ECHO a", FreeCom, "A", "ECHO a"},
        {"IF \"%CONFIG%\" == \"A\" ECHO a", CommandCom, "A", "ECHO a"},
        {"IF A==%CONFIG% ECHO a", CommandCom, "A", "ECHO a"},
        {"IF,%CONFIG%==A,ECHO a", CommandCom, "A", "ECHO a"},
        // A test that holds with no command runs nothing.
        {"IF \"%CONFIG%\"==\"A\"  ", CommandCom, "A", nullptr},
        // A command that begins with ':' alone would be a label: the line stays whole.
        {"IF \"%CONFIG%\"==\"A\" :END", FreeCom, "A", "IF \"%CONFIG%\"==\"A\" :END"},
        // IF compares bytes: the case of CONFIG counts.
        {"IF \"%CONFIG%\"==\"a\" ECHO a", CommandCom, "A", nullptr},
        // An empty left side is a syntax error: nothing runs, NOT or not.
        {"IF %CONFIG%==A ECHO a", CommandCom, std::nullopt, nullptr},
        {"IF NOT %CONFIG%==A ECHO a", FreeCom, std::nullopt, nullptr},
        // Conditions that the boot decides stay around it.
        {"IF ERRORLEVEL 1 IF \"%CONFIG%\"==\"A\" ECHO a", CommandCom, "A", "IF ERRORLEVEL 1 ECHO a"},
        {"IF \"%CONFIG%\"==\"A\" IF EXIST X.SYS ECHO a", CommandCom, "A", "IF EXIST X.SYS ECHO a"},
        {"IF ERRORLEVEL 1 IF \"%CONFIG%\"==\"A\" ECHO a", CommandCom, "B", nullptr},
        {"FOR %%F IN (A B) DO IF \"%CONFIG%\"==\"A\" ECHO %%F", CommandCom, "A", "FOR %%F IN (A B) DO ECHO %%F"},
        // FreeCOM groups quoted words; COMMAND.COM ends the operand at the blank.
        {"IF \"%CONFIG%\"==\"A B\" ECHO a", FreeCom, "A B", "ECHO a"},
        {"IF \"%CONFIG%\"==\"A B\" ECHO a", CommandCom, "A", nullptr},
        // FreeCOM's /I ignores case; COMMAND.COM knows no /I.
        {"IF /I \"%CONFIG%\"==\"a\" ECHO a", FreeCom, "A", "ECHO a"},
        {"IF /I \"%CONFIG%\"==\"a\" ECHO a", CommandCom, "A", "IF /I \"%CONFIG%\"==\"a\" ECHO a"},
        // Another variable in the test: decided at boot.
        {"IF \"%CONFIG%%X%\"==\"A\" ECHO a", CommandCom, "A", "IF \"%CONFIG%%X%\"==\"A\" ECHO a"},
        // Not a test of CONFIG.
        {"IF \"%%CONFIG%%\"==\"A\" ECHO a", CommandCom, "A", "IF \"%%CONFIG%%\"==\"A\" ECHO a"},
        {"ECHO IF \"%CONFIG%\"==\"A\" ECHO a", CommandCom, "B", "ECHO IF \"%CONFIG%\"==\"A\" ECHO a"},
    };
    for (const Form &form : forms) {
        Lines expected;
        if (form.kept != nullptr) expected.push_back(form.kept);
        Choice choice = RunChoice({form.line}, form.shell, form.config);
        EXPECT_EQ(choice.kept, expected) << form.line << ", CONFIG=" << form.config.value_or("(unset)")
                                         << (form.shell == FreeCom ? ", FreeCOM" : ", COMMAND.COM");
    }
}

TEST(ChoiceBatchLines, LabelsAsEachShellReadsThem) {
    // The two long labels differ only in the ninth character, which COMMAND.COM does not compare.
    // It therefore takes the first, :LONGNAME1, for the choice LONGNAME2.
    const Lines longLabels = {"GOTO %CONFIG%", ":LONGNAME1", "ECHO one", "GOTO END", ":LONGNAME2", "ECHO two", ":END"};
    // ": A" is a label to COMMAND.COM, which lands there and falls through to :B. FreeCOM does not
    // read it as one, so for choice A it finds no label and the kept GOTO A ends the file.
    const Lines spaced = {"GOTO %CONFIG%", ": A", "ECHO a", ":B", "ECHO b"};
    Check({
        // COMMAND.COM compares 8 characters: LONGNAME2 finds :LONGNAME1.
        {"8 characters", longLabels, CommandCom, "LONGNAME2", {"ECHO one", "GOTO END", ":END"}},
        {"the whole label", longLabels, FreeCom, "LONGNAME2", {"ECHO two"}},
        {"blanks after the ':'", spaced, CommandCom, "A", {"ECHO a", "ECHO b"}},
        {"FreeCOM wants the name at once", spaced, FreeCom, "A", {"GOTO A"}},
        {"FreeCOM, a label it reads", spaced, FreeCom, "B", {"ECHO b"}},
    });
}

TEST(ChoiceBatchLines, JumpsOfTheBootKeepBothWays) {
    const Lines fallThrough = {"GOTO %CONFIG%", ":A", "ECHO a", ":B", "ECHO b", ":C", "ECHO c"};
    // A decided GOTO past lines that a later jump reaches stays, naming the label.
    const Lines backward = {
        "GOTO %config%", ":B", "ECHO b", "GOTO END", ":A", "ECHO a", "IF ERRORLEVEL 1 GOTO B", ":END",
    };
    // The loop runs before the decided jump, and its target stays because the exit code is known
    // only at boot. The jump itself leads to the very next line and goes.
    const Lines loop = {":AGAIN", "ECHO x", "IF ERRORLEVEL 1 GOTO AGAIN", "GOTO :%CONFIG%", ":A", "ECHO a"};
    // NEXT is unknown until the boot, so its GOTO may land on any label: all labels stay, and with
    // them the lines after each.
    const Lines unknown = {"GOTO %CONFIG%", ":A", "ECHO a", "GOTO %NEXT%", ":B", "ECHO b", ":C", "ECHO c"};
    // With CONFIG=A, GOTO %CONFIG%,1 reads GOTO A,1. COMMAND.COM ends the label at the comma and
    // goes to :A, a jump that can be left out. FreeCOM looks for "A,1", and the line stays as
    // written. In the backward case GOTO A stays, because the kept line after :A may jump back to
    // :B, and the lines at :B must not run first.
    Check({
        {"fall-through into the next part", fallThrough, CommandCom, "B", {"ECHO b", "ECHO c"}},
        {"a backward jump",
         backward,
         CommandCom,
         "a",
         {"GOTO A", ":B", "ECHO b", "GOTO END", ":A", "ECHO a", "IF ERRORLEVEL 1 GOTO B", ":END"}},
        {"a loop before the choice",
         loop,
         CommandCom,
         "A",
         {":AGAIN", "ECHO x", "IF ERRORLEVEL 1 GOTO AGAIN", "ECHO a"}},
        {"a jump to a label the boot names reaches every label",
         unknown,
         CommandCom,
         "A",
         {":A", "ECHO a", "GOTO %NEXT%", ":B", "ECHO b", ":C", "ECHO c"}},
        {"GOTO:LABEL, @ before GOTO", {"@GOTO:%CONFIG%", "ECHO x", ":A", "ECHO a"}, CommandCom, "A", {"ECHO a"}},
        {"a kept @GOTO:%CONFIG%",
         {":A", "ECHO a", "IF ERRORLEVEL 1 @GOTO:%CONFIG%"},
         CommandCom,
         "A",
         {":A", "ECHO a", "IF ERRORLEVEL 1 @GOTO:A"}},
        {"the first of two labels wins",
         {"GOTO %CONFIG%", ":A", "ECHO 1", "GOTO END", ":A", "ECHO 2", ":END"},
         CommandCom,
         "A",
         {"ECHO 1", "GOTO END", ":END"}},
        {"an empty GOTO ends the file", {"ECHO 1", "GOTO", "ECHO 2"}, CommandCom, "A", {"ECHO 1", "GOTO"}},
        {"a kept GOTO %CONFIG% with CONFIG unset",
         {":A", "ECHO 1", "IF ERRORLEVEL 1 GOTO %CONFIG%", "GOTO A"},
         CommandCom,
         std::nullopt,
         {":A", "ECHO 1", "IF ERRORLEVEL 1 GOTO", "GOTO A"}},
        {"GOTO %CONFIG% reads on past an empty CONFIG",
         {"GOTO %CONFIG%,A", "ECHO 1", ":A", "ECHO a"},
         FreeCom,
         std::nullopt,
         {"GOTO %CONFIG%,A", ":A", "ECHO a"}},
        {"FreeCOM's label goes on past a ','",
         {"GOTO %CONFIG%,1", ":A", "ECHO a", ":A,1", "ECHO a1"},
         FreeCom,
         "A",
         {"GOTO %CONFIG%,1", ":A,1", "ECHO a1"}},
        {"COMMAND.COM's ends there",
         {"GOTO %CONFIG%,1", ":A", "ECHO a", ":A,1", "ECHO a1"},
         CommandCom,
         "A",
         {"ECHO a", "ECHO a1"}},
        {"a label that ends inside CONFIG's value",
         {"IF ERRORLEVEL 1 GOTO %CONFIG%X", ":A", "ECHO a"},
         FreeCom,
         "A B",
         {"IF ERRORLEVEL 1 GOTO A X", ":A", "ECHO a"}},
        {"a kept GOTO %CONFIG% to a missing label",
         {":A", "ECHO 1", "IF ERRORLEVEL 1 GOTO %CONFIG% now", "GOTO A"},
         FreeCom,
         "B",
         {":A", "ECHO 1", "IF ERRORLEVEL 1 GOTO B now", "GOTO A"}},
        {"a batch file without CALL never returns",
         {"ECHO 1", "@NET.BAT start", "ECHO 2"},
         CommandCom,
         "A",
         {"ECHO 1", "@NET.BAT start"}},
        {"CALL returns", {"CALL NET.BAT", "ECHO 2"}, CommandCom, "A", {"CALL NET.BAT", "ECHO 2"}},
        {"a comment '::' passed is kept, one skipped is not",
         {"GOTO %CONFIG%", ":: part B", ":B", ":: in B", "ECHO b"},
         CommandCom,
         "B",
         {":: in B", "ECHO b"}},
        {"blank lines are never kept", {"", "ECHO 1", "   ", "ECHO 2"}, CommandCom, "A", {"ECHO 1", "ECHO 2"}},
    });
}

TEST(ChoiceBatchLines, RemarksOnUsesOfConfig) {
    const Lines file = {
        "IF \"%CONFIG%\"==\"noems\" GOTO NOEMS",  // compares in case
        "ECHO Booting %CONFIG%",                  // uses CONFIG
        "GOTO %CONFIG%X",                         // uses CONFIG, and jumps for the choice
        ":NOEMS",
        ":NOEMSX",
        "ECHO x",
        "IF \"%CONFIG%\"==\"Other\" ECHO %CONFIG%",  // not reached as a use: the line goes
        "REM for %CONFIG%",                          // a remark uses nothing
    };
    Choice choice = RunChoice(file, CommandCom, "NOEMS");
    EXPECT_EQ(choice.kept, (Lines{"ECHO Booting %CONFIG%", "GOTO %CONFIG%X", ":NOEMSX", "ECHO x", "REM for %CONFIG%"}));
    EXPECT_EQ(choice.remarks, (std::vector<Remark>{
                                  {1, ComparesInCase, "noems", "NOEMS"},
                                  {2, UsesConfig, "", ""},
                                  {3, UsesConfig, "", ""},
                              }));
    // With CONFIG unset nothing compares in case.
    EXPECT_EQ(RunChoice({"IF \"%CONFIG%\"==\"\" ECHO none"}, CommandCom, std::nullopt).remarks, std::vector<Remark>{});
    // [x] around the value, and the value on the right.
    EXPECT_EQ(RunChoice({"IF [ems]==[%CONFIG%] ECHO e"}, FreeCom, "EMS").remarks,
              (std::vector<Remark>{{1, ComparesInCase, "ems", "EMS"}}));
}

TEST(ChoiceBatchLines, AFileThatSetsConfigDecidesNothing) {
    const Lines file = {"IF \"%CONFIG%\"==\"A\" SET CONFIG=B", "GOTO %CONFIG%", ":A", "ECHO a", ":B", "ECHO b"};
    Choice choice = RunChoice(file, CommandCom, "A");
    EXPECT_EQ(choice.kept,
              (Lines{"IF \"%CONFIG%\"==\"A\" SET CONFIG=B", "GOTO %CONFIG%", ":A", "ECHO a", ":B", "ECHO b"}));
    EXPECT_EQ(choice.remarks, (std::vector<Remark>{{1, UsesConfig, "", ""}, {2, UsesConfig, "", ""}}));
}

// What a run executed, but blank lines, which the import leaves out and
// which run nothing.
Lines Commands(const dosboot::BatchRun &run) {
    Lines commands;
    for (const std::string &command : run.executed)
        if (command.find_first_not_of(" \t") != std::string::npos) commands.push_back(command);
    return commands;
}

// The promise, on the models: the kept lines, run by the shell with the
// choice's CONFIG, execute the same commands in the same order as the
// whole file and end as it does, in every world the runtime makes. Returns whether the model
// could run the file at all.
bool KeepsThePromise(const Lines &file, BatchShell shell, const std::optional<std::string> &config,
                     const std::vector<dosboot::Runtime> &worlds) {
    // The reduction does not depend on the world, so one result has to hold for them all:
    // choice.kept is run beside the whole file in each.
    const Choice choice = RunChoice(file, shell, config);
    std::map<std::string, std::string> environment;
    if (config) environment["CONFIG"] = *config;
    const dosboot::Shell modelShell = shell == CommandCom ? dosboot::Shell::CommandCom : dosboot::Shell::FreeCom;
    bool ran = false;
    for (const dosboot::Runtime &world : worlds) {
        const dosboot::BatchRun whole = dosboot::RunBatch(file, environment, modelShell, world);
        // A world in which the model cannot run the whole file gives nothing to compare with, so
        // it is passed over. If this happens in every world, the caller gets false.
        if (!whole.error.empty()) continue;
        ran = true;
        const dosboot::BatchRun kept = dosboot::RunBatch(choice.kept, environment, modelShell, world);
        EXPECT_EQ(kept.error, "");
        EXPECT_EQ(Commands(kept), Commands(whole));
        EXPECT_EQ(kept.ended, whole.ended);
        if (Commands(kept) != Commands(whole) || kept.ended != whole.ended || !kept.error.empty()) return ran;
    }
    return ran;
}

std::string Describe(const Lines &file, BatchShell shell, const std::optional<std::string> &config) {
    std::string text = std::string(shell == CommandCom ? "COMMAND.COM" : "FreeCOM") +
                       ", CONFIG=" + config.value_or("(unset)") + ", file:\n";
    for (const std::string &line : file) text += "  " + line + "\n";
    return text;
}

// The random menus of the import's tests: every choice of each.
TEST(ChoiceBatchLines, RandomMenusKeepThePromise) {
    for (menugen::Dialect dialect : {menugen::Dialect::Msdos6, menugen::Dialect::Freedos}) {
        const bool msdos6 = dialect == menugen::Dialect::Msdos6;
        for (unsigned seed = 1; seed <= 500; ++seed) {
            const menugen::MenuPair pair = menugen::MakeMenuPair(seed, dialect);
            std::vector<dosboot::Boot> boots;
            if (msdos6) {
                const dosboot::Msdos6Config menu = dosboot::ReadMsdos6Config(pair.config);
                // A configuration without menu items still boots once, as item 0.
                for (std::size_t i = 0; i < std::max<std::size_t>(menu.items.size(), 1); ++i)
                    boots.push_back(dosboot::BootMsdos6(menu, i));
            } else {
                const dosboot::FreedosConfig menu = dosboot::ReadFreedosConfig(pair.config);
                if (menu.offered.empty()) boots.push_back(dosboot::BootFreedos(menu, '\0'));
                for (char digit : menu.offered) boots.push_back(dosboot::BootFreedos(menu, digit));
            }
            std::vector<dosboot::Runtime> worlds;
            // Seed 1 uses the world seeds 7 to 10 and seed 2 uses 14 to 17: steps of 7 keep the
            // groups of 4 apart.
            for (unsigned world = 0; world < 4; ++world) worlds.push_back(menugen::MakeRuntime(pair, seed * 7 + world));
            for (const dosboot::Boot &boot : boots) {
                const std::optional<std::string> config = boot.config.empty() ? std::nullopt
                                                                              : std::optional<std::string>(boot.config);
                const BatchShell shell = msdos6 ? CommandCom : FreeCom;
                SCOPED_TRACE("seed " + std::to_string(seed) + ", " + Describe(pair.autoexec, shell, config));
                EXPECT_TRUE(KeepsThePromise(pair.autoexec, shell, config, worlds));
                // HasFailure also sees the expectations that failed inside KeepsThePromise;
                // stopping here limits the output to one file and choice.
                if (HasFailure()) return;
            }
        }
    }
}

// Small files of the lines a reader of batch files may stumble on,
// the labels and values alike in 8 characters, run for each value and
// with CONFIG unset.
TEST(ChoiceBatchLines, RandomLinesKeepThePromise) {
    // LONGNAME1 and LONGNAME2 are alike in their first 8 characters, the label b and the value B
    // differ in case, and the value X has no label.
    const std::vector<std::string> labels = {"A", "b", "LONGNAME1", "LONGNAME2", "END"};
    const std::vector<std::string> values = {"A", "a", "B", "LONGNAME1", "LONGNAME2", "X"};
    std::mt19937 random(25);
    auto below = [&random](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    auto label = [&] { return labels[below(labels.size())]; };
    auto value = [&] { return values[below(values.size())]; };
    // The first world is left at its defaults, the second has the file that IF EXIST asks for, and
    // the third gives PROG levels for IF ERRORLEVEL to see, so jumps of the boot can go both ways.
    std::vector<dosboot::Runtime> worlds(3);
    worlds[1].existing = {"C:\\F.FLG"};
    worlds[2].levels["PROG"] = {1, 1, 0};
    int ran = 0;
    for (int round = 0; round < 3000; ++round) {
        Lines file;
        for (std::size_t n = 1 + below(12); n > 0; --n) {
            // The number of the line being added, so that a command in the output tells which line
            // ran; without it two equal ECHO lines could be mistaken for each other.
            const std::string tag = "L" + std::to_string(file.size() + 1);
            // Values 14 and 15 have no case of their own, so a plain @ECHO line is twice as likely
            // as each other kind.
            switch (below(16)) {
            case 0: file.push_back(":" + label()); break;
            case 1: file.push_back(": " + label()); break;
            case 2: file.push_back("GOTO " + label()); break;
            case 3: file.push_back(below(2) ? "GOTO %CONFIG%" : "@goto:%config%"); break;
            case 4: file.push_back("IF \"%CONFIG%\"==\"" + value() + "\" GOTO " + label()); break;
            case 5: file.push_back("IF NOT %CONFIG%==" + value() + " ECHO " + tag); break;
            case 6: file.push_back("IF EXIST C:\\F.FLG GOTO " + label()); break;
            case 7: file.push_back("IF ERRORLEVEL 1 GOTO " + label()); break;
            // Puts a test of CONFIG inside a condition of the boot; when the test holds, the jump
            // has to be kept and given its label.
            case 8: file.push_back("IF ERRORLEVEL 1 IF \"%CONFIG%\"==\"" + value() + "\" GOTO %CONFIG%"); break;
            case 9: file.push_back("ECHO %CONFIG% " + tag); break;
            case 10: file.push_back(":: " + tag); break;
            case 11: file.push_back(below(2) ? "" : "GOTO"); break;
            case 12: file.push_back("PROG " + tag); break;
            case 13: file.push_back("IF [%CONFIG%]==[" + value() + "] @ECHO " + tag); break;
            default: file.push_back("@ECHO " + tag); break;
            }
        }
        for (BatchShell shell : {CommandCom, FreeCom}) {
            std::vector<std::optional<std::string>> configs(values.begin(), values.end());
            // Six values and the unset CONFIG make 7 choices, which for two shells is 14 runs of
            // each file.
            configs.push_back(std::nullopt);
            for (const std::optional<std::string> &config : configs) {
                SCOPED_TRACE(Describe(file, shell, config));
                ran += KeepsThePromise(file, shell, config, worlds) ? 1 : 0;
                if (HasFailure()) return;
            }
        }
    }
    // The models run most of the files.
    EXPECT_GT(ran, 3000 * 14 / 2);
}

// The MS-DOS 6.22 pair of the corpus: each item's part, then GOTO END;
// two labelled parts and the comments before each part no item reaches.
TEST(ChoiceBatchLines, CorpusMenuOfMsdos622) {
    const dosboot::DosText file = dosboot::ReadDosText(
        harness::ReadBytes(std::string(CORPUS_DIR) + "/msdos622-menu-autoexec.bat"));
    ASSERT_EQ(file.error, "");
    const Lines &lines = file.lines;
    // Indexed by line number from 1, so element 0 stays unused. The flags of all three items are
    // gathered here.
    std::vector<bool> reached(lines.size() + 1, false);
    for (const char *item : {"NORMAL", "EMS", "BARE"}) {
        SCOPED_TRACE(item);
        // {{}} is a list of one world at its defaults; an empty list would run nothing and return
        // false.
        EXPECT_TRUE(KeepsThePromise(lines, CommandCom, std::string(item), {{}}));
        const Choice choice = RunChoice(lines, CommandCom, std::string(item));
        for (int line : choice.reached) reached[line] = true;
        EXPECT_TRUE(choice.remarks.empty());
        if (std::string(item) != "BARE") continue;
        std::vector<int> expected;
        for (int line = 1; line <= 28; ++line)
            if (lines[line - 1].find_first_not_of(' ') != std::string::npos) expected.push_back(line);
        expected.insert(expected.end(), {213, 214, 216, 217, 218});
        EXPECT_EQ(choice.placed, expected);
        EXPECT_EQ(choice.kept.back(), "NC");
    }
    std::string unreached;
    // Writes each run of unreached lines as first-last: the line that opens a run adds its number,
    // the line that closes it adds "-" and its number. A run of one line, such as 215, takes only
    // the first branch and stands alone. Testing for the last line first keeps reached[line + 1]
    // inside the vector.
    for (std::size_t line = 1; line <= lines.size(); ++line)
        if (!reached[line] && (line == 1 || reached[line - 1]))
            unreached += " " + std::to_string(line);
        else if (!reached[line] && (line == lines.size() || reached[line + 1]))
            unreached += "-" + std::to_string(line);
    EXPECT_EQ(unreached, " 30-114 166-171 208-211 215");
}

}  // namespace
