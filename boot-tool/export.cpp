#include "boot-tool/export.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "boot-tool/batch.h"
#include "boot-tool/bootmix.h"
#include "boot-tool/drive.h"
#include "boot-tool/messages.h"
#include "config/selection.h"
#include "support/dosstr.h"
#include "support/formatted.h"
#include "support/limits.h"
#include "support/space.h"

namespace {

constexpr char ConfigSys[] = "CONFIG.SYS";
constexpr char AutoexecBat[] = "AUTOEXEC.BAT";
constexpr char EndLabel[] = "BMXEND";

// The longest label name the export reads: a line of the file holds no
// longer one.
constexpr int LongestLabel = LongestLineFileLine;

// What differs between the two menus.
struct MenuKind {
    const char *name;        // as the command line names it
    const char *configFile;  // the file the kernel reads
    const char *tooMany;     // the refusal of more than MostMenuItems configurations
    int labelLength;         // the characters of a label that its shell compares
    int menuText;            // the characters of a menu text that the menu shows
};

// COMMAND.COM compares the first 8 characters of a label, FreeCOM all of
// them. MS-DOS 6 shows 70 characters of an item's text; the FreeDOS
// kernel prints a MENU line's text as it stands, and 79 characters fill a
// row of its 80-column screen without wrapping.
constexpr MenuKind Msdos6 = {"msdos6", "CONFIG.SYS", MsdosTooMany, LabelLength, 70};
constexpr MenuKind Freedos = {"freedos", "FDCONFIG.SYS", FreedosTooMany, LongestLabel, 79};

// A configuration as the export sees it.
struct Choice {
    const ConfigType *record;
    char block[LabelLength + 1];  // msdos6: its block name; freedos: "BMX" and its digit
    char digit;                   // its place in the menu, '1' to '9'
    List *config, *autoexec;      // its CONFIG.SYS and AUTOEXEC.BAT lines, SelectedLine records
};

// The name of the choice's configuration: the reader gives every menu
// record one.
const char *ConfigurationName(const Choice &choice) {
    const char *name = choice.record->name;
    return name != nullptr ? name : "";
}

// Whose lines of the exported AUTOEXEC.BAT are: every configuration's, or
// the own lines of the configuration at a place.
constexpr int Everyone = -1;

// A name of a label or GOTO target of the exported AUTOEXEC.BAT, as labels
// are compared, who defines it, and the names of their own that its labels
// get where it clashes.
struct LabelName {
    const char *name;
    bool exports;                              // one of the export's own labels
    bool leading, trailing;                    // a label of the lines every configuration has at the start, at the end
    unsigned owners;                           // bit i: a label of the own lines of the configuration at place i
    char shared[LabelLength + 1];              // the new name of the label in every configuration's lines; empty: none
    char own[MostMenuItems][LabelLength + 1];  // the new name in each configuration's own lines
};

// A label of its own is BMX and a number of at most 5 digits: 8 characters.
constexpr unsigned LastLabelNumber = 99999;

// The run's configurations, in menu order.
struct Export {
    const MenuKind *kind;
    Choice choices[MostMenuItems];
    int count;
    int sharedConfig[2], sharedAutoexec[2];  // lines every configuration has at the start and at the end
    LabelName *names;                        // every name of the exported AUTOEXEC.BAT, sorted
    int nameCount;
    int zero;                       // freedos: the place of the configuration that choice 0 boots
    unsigned lastNumber;            // of the last label of its own looked at
    char nowhere[LabelLength + 1];  // a label of its own that no line defines, for a GOTO that must find none
    List *output;                   // the lines of the file being made
    bool failed;                    // memory ran out while it was made
};

bool IsStartupSection(const FileType *section, const char *baseName) { return SameBaseName(section->name, baseName); }

// Appends to the list the lines of every section of that base name that the
// configuration takes part in, in file order. False when memory runs out.
bool CollectLines(List *into, const char *baseName, const char *ids) {
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        if (!IsStartupSection(section, baseName)) continue;
        List *lines = SectionLines(section, ids, nullptr);
        if (lines == nullptr) return false;
        ListAppendAll(into, lines);
        ListFree(lines);
    }
    return true;
}

// Whether the token can name an MS-DOS block: 1 to 8 letters and digits,
// not a name the export gives a block of its own or a label.
bool IsBlockName(const char *token, int place) {
    std::size_t length = std::strlen(token);
    if (length == 0 || length > LabelLength) return false;
    for (const char *c = token; *c != '\0'; ++c)
        if (!IsLetterOrDigit(static_cast<unsigned char>(*c))) return false;
    for (const char *reserved : {"MENU", "COMMON", EndLabel})
        if (stricmp(token, reserved) == 0) return false;
    // CFG and a number is the name of the configuration at that place.
    if (strnicmp(token, "CFG", 3) == 0 && std::strspn(token + 3, "0123456789") == length - 3 && length > 3)
        return std::atoi(token + 3) == place;
    return true;
}

