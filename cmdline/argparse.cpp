#include "cmdline/argparse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/dosstr.h"
#include "support/errortext.h"

namespace {

// How one name matched an argument.
enum class NameMatch {
    None,
    Value,     // the value result holds the value
    TakesNext  // the value is the next argument
};

// The private state of one parse.
struct Parse {
    int count;
    char **cursor;
    const ArgTemplate *table;
    ArgSlot *results;
    bool optionsEnded;  // "--" was met: every later argument is positional
};

// Records a failure; false, for the caller to pass on.
bool Fail(std::int16_t code, const char *message) {
    ErrorCode = code;
    SetErrorText(0, message);
    return false;
}

int CountEntries(const ArgTemplate *table) {
    int entries = 0;
    while (table[entries].flags != 0) ++entries;
    return entries;
}

// Moves the cursor to the next argument and lowers the count.
void StepPast(int *count, char ***cursor) {
    --*count;
    ++*cursor;
}

bool IsKind(std::uint16_t flags, std::uint16_t kind) { return (flags & ARG_KIND_MASK) == kind; }

// Compares two characters, ignoring ASCII case unless the entry has ARG_CASE.
bool SameCharacter(std::uint16_t flags, char left, char right) {
    if ((flags & ARG_CASE) != 0) return left == right;
    return ToLowerAscii(left) == ToLowerAscii(right);
}

// '-X', '/X' or '+X' against the first character of the name.
NameMatch MatchSwitch(std::uint16_t flags, const char *name, char *argument, char **value) {
    char sign = argument[0];
    if (sign == '\0' || !SameCharacter(flags, name[0], argument[1])) return NameMatch::None;
    bool dashOrSlash = sign == '-' || sign == '/';
    if (IsKind(flags, ARG_ATTACHED) && dashOrSlash) {
        if (argument[2] == '\0') return NameMatch::TakesNext;
        *value = argument + 2;
        return NameMatch::Value;
    }
    if (IsKind(flags, ARG_BOOL) && dashOrSlash) return NameMatch::Value;
    if (IsKind(flags, ARG_PLUSMINUS) && (sign == '-' || sign == '+')) return NameMatch::Value;
    return NameMatch::None;
}

// 'NAME', 'NAME value' or 'NAME=value' against a name of the given length.
NameMatch MatchKeyword(std::uint16_t flags, const char *name, std::size_t length, char *argument, char **value) {
    auto compare = (flags & ARG_CASE) != 0 ? std::strncmp : strnicmp;
    if (compare(name, argument, length) != 0) return NameMatch::None;
    if (argument[length] == '\0') return IsKind(flags, ARG_BOOL) ? NameMatch::Value : NameMatch::TakesNext;
    if (argument[length] != '=') return NameMatch::None;
    if (argument[length + 1] == '\0') return NameMatch::TakesNext;
    *value = argument + length + 1;
    return NameMatch::Value;
}

// Tries the entry's names in order; the first that matches ends the search.
NameMatch MatchEntry(const ArgTemplate &entry, char *argument, char **value) {
    const char *name = entry.names;
    while (*name != '\0') {
        std::size_t length = std::strcspn(name, "=");
        NameMatch match = (entry.flags & ARG_SWITCH) != 0 ? MatchSwitch(entry.flags, name, argument, value)
                                                          : MatchKeyword(entry.flags, name, length, argument, value);
        if (match != NameMatch::None) return match;
        name += name[length] == '=' ? length + 1 : length;
    }
    return NameMatch::None;
}

// Gives the slot its new value; a value list it held before is released.
void SetSlot(ArgSlot &slot, ArgSlot value) {
    std::free(slot.list);
    slot = value;
}

// A value list of first and the arguments from the cursor on up to "--" or
// the next one that matches an entry; with matching false, of first and all
// the rest. Moves the cursor past them. Null on failure.
char **CollectList(char *first, int *count, char ***cursor, const ArgTemplate *table, bool matching) {
    // The look-ahead stops at the first argument that ends the list.
    int left = *count;
    char **ahead = *cursor;
    int collected = 0;
    while (left > 0 && matching) {
        if (IsEndOfOptions(*ahead)) break;
        std::uint16_t flags = 0;
        int entry = -1;
        char *value = nullptr;
        if (MatchArgument(&left, &ahead, table, &flags, &entry, &value) == 0) return nullptr;
        if (entry >= 0) break;
        ++collected;
        StepPast(&left, &ahead);
    }
    if (!matching) collected = left;
    auto **list = static_cast<char **>(std::calloc(collected + 2, sizeof(char *)));
    if (list == nullptr) {
        Fail(ErrorNoMemory, "Out of mem parsing multiargs");
        return nullptr;
    }
    list[0] = first;
    for (int i = 1; i <= collected; ++i) {
        list[i] = **cursor;
        StepPast(count, cursor);
    }
    return list;
}

// Steps past the first value and stores the list that starts with it.
bool StoreList(Parse &parse, int entry, char *first) {
    StepPast(&parse.count, &parse.cursor);
    char **list = CollectList(first, &parse.count, &parse.cursor, parse.table, !parse.optionsEnded);
    if (list == nullptr) return false;
    ArgSlot slot{};
    slot.list = list;
    SetSlot(parse.results[entry], slot);
    return true;
}

// Stores the value of the argument under the cursor in the entry's slot and
// steps past it.
bool StoreValue(Parse &parse, int entry, std::uint16_t flags, char *value) {
    if ((flags & ARG_MULTI) != 0) return StoreList(parse, entry, value);
    ArgSlot slot{};
    switch (flags & ARG_KIND_MASK) {
    case ARG_STRING:
    case ARG_ATTACHED: slot.text = value; break;
    case ARG_BOOL: slot.number = 1; break;
    case ARG_PLUSMINUS: slot.number = static_cast<unsigned char>(value[0]); break;
    default: return Fail(ErrorFailed, "Malformed Template");
    }
    SetSlot(parse.results[entry], slot);
    StepPast(&parse.count, &parse.cursor);
    return true;
}

// The first entry with an empty slot that takes a positional argument: one
// with ARG_MULTI or of kind ARG_STRING. -1 when there is none.
int FreePositionalEntry(const Parse &parse) {
    for (int entry = 0; parse.table[entry].flags != 0; ++entry) {
        std::uint16_t flags = parse.table[entry].flags;
        bool positional = (flags & ARG_MULTI) != 0 || IsKind(flags, ARG_STRING);
        if (positional && !ArgGiven(parse.results, entry)) return entry;
    }
    return -1;
}

// Whether the parse goes on after the argument under the cursor.
enum class Step { Next, End, Failed };

// Parses the argument under the cursor: a match, or else a positional one.
// The first "--" is dropped and makes every later argument positional.
Step ParseOne(Parse &parse, int stopMode) {
    if (!parse.optionsEnded && IsEndOfOptions(*parse.cursor)) {
        parse.optionsEnded = true;
        StepPast(&parse.count, &parse.cursor);
        return Step::Next;
    }
    std::uint16_t flags = 0;
    int entry = -1;
    char *value = *parse.cursor;
    if (!parse.optionsEnded && MatchArgument(&parse.count, &parse.cursor, parse.table, &flags, &entry, &value) == 0)
        return Step::Failed;
    if (entry < 0) {
        entry = FreePositionalEntry(parse);
        if (entry < 0 && stopMode != 0) return Step::End;
        if (entry < 0) {
            Fail(ErrorFailed, "Bad positional arguement?");
            return Step::Failed;
        }
        flags = parse.table[entry].flags;
    }
    if (!StoreValue(parse, entry, flags, value)) return Step::Failed;
    if (stopMode != 0 && AllArgsPresent(parse.results, parse.table, ARG_STOPAFTER) != 0) return Step::End;
    return Step::Next;
}

// Walks the arguments and checks the outcome; false after a failure.
bool ParseAll(Parse &parse, int stopMode) {
    Step step = Step::Next;
    while (step == Step::Next && parse.count > 0) step = ParseOne(parse, stopMode);
    if (step == Step::Failed) return false;
    if (parse.count < 0) return Fail(ErrorFailed, "parsed too many args! I don't know why.  Bugs in argparse()");
    if (AllArgsPresent(parse.results, parse.table, ARG_REQUIRED) == 0)
        return Fail(ErrorFailed, "Required Argument Missing");
    return true;
}

}  // namespace

