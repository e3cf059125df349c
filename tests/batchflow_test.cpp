#include "boot-tool/batchflow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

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
    Lines kept;               // without their line feeds
    std::vector<int> placed;  // the line numbers it marked, from 1
    std::vector<Remark> remarks;
};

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
    std::vector<char> reached(lines.size() + 1, 0);
    Failure failure;
    EXPECT_TRUE(ChoiceBatchLines(texts.data(), static_cast<int>(texts.size()), shell,
                                 config ? config->c_str() : nullptr, kept, reinterpret_cast<bool *>(reached.data()),
                                 &report, &failure));
    EXPECT_STREQ(ListCheck(kept), nullptr);
    for (const Node *node : ListRecords(kept)) {
        std::string name = node->name.get();
        EXPECT_EQ(name.back(), '\n') << name;
        name.pop_back();
        choice.kept.push_back(name);
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (reached[i]) choice.placed.push_back(static_cast<int>(i) + 1);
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
        // The marked lines are the kept ones: as many, and their texts
        // agree with the file's where the line is kept as it stands.
        EXPECT_EQ(choice.placed.size(), choice.kept.size()) << c.what;
    }
}

const Lines Msdos6Menu = {
    "@ECHO OFF", "PATH C:\\DOS", "",         "GOTO %CONFIG%", "REM the parts", ":NOEMS", "ECHO noems", "GOTO END",
    ":EMS",      "ECHO ems",     "GOTO END", ":UNUSED",       "ECHO unused",   ":END",   "ECHO done",
};

TEST(ChoiceBatchLines, MsdosMenuDecidesGotoConfig) {
    const Lines noems = {"@ECHO OFF", "PATH C:\\DOS", "ECHO noems", "GOTO END", ":END", "ECHO done"};
    const Lines ems = {"@ECHO OFF", "PATH C:\\DOS", "ECHO ems", "GOTO END", ":END", "ECHO done"};
    const Lines none = {"@ECHO OFF", "PATH C:\\DOS"};
    Check({
        {"the block name", Msdos6Menu, CommandCom, "NOEMS", noems},
        {"labels ignore case", Msdos6Menu, CommandCom, "ems", ems},
        {"FreeCOM ignores case too", Msdos6Menu, FreeCom, "Ems", ems},
        {"a missing label ends the file", Msdos6Menu, CommandCom, "OTHER", none},
        {"CONFIG unset: an empty GOTO ends it", Msdos6Menu, CommandCom, std::nullopt, none},
    });
    Choice choice = RunChoice(Msdos6Menu, CommandCom, "NOEMS");
    EXPECT_EQ(choice.placed, (std::vector<int>{1, 2, 7, 8, 14, 15}));
    EXPECT_TRUE(choice.remarks.empty());
}

TEST(ChoiceBatchLines, FreedosMenuDecidesComparisons) {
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
    const Lines longLabels = {"GOTO %CONFIG%", ":LONGNAME1", "ECHO one", "GOTO END", ":LONGNAME2", "ECHO two", ":END"};
    const Lines spaced = {"GOTO %CONFIG%", ": A", "ECHO a", ":B", "ECHO b"};
    Check({
        // COMMAND.COM compares 8 characters: LONGNAME2 finds :LONGNAME1.
        {"8 characters", longLabels, CommandCom, "LONGNAME2", {"ECHO one", "GOTO END", ":END"}},
        {"the whole label", longLabels, FreeCom, "LONGNAME2", {"ECHO two"}},
        {"blanks after the ':'", spaced, CommandCom, "A", {"ECHO a", "ECHO b"}},
        {"FreeCOM wants the name at once", spaced, FreeCom, "A", {}},
        {"FreeCOM, a label it reads", spaced, FreeCom, "B", {"ECHO b"}},
    });
}

TEST(ChoiceBatchLines, JumpsOfTheBootKeepBothWays) {
    const Lines fallThrough = {"GOTO %CONFIG%", ":A", "ECHO a", ":B", "ECHO b", ":C", "ECHO c"};
    // A decided GOTO past lines that a later jump reaches stays, naming the label.
    const Lines backward = {
        "GOTO %config%", ":B", "ECHO b", "GOTO END", ":A", "ECHO a", "IF ERRORLEVEL 1 GOTO B", ":END",
    };
    const Lines loop = {":AGAIN", "ECHO x", "IF ERRORLEVEL 1 GOTO AGAIN", "GOTO :%CONFIG%", ":A", "ECHO a"};
    const Lines unknown = {"GOTO %CONFIG%", ":A", "ECHO a", "GOTO %NEXT%", ":B", "ECHO b", ":C", "ECHO c"};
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
    };
    Choice choice = RunChoice(file, CommandCom, "NOEMS");
    EXPECT_EQ(choice.kept, (Lines{"ECHO Booting %CONFIG%", "GOTO %CONFIG%X", ":NOEMSX", "ECHO x"}));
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

}  // namespace