// Names every choice's block (msdos6) or label (freedos).
void NameBlocks(Export *run) {
    for (int i = 0; i < run->count; ++i) {
        Choice &choice = run->choices[i];
        const char *token = choice.record->token;
        bool own = run->kind == &Msdos6 && IsBlockName(token, i + 1);
        for (int j = 0; j < run->count && own; ++j)
            if (j != i && stricmp(run->choices[j].record->token, token) == 0) own = false;
        if (own)
            std::snprintf(choice.block, sizeof choice.block, "%s", token);
        else
            std::snprintf(choice.block, sizeof choice.block, run->kind == &Msdos6 ? "CFG%d" : "BMX%d", i + 1);
    }
}

// The node at the place in the list, counted from 0.
const Node *NodeAt(const List *list, int place) {
    const Node *node = list->head;
    while (place-- > 0) node = node->succ;
    return node;
}

// The number of lines at the start (atEnd: at the end) of the member list
// that every choice has, equal in text; at the end, of the lines after the
// first skip.
int SharedLines(const Export *run, List *Choice::*member, bool atEnd, int skip) {
    const Node *at[MostMenuItems];
    int length = -1;  // of the shortest list, less skip
    for (int i = 0; i < run->count; ++i) {
        const List *lines = run->choices[i].*member;
        int n = ListCount(lines) - skip;
        if (length < 0 || n < length) length = n;
        at[i] = atEnd ? lines->tailPred : lines->head;
    }
    int shared = 0;
    while (shared < length) {
        for (int i = 1; i < run->count; ++i)
            if (std::strcmp(at[i]->name, at[0]->name) != 0) return shared;
        for (int i = 0; i < run->count; ++i) at[i] = atEnd ? at[i]->pred : at[i]->succ;
        ++shared;
    }
    return shared;
}

// Some lines of a list: count of them from first on.
struct LineRun {
    const Node *first;
    int count;
};

// The lines of the member list that every configuration has at its start.
LineRun LeadingLines(const Export *run, List *Choice::*member, const int shared[2]) {
    return {(run->choices[0].*member)->head, shared[0]};
}

// The choice's lines of the member list between those every configuration
// has at the start and at the end.
LineRun OwnLines(const Choice &choice, List *Choice::*member, const int shared[2]) {
    const List *lines = choice.*member;
    return {NodeAt(lines, shared[0]), ListCount(lines) - shared[0] - shared[1]};
}

// The lines of the member list that every configuration has at its end.
LineRun TrailingLines(const Export *run, List *Choice::*member, const int shared[2]) {
    const List *lines = run->choices[0].*member;
    return {NodeAt(lines, ListCount(lines) - shared[1]), shared[1]};
}

// Calls visit with every configuration's line of the exported AUTOEXEC.BAT,
// in its order: the line, whose it is, and whether it is one of the lines
// every configuration has at the end. Stops at a visit that is false; true
// when every visit is.
template <typename Visit>
bool VisitBatchLines(const Export *run, Visit visit) {
    auto visitRun = [&visit](LineRun lines, int owner, bool trailing) {
        const Node *line = lines.first;
        for (int n = 0; n < lines.count; ++n, line = line->succ)
            if (!visit(static_cast<const SelectedLine *>(line), owner, trailing)) return false;
        return true;
    };
    if (!visitRun(LeadingLines(run, &Choice::autoexec, run->sharedAutoexec), Everyone, false)) return false;
    for (int i = 0; i < run->count; ++i)
        if (!visitRun(OwnLines(run->choices[i], &Choice::autoexec, run->sharedAutoexec), i, false)) return false;
    return visitRun(TrailingLines(run, &Choice::autoexec, run->sharedAutoexec), Everyone, true);
}

// Reads what the export needs of each configuration. False after saying
// why it cannot be exported.
bool CollectChoices(Export *run) {
    run->count = 0;
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) {
        if (run->count == MostMenuItems) {
            Complain(run->kind->tooMany, MostMenuItems);
            return false;
        }
        Choice &choice = run->choices[run->count];
        choice.record = record;
        choice.digit = static_cast<char>('1' + run->count++);
        choice.config = ListCreate(nullptr);
        choice.autoexec = ListCreate(nullptr);
        if (choice.config == nullptr || choice.autoexec == nullptr ||
            !CollectLines(choice.config, ConfigSys, record->token) ||
            !CollectLines(choice.autoexec, AutoexecBat, record->token)) {
            Complain(NoMemory);
            return false;
        }
    }
    if (run->count == 0) {
        Complain(NothingToExport, ConfigPath);
        return false;
    }
    NameBlocks(run);
    run->sharedConfig[0] = SharedLines(run, &Choice::config, false, 0);
    run->sharedConfig[1] = SharedLines(run, &Choice::config, true, run->sharedConfig[0]);
    run->sharedAutoexec[0] = SharedLines(run, &Choice::autoexec, false, 0);
    run->sharedAutoexec[1] = SharedLines(run, &Choice::autoexec, true, run->sharedAutoexec[0]);
    return true;
}

