// The table-driven command-line parser of both tools.
//
// A tool describes its command line as an array of ArgTemplate entries ended
// by an entry whose flags are 0. A parse returns one ArgSlot per entry, in
// table order; entry k's value is slot k. The parser prints nothing: a
// failure sets ErrorCode and ErrorText (support/errortext.h) and gives null.
#pragma once

#include <cstdint>

// The kind of an entry: the low byte of its flags.
constexpr std::uint16_t ARG_STRING = 1;     // 'NAME value' or 'NAME=value'
constexpr std::uint16_t ARG_ATTACHED = 2;   // switch '-Xvalue' or '-X value'
constexpr std::uint16_t ARG_BOOL = 3;       // switch '-X', keyword 'NAME'
constexpr std::uint16_t ARG_PLUSMINUS = 4;  // switch '+X' or '-X'
constexpr std::uint16_t ARG_KIND_MASK = 0x00FF;

// Options: the upper bits of the flags.
constexpr std::uint16_t ARG_SWITCH = 0x8000;     // matched as '-X', '/X' or '+X'
constexpr std::uint16_t ARG_CASE = 0x1000;       // names compare case-sensitively
constexpr std::uint16_t ARG_REQUIRED = 0x0800;   // the parse fails without it
constexpr std::uint16_t ARG_MULTI = 0x0400;      // takes a list of values
constexpr std::uint16_t ARG_STOPAFTER = 0x0200;  // stop mode ends once all these are given

struct ArgTemplate {
    std::uint16_t flags;  // kind and options; 0 ends the table
    const char *names;    // names separated by '='; "" for positional only
    const char *help;     // this entry's lines of the help listing
};

// The value of one entry. Exactly one field is set when the entry was given;
// every field is null or 0 when it was not. Texts point into the arguments.
struct ArgSlot {
    char *text;   // ARG_STRING and ARG_ATTACHED: the value
    char **list;  // ARG_MULTI: the values, ended by a null pointer
    int number;   // ARG_BOOL: 1; ARG_PLUSMINUS: the character code of the value
};

// The result array of one parse, one slot per entry (one slot for a table
// without entries). The caller owns it; FreeArgResults releases it.
using ArgResults = ArgSlot *;

inline bool ArgGiven(const ArgSlot *results, int entry) {
    const ArgSlot &slot = results[entry];
    return slot.text != nullptr || slot.list != nullptr || slot.number != 0;
}

// Parses the arguments from the cursor on; count is the number left, and the
// vector has a null pointer after the last. With stopMode 0 every argument
// must be taken; otherwise the parse ends at the first argument that finds no
// place, or once every ARG_STOPAFTER entry is given. On success count and
// cursor are stored back, standing on the first argument not taken. The
// first "--" ends the options: it is dropped, and every later argument is
// positional, whatever it looks like.
ArgResults argparse(int *count, char ***cursor, const ArgTemplate *table, int stopMode);

// Parses a program's whole command line, the program name skipped, strictly.
ArgResults ParseArgs(int argc, char **argv, const ArgTemplate *table);

// Matches the argument under the cursor against the table. Sets entry to the
// matched entry's number, or -1, and value to the argument or to the value
// that the entry takes from it; flags are set only on a match. May take the
// next argument as the value. Returns 1, or 0 when a value is missing.
int MatchArgument(int *count, char ***cursor, const ArgTemplate *table, std::uint16_t *flags, int *entry, char **value);

// Makes a value list of first and the arguments from the cursor on up to the
// next one that matches an entry or is "--", moving the cursor past them.
// Null on failure.
char **CollectMultiArgs(char *first, int *count, char ***cursor, const ArgTemplate *table);

// True for "--", which ends the options.
bool IsEndOfOptions(const char *argument);

// 1 when every entry with any of the mask's bits in its flags was given.
int AllArgsPresent(const ArgSlot *results, const ArgTemplate *table, std::uint16_t mask);

// Releases the value lists and the array; the texts belong to the arguments.
void FreeArgResults(ArgResults results, const ArgTemplate *table);

// Prints the usage text and then every entry's help text, as they are.
void PrintArgHelp(const char *usage, const ArgTemplate *table);
