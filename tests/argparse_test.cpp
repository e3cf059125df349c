/*
 * Runs the template-driven argument parser over a table of command lines and compares every result
 * slot, rendered as text, with an expected string. Each case builds a CommandLine, whose heap
 * strings the results point into, parses it through argparse with a movable count and cursor, and
 * parses it again through ParseArgs when that call can express the case. CheckOutcome judges both
 * parses and releases the results. ErrorCode and ErrorText are shared with the parser, so
 * ErrorCode is reset before each parse. Two more tests call MatchArgument and PrintArgHelp
 * directly.
 */
#include "cmdline/argparse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "support/errortext.h"

namespace {

// The command line of the add tool.
constexpr ArgTemplate AddTable[] = {
    {ARG_STRING | ARG_REQUIRED, "CFG", ""}, {ARG_SWITCH | ARG_ATTACHED, "C", ""},
    {ARG_SWITCH | ARG_BOOL, "Q", ""},       {ARG_BOOL, "?", ""},
    {ARG_MULTI | ARG_STRING, "", ""},       {0, nullptr, nullptr},
};

// The slot's number is the character code of the sign: "+V" gives 43 and "-v" gives 45. Text after
// the letter changes nothing, and the last sign given wins.
constexpr ArgTemplate SwitchTable[] = {
    {ARG_SWITCH | ARG_PLUSMINUS, "V", ""},
    {0, nullptr, nullptr},
};

constexpr ArgTemplate EmptyTable[] = {
    {0, nullptr, nullptr},
};

// In the cases below BAD fails only when an argument names it: "BAD=x" stops with "Malformed
// Template", while the positional "x y z" goes to NAME and then straight to the list.
constexpr ArgTemplate Kind5Table[] = {
    {ARG_STRING, "NAME", ""},
    {5, "BAD", ""},
    {ARG_MULTI | 5, "ALL", ""},  // a list entry's kind is never looked at
    {0, nullptr, nullptr},
};

// Keywords with several names, case, a named list and the ignored bits.
constexpr ArgTemplate KeywordTable[] = {
    {ARG_MULTI | ARG_STRING, "FILES=F", ""},
    {ARG_BOOL | ARG_CASE, "Quiet", ""},
    {ARG_PLUSMINUS, "MODE", ""},
    {ARG_SWITCH | ARG_BOOL | ARG_CASE | 0x0100 | 0x2000 | 0x4000, "x", ""},
    {0, nullptr, nullptr},
};

// A command and its own arguments, as a program that runs another parses it.
constexpr ArgTemplate StopTable[] = {
    {ARG_STRING | ARG_STOPAFTER, "", ""},
    {ARG_SWITCH | ARG_BOOL, "Q", ""},
    {ARG_STRING, "", ""},
    {0, nullptr, nullptr},
};

// A program's argument vector: the program name, heap copies of the
// arguments (so that a read past one is caught) and a null pointer.
struct CommandLine {
    std::vector<char *> argv;
    explicit CommandLine(const std::vector<const char *> &arguments) {
        argv.push_back(strdup("Enmix"));
        for (const char *argument : arguments) argv.push_back(strdup(argument));
        argv.push_back(nullptr);
    }
    ~CommandLine() {
        for (char *argument : argv) std::free(argument);
    }
    // A copy would hold the same pointers and free each string twice.
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;
    // Counts the program name but not the null pointer: for two arguments argv has 4 elements and
    // this returns 3.
    int Argc() const { return static_cast<int>(argv.size()) - 1; }
    // The address of the closing null pointer, where a cursor stands once every argument is taken;
    // with n left it stands n places before.
    char **End() { return &argv.back(); }
    // Whether text points into one of the arguments, so nothing was copied.
    bool Holds(const char *text) const {
        // The built-in comparison of pointers into different strings has no specified result;
        // std::less_equal orders them all consistently.
        std::less_equal<const char *> atOrBefore;
        // The end is included because an empty argument has its terminator as its only address.
        for (const char *argument : argv)
            if (argument != nullptr && atOrBefore(argument, text) && atOrBefore(text, argument + std::strlen(argument)))
                return true;
        return false;
    }
};

// A slot as text: - when not given, 'text', [list of texts] or #number.
std::string Describe(const ArgSlot &slot, const CommandLine &line) {
    std::string description;
    if (slot.text != nullptr) {
        EXPECT_TRUE(line.Holds(slot.text)) << slot.text;
        description += "'" + std::string(slot.text) + "'";
    }
    if (slot.list != nullptr) {
        description += "[";
        for (char **value = slot.list; *value != nullptr; ++value) {
            EXPECT_TRUE(line.Holds(*value)) << *value;
            description += (value == slot.list ? "'" : " '") + std::string(*value) + "'";
        }
        description += "]";
    }
    // A number of 0 cannot be told from a slot left alone, so both show as -.
    if (slot.number != 0) description += "#" + std::to_string(slot.number);
    return description.empty() ? "-" : description;
}

// Every slot of the results, one for a table without entries.
std::vector<std::string> DescribeAll(const ArgSlot *results, const ArgTemplate *table, const CommandLine &line) {
    std::size_t entries = 0;
    while (table[entries].flags != 0) ++entries;
    std::vector<std::string> descriptions;
    // An empty table still yields one slot to read, which the EmptyTable case expects to be "-".
    for (std::size_t k = 0; k < std::max<std::size_t>(entries, 1); ++k)
        descriptions.push_back(Describe(results[k], line));
    return descriptions;
}

// One row of the table test. Rows set slots or error, not both, and the defaults stand for a
// successful parse of the whole vector outside stop mode.
struct ParseCase {
    const ArgTemplate *table;
    std::vector<const char *> arguments;
    std::vector<std::string> slots;  // on success: every slot, described
    const char *error = nullptr;     // on failure: the message
    // With 1 the parser may return early: "-Q cmd -x y" against StopTable stops after cmd and
    // leaves 2 arguments for the caller.
    int stopMode = 0;
    int left = 0;    // on success: the arguments not taken
    // Shortens only the count, not the vector. For "-C x Name" with 2 hidden the count is 1, so
    // the value taken for -C lies beyond it and the parse fails.
    int hidden = 0;  // arguments in the vector beyond the count
};

// Slots stand in the order of the table's entries, not of the arguments, so "-C x.cfg Name"
// expects 'Name' first. Numbers from plus-minus entries are character codes, as in #120 for 'x'.
// Errors are written without the "ERROR: " prefix, which CheckOutcome adds before an exact
// comparison.
const ParseCase parseCases[] = {
    // The add tool.
    {AddTable, {"Name", "a=b", "c=d"}, {"'Name'", "-", "-", "-", "['a=b' 'c=d']"}},
    {AddTable, {"-Q", "Name", "a=b"}, {"'Name'", "-", "#1", "-", "['a=b']"}},
    {AddTable, {"/Q", "Name"}, {"'Name'", "-", "#1", "-", "-"}},
    {AddTable, {"Name", "a=b", "-Q", "c=d"}, {}, "Bad positional arguement?"},
    {AddTable, {"-cx.cfg", "Name"}, {"'Name'", "'x.cfg'", "-", "-", "-"}},
    {AddTable, {"-C", "x.cfg", "Name"}, {"'Name'", "'x.cfg'", "-", "-", "-"}},
    {AddTable, {"/Cx.cfg", "Name"}, {"'Name'", "'x.cfg'", "-", "-", "-"}},
    {AddTable, {"-Cabc", "Name"}, {"'Name'", "'abc'", "-", "-", "-"}},
    {AddTable, {"-Qxyz", "Name"}, {"'Name'", "-", "#1", "-", "-"}},
    {AddTable, {"Name", "-C"}, {}, "Missing Argument after KEYWORD"},
    {AddTable, {"Name", "a=b", "-C"}, {}, "Missing Argument after KEYWORD"},
    {AddTable, {"-C", "-Q", "Name"}, {"'Name'", "'-Q'", "-", "-", "-"}},
    {AddTable, {"CFG=Name"}, {"'Name'", "-", "-", "-", "-"}},
    {AddTable, {"cfg", "Name"}, {"'Name'", "-", "-", "-", "-"}},
    {AddTable, {"CFG=", "Name"}, {"'Name'", "-", "-", "-", "-"}},
    {AddTable, {"CFGX", "Name"}, {"'CFGX'", "-", "-", "-", "['Name']"}},
    {AddTable, {"Name", "a=b", "cfg=Other"}, {"'Other'", "-", "-", "-", "['a=b']"}},
    {AddTable, {"?"}, {}, "Required Argument Missing"},
    {AddTable, {"Name", "?"}, {"'Name'", "-", "-", "#1", "-"}},
    {AddTable, {}, {}, "Required Argument Missing"},
    {AddTable, {"-Ca", "-Cb", "Name"}, {"'Name'", "'b'", "-", "-", "-"}},
    {AddTable, {"+Q", "Name"}, {"'+Q'", "-", "-", "-", "['Name']"}},
    {AddTable, {"Name", "", "-"}, {"'Name'", "-", "-", "-", "['' '-']"}},
    {AddTable, {"-C", "x", "Name"}, {}, "parsed too many args! I don't know why.  Bugs in argparse()", 0, 0, 2},
    // "--" ends the options: dropped, and every later argument positional.
    {AddTable, {"--", "-Q", "CFG=x", "?", "--"}, {"'-Q'", "-", "-", "-", "['CFG=x' '?' '--']"}},
    {AddTable, {"-Q", "Name", "a=b", "--", "-C"}, {}, "Bad positional arguement?"},
    {AddTable, {"Name", "a=b", "--"}, {"'Name'", "-", "-", "-", "['a=b']"}},
    {AddTable, {"-C", "--", "Name"}, {"'Name'", "'--'", "-", "-", "-"}},  // a value stays a value
    {AddTable, {"Name", "--", "a=b", "-Q"}, {"'Name'", "-", "-", "-", "['a=b' '-Q']"}},
    // One kind-4 switch.
    {SwitchTable, {"+V"}, {"#43"}},
    {SwitchTable, {"-v"}, {"#45"}},
    {SwitchTable, {"+Vxyz", "-V"}, {"#45"}},
    {SwitchTable, {"V"}, {}, "Bad positional arguement?"},
    {SwitchTable, {"/V"}, {}, "Bad positional arguement?"},
    // No entries.
    {EmptyTable, {}, {"-"}},
    {EmptyTable, {"x"}, {}, "no arguments allowed\n"},
    // An entry of no kind.
    {Kind5Table, {"BAD=x"}, {}, "Malformed Template"},
    {Kind5Table, {"x", "NAME=y"}, {"'y'", "-", "-"}},
    {Kind5Table, {"x", "y", "z"}, {"'x'", "-", "['y' 'z']"}},
    {Kind5Table, {"ALL", "y", "NAME", "x"}, {"'x'", "-", "['y']"}},
    // Keywords.
    {KeywordTable, {"F", "a", "b", "FILES", "c"}, {"['c']", "-", "-", "-"}},
    {KeywordTable, {"files=a=b", "c"}, {"['a=b' 'c']", "-", "-", "-"}},
    {KeywordTable, {"Quiet"}, {"-", "#1", "-", "-"}},
    {KeywordTable, {"Quiet=no"}, {"-", "#1", "-", "-"}},
    {KeywordTable, {"Quiet=", "F"}, {"-", "#1", "-", "-"}},
    {KeywordTable, {"quiet", "-X", "-x"}, {"['quiet' '-X']", "-", "-", "#1"}},
    {KeywordTable, {"MODE=x"}, {"-", "-", "#120", "-"}},
    {KeywordTable, {"mode", "-"}, {"-", "-", "#45", "-"}},
    {KeywordTable, {"MODE", ""}, {"-", "-", "-", "-"}},  // the code 0 reads as not given
    {KeywordTable, {"MODEL"}, {"['MODEL']", "-", "-", "-"}},
    {KeywordTable, {"FILES"}, {}, "Missing Argument after KEYWORD"},
    // Stop mode.
    {StopTable, {"-Q", "cmd", "-x", "y"}, {"'cmd'", "#1", "-"}, nullptr, 1, 2},
    {StopTable, {"cmd"}, {"'cmd'", "-", "-"}, nullptr, 1, 0},
    {StopTable, {"cmd", "-x", "y"}, {}, "Bad positional arguement?"},
    {StopTable, {"--", "-Q", "x", "y"}, {"'-Q'", "-", "-"}, nullptr, 1, 2},
    {SwitchTable, {"x", "+V"}, {"-"}, nullptr, 1, 2},
    {SwitchTable, {"+V", "-V"}, {"#43"}, nullptr, 1, 1},
    {AddTable, {"Name", "-Q"}, {"'Name'", "-", "-", "-", "-"}, nullptr, 1, 1},
    {AddTable, {"-Q", "Name"}, {}, "Required Argument Missing", 1},
};

std::string Joined(const std::vector<const char *> &arguments) {
    std::string joined;
    for (const char *argument : arguments) joined += (joined.empty() ? "'" : " '") + std::string(argument) + "'";
    return joined;
}

// The parse succeeded with the slots, or failed with the message and left
// nothing to release.
void CheckOutcome(const ParseCase &c, ArgResults results, const CommandLine &line) {
    if (c.error != nullptr) {
        EXPECT_EQ(results, nullptr);
        // An assertion leaves only this function, so the caller goes on with the next check; here
        // it keeps a null pointer out of std::string.
        ASSERT_NE(ErrorText, nullptr);
        EXPECT_EQ(std::string(ErrorText), std::string("ERROR: ") + c.error);
        EXPECT_EQ(ErrorCode, ErrorFailed);
        return;
    }
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(DescribeAll(results, c.table, line), c.slots);
    EXPECT_EQ(ErrorCode, ErrorNone);
    FreeArgResults(results, c.table);
}

TEST(ArgParse, TableOfCommandLines) {
    for (const ParseCase &c : parseCases) {
        SCOPED_TRACE(Joined(c.arguments) + (c.stopMode != 0 ? " in stop mode" : ""));
        CommandLine line(c.arguments);
        int count = line.Argc() - 1 - c.hidden;
        char **cursor = &line.argv[1];
        // A failing row before this one left ErrorFailed behind, which would spoil the check for
        // ErrorNone.
        ErrorCode = ErrorNone;
        ArgResults results = argparse(&count, &cursor, c.table, c.stopMode);
        // Failure leaves the caller's count and cursor as they were.
        bool failed = c.error != nullptr;
        EXPECT_EQ(count, failed ? line.Argc() - 1 - c.hidden : c.left);
        EXPECT_EQ(cursor, failed ? &line.argv[1] : line.End() - c.left);
        CheckOutcome(c, results, line);
        // ParseArgs takes neither a stop mode nor a separate count, so rows that need one run only
        // through argparse.
        if (c.stopMode == 0 && c.hidden == 0) {
            SCOPED_TRACE("through ParseArgs");
            ErrorCode = ErrorNone;
            CheckOutcome(c, ParseArgs(line.Argc(), line.argv.data(), c.table), line);
        }
    }
}

TEST(ArgParse, MatchArgumentReportsEntryFlagsAndValue) {
    CommandLine line({"-C", "x.cfg", "Name"});
    int count = 3;
    char **cursor = &line.argv[1];
    std::uint16_t flags = 0;
    // AddTable has entries 0 to 4, so 7 can remain only if the call writes nothing.
    int entry = 7;
    char *value = nullptr;
    EXPECT_EQ(MatchArgument(&count, &cursor, AddTable, &flags, &entry, &value), 1);
    EXPECT_EQ(entry, 1);
    EXPECT_EQ(flags, ARG_SWITCH | ARG_ATTACHED);
    // "-C" has no attached value, so the next argument serves. The cursor then rests on that value
    // rather than past it, and the count drops from 3 to 2.
    EXPECT_EQ(value, line.argv[2]);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(cursor, &line.argv[2]);

    // The caller itself steps past the argument just used; the next call starts at "Name".
    ++cursor;
    --count;
    // A marker value: a positional argument reports entry -1 and must leave the flags untouched.
    flags = 0xABCD;
    EXPECT_EQ(MatchArgument(&count, &cursor, AddTable, &flags, &entry, &value), 1);
    EXPECT_EQ(entry, -1);
    EXPECT_EQ(flags, 0xABCD);
    EXPECT_EQ(value, line.argv[3]);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(cursor, &line.argv[3]);
}

TEST(ArgParse, PrintArgHelpPrintsUsageThenEveryHelpAsStored) {
    // The % signs in the usage and the first help would come out changed, or read missing
    // arguments, if either text were used as a printf format. An empty help prints nothing, and
    // the closing entry's help is not reached.
    constexpr ArgTemplate table[] = {
        {ARG_STRING | ARG_REQUIRED, "CFG", "  \"Configuration Name\"  100% the name\n"},
        {ARG_SWITCH | ARG_ATTACHED, "C", ""},
        {ARG_SWITCH | ARG_BOOL, "Q", "  -Q\tquiet\n"},
        {0, nullptr, "never printed\n"},
    };
    EXPECT_EQ(harness::CaptureOutput([&] { PrintArgHelp("Usage: Enmix [options] %s\n", table); }),
              "Usage: Enmix [options] %s\n"
              "  \"Configuration Name\"  100% the name\n"
              "  -Q\tquiet\n");
}

}  // namespace