// Whether the text begins with the directive (case ignored), followed by
// '=', white space or its end.
bool IsDirective(const char *text, const char *directive) {
    std::size_t length = std::strlen(directive);
    if (strnicmp(text, directive, length) != 0) return false;
    char after = text[length];
    return after == '\0' || after == '=' || IsWhiteSpace(static_cast<unsigned char>(after));
}

// Refuses an exported line, naming it; false.
bool Refuse(const SelectedLine *line, const FormattedText &reason) {
    Complain(RefusedLine, ConfigPath, line->entry->lineNumber, reason.text);
    return false;
}

// Batch lines are read as COMMAND.COM (MS-DOS) and FreeCOM (FreeDOS) read
// them; where the two may read a line differently, or what they do is not
// known, it is read so that every command either of them may run is found.

// Whether a quote stands between from and to: FreeCOM groups quoted
// words, MS-DOS does not.
bool HoldsQuote(const char *from, const char *to) {
    return std::memchr(from, '"', static_cast<std::size_t>(to - from)) != nullptr;
}

// The command of IF, in the text after the word IF: after NOT and an
// ERRORLEVEL or EXIST condition. Null where the shells may split the
// condition differently: a string comparison, or an operand with a quote.
const char *IfCommand(const char *text) {
    text = SkipSeparators(text);
    if (IsWord(text, "NOT")) text = SkipSeparators(text + 3);
    if (!IsWord(text, "ERRORLEVEL") && !IsWord(text, "EXIST")) return nullptr;
    const char *operand = SkipSeparators(WordEnd(text)), *end = operand;
    while (*end != '\0' && !IsSeparator(*end)) ++end;
    return HoldsQuote(operand, end) ? nullptr : end;
}

// The command of FOR %%v IN (set) DO command, in the text after the word
// FOR: what follows the DO after the set. Null when there is no such DO,
// or a quote stands before it.
const char *ForCommand(const char *text) {
    const char *close = std::strchr(text, ')');
    if (close == nullptr || HoldsQuote(text, close)) return nullptr;
    const char *word = SkipSeparators(close + 1);
    return IsWord(word, "DO") ? word + 2 : nullptr;
}

// Calls visit with every place of the text after IF or FOR that begins a
// word, as the start of a command; true when every visit is.
template <typename Visit>
bool VisitEveryWord(const char *text, Visit visit) {
    for (const char *c = text; *c != '\0'; ++c)
        if (!EndsWord(*c) && (c == text || EndsWord(c[-1])) && !visit(CommandStart(c))) return false;
    return true;
}

// Calls visit with the start of every command of the batch line that may
// run: the line's own, or the one after the conditions of IF and NOT, and
// after FOR ... DO, in any nesting; every word after an IF or FOR that the
// shells may read differently. True when every visit is.
template <typename Visit>
bool VisitCommands(const char *text, Visit visit) {
    for (const char *command = CommandStart(text);;) {
        bool isIf = IsWord(command, "IF");
        if (!isIf && !IsWord(command, "FOR")) return visit(command);
        const char *rest = WordEnd(command);
        const char *next = isIf ? IfCommand(rest) : ForCommand(rest);
        if (next == nullptr) return VisitEveryWord(rest, visit);
        command = CommandStart(next);
    }
}

// Whether the CONFIG.SYS line means something to the menu itself: a block
// header, a MENU directive, (freedos) a choice prefix of its own, or a SET
// of CONFIG, which would replace the choice's.
bool CheckConfigLine(const Export *run, const SelectedLine *line) {
    const char *text = SkipWhiteSpace(line->name);
    // MS-DOS takes a line that begins with '[' as a block header, whatever follows.
    if (text[0] == '[') return Refuse(line, Formatted(BlockHeaderLine, run->kind->configFile));
    if (strnicmp(text, "MENU", 4) == 0) return Refuse(line, Formatted(MenuDirectiveLine, run->kind->configFile));
    // These run or show the lines of other blocks.
    for (const char *directive : {"INCLUDE", "SUBMENU"})
        if (run->kind == &Msdos6 && IsDirective(text, directive))
            return Refuse(line, Formatted(OtherBlocksLine, directive, run->kind->configFile));
    std::size_t digits = std::strspn(text, "0123456789");
    if (run->kind == &Freedos && digits > 0 && text[digits] == '?')
        return Refuse(line, Formatted(ChoicePrefixLine, run->kind->configFile));
    if (IsDirective(text, "SET") && SetsConfig(text + 3)) return Refuse(line, Formatted(SetsConfigLine));
    return true;
}