ArgResults argparse(int *count, char ***cursor, const ArgTemplate *table, int stopMode) {
    int entries = CountEntries(table);
    if (entries == 0 && *count > 0) {
        Fail(ErrorFailed, "no arguments allowed\n");
        return nullptr;
    }
    auto *results = static_cast<ArgSlot *>(std::calloc(entries == 0 ? 1 : entries, sizeof(ArgSlot)));
    if (results == nullptr) {
        Fail(ErrorNoMemory, "Out of mem for arguement pointers");
        return nullptr;
    }
    if (entries == 0) return results;
    Parse parse{*count, *cursor, table, results, false};
    if (!ParseAll(parse, stopMode)) {
        FreeArgResults(results, table);
        return nullptr;
    }
    *count = parse.count;
    *cursor = parse.cursor;
    return results;
}

ArgResults ParseArgs(int argc, char **argv, const ArgTemplate *table) {
    int count = argc - 1;
    char **cursor = argv + 1;
    return argparse(&count, &cursor, table, 0);
}

int MatchArgument(int *count, char ***cursor, const ArgTemplate *table, std::uint16_t *flags, int *entry,
                  char **value) {
    char *argument = **cursor;
    *value = argument;
    for (*entry = 0; table[*entry].flags != 0; ++*entry) {
        NameMatch match = MatchEntry(table[*entry], argument, value);
        if (match == NameMatch::None) continue;
        *flags = table[*entry].flags;
        if (match == NameMatch::TakesNext) {
            StepPast(count, cursor);
            *value = **cursor;
        }
        if (*value != nullptr) return 1;
        Fail(ErrorFailed, "Missing Argument after KEYWORD");
        return 0;
    }
    *entry = -1;
    return 1;
}

char **CollectMultiArgs(char *first, int *count, char ***cursor, const ArgTemplate *table) {
    return CollectList(first, count, cursor, table, true);
}

bool IsEndOfOptions(const char *argument) { return std::strcmp(argument, "--") == 0; }

int AllArgsPresent(const ArgSlot *results, const ArgTemplate *table, std::uint16_t mask) {
    for (int entry = 0; table[entry].flags != 0; ++entry)
        if ((table[entry].flags & mask) != 0 && !ArgGiven(results, entry)) return 0;
    return 1;
}

void FreeArgResults(ArgResults results, const ArgTemplate *table) {
    if (results == nullptr) return;
    for (int entry = 0; table[entry].flags != 0; ++entry)
        if ((table[entry].flags & ARG_MULTI) != 0) std::free(results[entry].list);
    std::free(results);
}

void PrintArgHelp(const char *usage, const ArgTemplate *table) {
    std::printf("%s", usage);
    for (const ArgTemplate *entry = table; entry->flags != 0; ++entry) std::printf("%s", entry->help);
}