// The label name that begins the text, as the export compares labels after
// the ':' of a label or GOTO: the blanks before it skipped, up to white
// space or a separator, upper-cased, its first labelLength characters.
// FreeCOM reads the name right after the ':' up to white space, separators
// and all; a renaming keeps all but this part of the name as it stands, so
// labels FreeCOM reads alike stay alike and others apart.
void ReadLabel(const Export *run, const char *text, char label[LongestLabel + 1]) {
    int length = 0;
    for (const char *c = SkipWhiteSpace(text); length < run->kind->labelLength && *c != '\0' && !IsSeparator(*c); ++c)
        label[length++] = ToUpperAscii(*c);
    label[length] = '\0';
}

// The label a batch line defines; empty when it defines none. A line that
// begins "::" is a comment that nothing jumps to.
void LabelOf(const Export *run, const char *text, char label[LongestLabel + 1]) {
    text = SkipWhiteSpace(text);
    label[0] = '\0';
    if (text[0] == ':' && text[1] != ':') ReadLabel(run, text + 1, label);
}

// The label a GOTO goes to, from its operands: one ':' may stand before it.
void GotoTargetOf(const Export *run, const char *operands, char label[LongestLabel + 1]) {
    const char *target = SkipSeparators(operands);
    ReadLabel(run, target + (*target == ':' ? 1 : 0), label);
}

// Where the name of the label that a label line defines begins, as LabelOf
// reads it.
const char *LabelNameStart(const char *text) { return SkipWhiteSpace(SkipWhiteSpace(text) + 1); }

// Where the name of the label that GOTO goes to begins in its operands, as
// GotoTargetOf reads it.
const char *TargetStart(const char *operands) {
    const char *target = SkipSeparators(operands);
    return SkipWhiteSpace(target + (*target == ':' ? 1 : 0));
}

// The end of the name of a label that begins the text: all of it counts
// here, though the shells may compare only its first 8 characters.
const char *NameEnd(const char *name) {
    while (*name != '\0' && !IsSeparator(*name)) ++name;
    return name;
}

// Calls visit with every GOTO of the batch line that may run, as
// VisitCommands finds them, and a target: where the name of its target
// begins in the text, and the label it names. True when every visit is.
template <typename Visit>
bool VisitJumps(const Export *run, const char *text, Visit visit) {
    return VisitCommands(text, [run, &visit](const char *command) {
        if (!IsWord(command, "GOTO")) return true;
        char target[LongestLabel + 1];
        GotoTargetOf(run, WordEnd(command), target);
        return target[0] == '\0' || visit(TargetStart(WordEnd(command)), target);
    });
}

// Calls visit with every label that a configuration's line of the exported
// AUTOEXEC.BAT defines (defines: true) or that a GOTO of one names, with
// whose the line is and whether it is one of the lines every configuration
// has at the end.
template <typename Visit>
void VisitNames(const Export *run, Visit visit) {
    VisitBatchLines(run, [run, &visit](const SelectedLine *line, int owner, bool trailing) {
        char label[LongestLabel + 1];
        LabelOf(run, line->name, label);
        if (label[0] != '\0') visit(label, owner, trailing, true);
        return VisitJumps(run, line->name, [&](const char *, const char *target) {
            visit(target, owner, trailing, false);
            return true;
        });
    });
}

// The record of the label in the table; null when no label or GOTO target
// of the exported AUTOEXEC.BAT has that name.
LabelName *FindName(const Export *run, const char *label) {
    return static_cast<LabelName *>(
        std::bsearch(label, run->names, run->nameCount, sizeof(LabelName), [](const void *key, const void *name) {
            return std::strcmp(static_cast<const char *>(key), static_cast<const LabelName *>(name)->name);
        }));
}

// Makes the sorted table of the names of the exported AUTOEXEC.BAT: the
// export's own labels, and every label and GOTO target of the
// configurations' lines. False after saying that memory ran out.
bool CollectNames(Export *run) {
    std::size_t count = run->count + 1;
    VisitNames(run, [&count](const char *, int, bool, bool) { ++count; });
    run->names = reinterpret_cast<LabelName *>(SpaceCarve(count * sizeof(LabelName), alignof(LabelName)));
    if (run->names == nullptr) {
        Complain(NoMemory);
        return false;
    }
    bool carved = true;
    auto add = [run, &carved](const char *label) {
        LabelName *name = &run->names[run->nameCount++];
        name->name = SpaceText(label, std::strlen(label));
        carved = carved && name->name != nullptr;
        return name;
    };
    add(EndLabel)->exports = true;
    for (int i = 0; i < run->count; ++i) add(run->choices[i].block)->exports = true;
    VisitNames(run, [&add](const char *label, int owner, bool trailing, bool defines) {
        LabelName *name = add(label);
        if (!defines) return;
        if (owner != Everyone)
            name->owners = 1u << owner;
        else if (trailing)
            name->trailing = true;
        else
            name->leading = true;
    });
    if (!carved) {
        Complain(NoMemory);
        return false;
    }
    std::qsort(run->names, count, sizeof(LabelName), [](const void *one, const void *other) {
        return std::strcmp(static_cast<const LabelName *>(one)->name, static_cast<const LabelName *>(other)->name);
    });
    // Each name once, with all that defines it.
    int kept = 0;
    for (int i = 0; i < run->nameCount; ++i) {
        const LabelName &name = run->names[i];
        LabelName *last = kept > 0 ? &run->names[kept - 1] : nullptr;
        if (last != nullptr && std::strcmp(last->name, name.name) == 0) {
            last->exports |= name.exports;
            last->leading |= name.leading;
            last->trailing |= name.trailing;
            last->owners |= name.owners;
        } else {
            run->names[kept++] = name;
        }
    }
    run->nameCount = kept;
    return true;
}

// Gives into the next label of its own, BMX and a number, that no label or
// GOTO target of the exported AUTOEXEC.BAT has. False after refusing the
// line of the label that needs it when none is left.
bool NameOfItsOwn(Export *run, const SelectedLine *line, const char *label, char into[LabelLength + 1]) {
    for (unsigned number = run->lastNumber + 1; number <= LastLabelNumber; ++number) {
        std::snprintf(into, LabelLength + 1, "BMX%u", number);
        run->lastNumber = number;
        if (FindName(run, into) == nullptr) return true;
    }
    into[0] = '\0';
    return Refuse(line, Formatted(NoLabelNameLeft, label, LastLabelNumber));
}

// Gives every label that a GOTO might find in the wrong place a name of its
// own, in the order of the exported AUTOEXEC.BAT: a label that is one of the
// export's own, and a label of a configuration's own lines that the lines
// every configuration has at the end, or another configuration's own lines,
// define as well. A label that the lines every configuration has at the
// start define first needs none: every configuration's GOTO finds that one.
// False after saying that no name is left.
bool NameClashingLabels(Export *run) {
    return VisitBatchLines(run, [run](const SelectedLine *line, int owner, bool) {
        char label[LongestLabel + 1];
        LabelOf(run, line->name, label);
        if (label[0] == '\0') return true;
        LabelName *name = FindName(run, label);
        bool clashes = name->exports || (owner != Everyone && (name->trailing || (name->owners & ~(1u << owner)) != 0));
        char *newName = owner == Everyone ? name->shared : name->own[owner];
        return !clashes || newName[0] != '\0' || NameOfItsOwn(run, line, label, newName);
    });
}

// Where a GOTO of the owner's lines goes when the owner's configuration
// runs its lines alone: to a label of the lines every configuration has, to
// one of its own lines, to none; or, from a line every configuration has,
// to a label of a configuration's own lines, which the others lack.
enum Landing { OnShared, OnOwn, OnNone, OnSomeOwn };

Landing LandingOf(const LabelName *name, int owner) {
    if (name->leading) return OnShared;
    if (owner != Everyone && ((name->owners >> owner) & 1) != 0) return OnOwn;
    if (owner == Everyone && name->owners != 0) return OnSomeOwn;
    return name->trailing ? OnShared : OnNone;
}

// Whether a GOTO that its configuration's lines do not define a label for
// must be renamed to find none: the exported file defines that label.
bool MustFindNone(const LabelName *name) { return name->exports || name->owners != 0; }

// Refuses a command of the AUTOEXEC.BAT lines that would choose another
// configuration's lines, or that could not be kept to the lines the owner's
// configuration runs alone: a SET of CONFIG, a GOTO to a label that a
// variable names. A GOTO to a label that its configuration lacks but the
// file has goes to a label of its own that no line defines.
bool CheckCommand(Export *run, int owner, const SelectedLine *line, const char *command) {
    const char *operands = WordEnd(command);
    if (IsWord(command, "SET") && SetsConfig(operands)) return Refuse(line, Formatted(SetsConfigLine));
    if (!IsWord(command, "GOTO")) return true;
    char target[LongestLabel + 1];
    GotoTargetOf(run, operands, target);
    if (std::strchr(target, '%') != nullptr) return Refuse(line, Formatted(GotoVariable));
    if (target[0] == '\0') return true;
    const LabelName *name = FindName(run, target);
    if (LandingOf(name, owner) != OnNone || !MustFindNone(name) || run->nowhere[0] != '\0') return true;
    return NameOfItsOwn(run, line, target, run->nowhere);
}

// Whether a GOTO of the lines every configuration has would go to a label
// of some configuration's own lines, which the others lack.
bool SharedJumpToOwnLabel(const Export *run) {
    return !VisitBatchLines(run, [run](const SelectedLine *line, int owner, bool) {
        return owner != Everyone || VisitJumps(run, line->name, [run](const char *, const char *target) {
                   return LandingOf(FindName(run, target), Everyone) != OnSomeOwn;
               });
    });
}

// Makes the table of names. Where a GOTO of the lines every configuration
// has would need another target in each configuration, no AUTOEXEC.BAT
// line is shared: each configuration's part holds all its lines, and the
// renaming keeps each GOTO among them. False after saying that memory ran
// out.
bool CollectSharedNames(Export *run) {
    std::size_t mark = SpaceMark();
    if (!CollectNames(run)) return false;
    if (!SharedJumpToOwnLabel(run)) return true;
    SpaceRelease(mark);
    run->nameCount = 0;
    run->sharedAutoexec[0] = run->sharedAutoexec[1] = 0;
    return CollectNames(run);
}

// Checks every command that may run of every configuration's AUTOEXEC.BAT
// lines, configuration by configuration.
bool CheckCommands(Export *run) {
    for (int i = 0; i < run->count; ++i) {
        const List *lines = run->choices[i].autoexec;
        int place = 0, ownEnd = ListCount(lines) - run->sharedAutoexec[1];
        for (const SelectedLine *line : ListRecords<SelectedLine>(lines)) {
            int owner = place >= run->sharedAutoexec[0] && place < ownEnd ? i : Everyone;
            ++place;
            if (!VisitCommands(line->name,
                               [&](const char *command) { return CheckCommand(run, owner, line, command); }))
                return false;
        }
    }
    return true;
}

// Checks every line that would make an exported file mean something else,
// and names the labels that need a name of their own.
bool CheckChoices(Export *run) {
    for (int i = 0; i < run->count; ++i)
        for (const SelectedLine *line : ListRecords<SelectedLine>(run->choices[i].config))
            if (!CheckConfigLine(run, line)) return false;
    return CollectSharedNames(run) && NameClashingLabels(run) && CheckCommands(run);
}

// The name that a label (defines: true) or GOTO target of the owner's lines
// gets in the exported AUTOEXEC.BAT; empty when it keeps its own.
const char *NewName(const Export *run, const char *label, int owner, bool defines) {
    const LabelName *name = FindName(run, label);
    if (defines) return owner == Everyone ? name->shared : name->own[owner];
    switch (LandingOf(name, owner)) {
    case OnShared: return name->shared;
    case OnOwn: return name->own[owner];
    default: return MustFindNone(name) ? run->nowhere : "";
    }
}

// Calls emit with the parts of the owner's batch line as the exported
// AUTOEXEC.BAT has it: its label and GOTO targets under their new names,
// every other character as it stands.
template <typename Emit>
void EmitRenamed(const Export *run, const char *text, int owner, Emit emit) {
    const char *rest = text;  // where the text not yet emitted begins
    auto rename = [&](const char *at, const char *newName) {
        // A target within a name renamed already stays as that name has it.
        if (newName[0] == '\0' || at < rest) return;
        emit(std::string_view(rest, at - rest));
        emit(std::string_view(newName));
        rest = NameEnd(at);
    };
    char label[LongestLabel + 1];
    LabelOf(run, text, label);
    if (label[0] != '\0') rename(LabelNameStart(text), NewName(run, label, owner, true));
    VisitJumps(run, text, [&](const char *at, const char *target) {
        rename(at, NewName(run, target, owner, false));
        return true;
    });
    emit(std::string_view(rest));
}

// Adds a line of the export's own to the file being made.
void Put(Export *run, const char *text) {
    Node *line = NodeCreate(sizeof(Node), text);
    if (line == nullptr) {
        run->failed = true;
        return;
    }
    ListAddTail(run->output, line);
}

// Adds lines of a configuration, with the prefix before each.
void PutLines(Export *run, LineRun lines, const char *prefix = "") {
    const Node *line = lines.first;
    for (int n = 0; n < lines.count; ++n, line = line->succ) {
        Node *copy = NodeCreate(sizeof(Node), nullptr);
        if (copy == nullptr || !NodeJoinName(copy, prefix, line->name, "")) {
            NodeFree(copy);
            run->failed = true;
            return;
        }
        ListAddTail(run->output, copy);
    }
}

// Adds the owner's AUTOEXEC.BAT lines, with the labels and GOTO targets
// that need them under their new names.
void PutBatchLines(Export *run, LineRun lines, int owner) {
    const Node *line = lines.first;
    for (int n = 0; n < lines.count; ++n, line = line->succ) {
        std::size_t length = 0;
        EmitRenamed(run, line->name, owner, [&length](std::string_view part) { length += part.size(); });
        char *text = SpaceCarve(length + 1, 1), *end = text;
        Node *copy = text != nullptr ? NodeCreate(sizeof(Node), nullptr) : nullptr;
        if (copy == nullptr) {
            run->failed = true;
            return;
        }
        EmitRenamed(run, line->name, owner, [&end](std::string_view part) {
            std::memcpy(end, part.data(), part.size());
            end += part.size();
        });
        copy->name = text;
        ListAddTail(run->output, copy);
    }
}

// The MENUDEFAULT line of the -D option, if any.
void PutDefault(Export *run, const BootmixRequest *request, int choice) {
    if (choice < 0) return;
    const char digit[] = {run->choices[choice].digit, '\0'};
    const char *name = run->kind == &Msdos6 ? run->choices[choice].block : digit;
    if (request->countdown < 0)
        Put(run, Formatted("MENUDEFAULT=%s", name).text);
    else
        Put(run, Formatted("MENUDEFAULT=%s,%d", name, request->countdown).text);
}

// Adds a line of the menu: the directive, then the text the menu shows,
// cut to as much as the menu shows with a note that says so.
void PutMenuLine(Export *run, const char *directive, const char *shown, const Choice &choice) {
    int length = static_cast<int>(std::strlen(shown));
    if (length > run->kind->menuText) {
        Complain(MenuTextCut, ConfigurationName(choice), run->kind->menuText);
        length = run->kind->menuText;
    }
    Put(run, Formatted("%s%.*s", directive, length, shown).text);
}

void MakeMsdos6Config(Export *run, const BootmixRequest *request, int choice) {
    Put(run, "[MENU]");
    for (int i = 0; i < run->count; ++i) {
        const Choice &item = run->choices[i];
        PutMenuLine(run, Formatted("MENUITEM=%s,", item.block).text, ConfigurationName(item), item);
    }
    PutDefault(run, request, choice);
    if (run->sharedConfig[0] > 0) Put(run, "[COMMON]");
    PutLines(run, LeadingLines(run, &Choice::config, run->sharedConfig));
    for (int i = 0; i < run->count; ++i) {
        Put(run, Formatted("[%s]", run->choices[i].block).text);
        PutLines(run, OwnLines(run->choices[i], &Choice::config, run->sharedConfig));
    }
    if (run->sharedConfig[1] > 0) Put(run, "[COMMON]");
    PutLines(run, TrailingLines(run, &Choice::config, run->sharedConfig));
}

// Every CONFIG.SYS line once, in file order, after the digits of the
// choices it belongs to: none when it belongs to all, left out when it
// belongs to none. Without MENUCOLOR the kernel offers 0 as well, and
// boots 0 at Enter when there is no MENUDEFAULT: 0 is one more digit of
// the configuration that choice 0 boots.
void MakeFreedosConfig(Export *run, const BootmixRequest *request, int choice) {
    char digits[MostMenuItems + 2] = {'0'};
    for (int i = 0; i < run->count; ++i) {
        const Choice &item = run->choices[i];
        PutMenuLine(run, "MENU ", Formatted("%c - %s", item.digit, ConfigurationName(item)).text, item);
        digits[i + 1] = item.digit;
    }
    PutDefault(run, request, choice);
    // The kernel offers only the digits that some line names.
    Put(run, Formatted("%s?REM", digits).text);
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        if (!IsStartupSection(section, ConfigSys)) continue;
        for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
            char prefix[MostMenuItems + 3] = {};
            int n = 0;
            if (TakesPart(entry, run->choices[run->zero].record->token, nullptr)) prefix[n++] = '0';
            for (int i = 0; i < run->count; ++i)
                if (TakesPart(entry, run->choices[i].record->token, nullptr)) prefix[n++] = run->choices[i].digit;
            if (n == 0) continue;
            if (n == run->count + 1) n = 0;
            prefix[n] = n > 0 ? '?' : '\0';
            SelectedLine *line = SelectLine(entry);
            if (line == nullptr) {
                run->failed = true;
                return;
            }
            PutLines(run, {line, 1}, prefix);
            NodeFree(line);
        }
    }
}

void MakeAutoexec(Export *run) {
    PutBatchLines(run, LeadingLines(run, &Choice::autoexec, run->sharedAutoexec), Everyone);
    // Without a menu (or run by hand) CONFIG is empty: only the lines in
    // common run.
    if (run->kind == &Msdos6) {
        Put(run, Formatted("IF \"%%CONFIG%%\"==\"\" GOTO %s", EndLabel).text);
        Put(run, "GOTO %CONFIG%");
    } else {
        Put(run, Formatted("IF \"%%CONFIG%%\"==\"0\" GOTO %s", run->choices[run->zero].block).text);
        for (int i = 0; i < run->count; ++i)
            Put(run, Formatted("IF \"%%CONFIG%%\"==\"%c\" GOTO %s", run->choices[i].digit, run->choices[i].block).text);
        Put(run, Formatted("GOTO %s", EndLabel).text);
    }
    for (int i = 0; i < run->count; ++i) {
        Put(run, Formatted(":%s", run->choices[i].block).text);
        PutBatchLines(run, OwnLines(run->choices[i], &Choice::autoexec, run->sharedAutoexec), i);
        Put(run, Formatted("GOTO %s", EndLabel).text);
    }
    Put(run, Formatted(":%s", EndLabel).text);
    PutBatchLines(run, TrailingLines(run, &Choice::autoexec, run->sharedAutoexec), Everyone);
}

// Where two lists of lines differ: of the two lines at the first place
// where they differ, the one earlier in the file (or the one line there
// when a list ends first); null when they are equal.
const SelectedLine *FirstDifference(const List *one, const List *other) {
    const Node *a = one->head, *b = other->head;
    while (a->succ != nullptr && b->succ != nullptr && std::strcmp(a->name, b->name) == 0) {
        a = a->succ;
        b = b->succ;
    }
    auto *x = static_cast<const SelectedLine *>(a), *y = static_cast<const SelectedLine *>(b);
    if (a->succ == nullptr) return b->succ == nullptr ? nullptr : y;
    if (b->succ == nullptr) return x;
    return x->entry->lineNumber <= y->entry->lineNumber ? x : y;
}

// The lines of a section that is neither CONFIG.SYS nor AUTOEXEC.BAT,
// which must be the same for every configuration; null after saying where
// they differ.
List *PlainSectionLines(const Export *run, const FileType *section) {
    List *lines = SectionLines(section, run->choices[0].record->token, nullptr);
    for (int i = 1; i < run->count && lines != nullptr; ++i) {
        List *other = SectionLines(section, run->choices[i].record->token, nullptr);
        if (other == nullptr) {
            lines = ListFree(lines);
            break;
        }
        // The line named may be one of the other list's.
        const SelectedLine *difference = FirstDifference(lines, other);
        if (difference != nullptr) Refuse(difference, Formatted(SectionDiffers, section->name.get()));
        ListFree(other);
        if (difference != nullptr) {
            ListFree(lines);
            return nullptr;
        }
    }
    if (lines == nullptr) Complain(NoMemory);
    return lines;
}

// Plans the file being made, or says that memory ran out.
bool PlanOutput(Export *run, const char *dosName) {
    if (!run->failed) return AddToDrive(dosName, run->output, nullptr);
    Complain(NoMemory);
    return false;
}

}  // namespace

int ExportConfigurations(const BootmixRequest *request) {
    Export run{};
    run.kind = std::strcmp(request->operands[0], Msdos6.name) == 0 ? &Msdos6 : &Freedos;
    if (!LoadConfigForReading(request->configFile, nullptr)) return ExitFailure;
    int choice = -1;
    if (request->defaultChoice != nullptr) {
        const ConfigType *record = FindConfiguration(request->defaultChoice);
        if (record == nullptr) return ExitFailure;
        for (const ConfigType *entry : ListRecords<ConfigType>(Document.MenuList)) {
            ++choice;
            if (entry == record) break;
        }
    }
    run.zero = choice < 0 ? 0 : choice;
    if (!CollectChoices(&run) || !CheckChoices(&run)) return ExitFailure;
    if (!OpenDrive(request->operands[1], request->partition)) return ExitFailure;
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        if (IsStartupSection(section, ConfigSys) || IsStartupSection(section, AutoexecBat)) continue;
        List *lines = PlainSectionLines(&run, section);
        if (lines == nullptr) return ExitFailure;
        bool added = AddToDrive(section->name, lines, section->name);
        ListFree(lines);
        if (!added) return ExitFailure;
    }
    run.output = ListCreate(nullptr);
    if (run.output == nullptr) {
        Complain(NoMemory);
        return ExitFailure;
    }
    if (run.kind == &Msdos6)
        MakeMsdos6Config(&run, request, choice);
    else
        MakeFreedosConfig(&run, request, choice);
    if (!PlanOutput(&run, run.kind->configFile)) return ExitFailure;
    MakeAutoexec(&run);
    if (!PlanOutput(&run, AutoexecBat)) return ExitFailure;
    return SaveDrive(request, false);
}
