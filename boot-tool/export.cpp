#include "boot-tool/export.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "boot-tool/bootmix.h"
#include "boot-tool/drive.h"
#include "boot-tool/messages.h"
#include "config/selection.h"
#include "support/dosstr.h"
#include "support/formatted.h"

namespace {

constexpr char ConfigSys[] = "CONFIG.SYS";
constexpr char AutoexecBat[] = "AUTOEXEC.BAT";
constexpr char EndLabel[] = "BMXEND";

// Only the first characters of a batch label count.
constexpr int LabelLength = 8;

// What differs between the two menus.
struct MenuKind {
    const char *name;        // as the command line names it
    const char *configFile;  // the file the kernel reads
    const char *tooMany;     // the refusal of more than MostMenuItems configurations
};

constexpr MenuKind Msdos6 = {"msdos6", "CONFIG.SYS", MsdosTooMany};
constexpr MenuKind Freedos = {"freedos", "FDCONFIG.SYS", FreedosTooMany};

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

// The run's configurations, in menu order.
struct Export {
    const MenuKind *kind;
    Choice choices[MostMenuItems];
    int count;
    int sharedConfig[2], sharedAutoexec[2];  // lines every configuration has at the start and at the end
    List *output;                            // the lines of the file being made
    bool failed;                             // memory ran out while it was made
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

// The separators of a batch command line: white space, ',', ';' and '='.
bool IsSeparator(char c) { return IsWhiteSpace(static_cast<unsigned char>(c)) || c == ',' || c == ';' || c == '='; }

const char *SkipSeparators(const char *text) {
    while (IsSeparator(*text)) ++text;
    return text;
}

// Whether the character ends a command word: the end, a separator, or a
// character that ends a DOS file name (GOTO:END runs GOTO, as ECHO. runs ECHO).
bool EndsWord(char c) { return c == '\0' || IsSeparator(c) || std::strchr(":.\"/\\+<>|[]", c) != nullptr; }

// The end of the command word that begins the text.
const char *WordEnd(const char *text) {
    while (!EndsWord(*text)) ++text;
    return text;
}

// Whether the text begins with the word, in any case, and the word ends there.
bool IsWord(const char *text, const char *word) {
    std::size_t length = std::strlen(word);
    return strnicmp(text, word, length) == 0 && EndsWord(text[length]);
}

// Where the command of the text begins: separators and the '@' that hides
// its echo, any number of them, are skipped.
const char *CommandStart(const char *text) {
    while (IsSeparator(*text) || *text == '@') ++text;
    return text;
}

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

// Whether the operands of SET set CONFIG: its options (/P) left out, the
// name before the '=' is CONFIG in any case, with blanks around it or not.
bool SetsConfig(const char *operands) {
    const char *name = SkipSeparators(operands);
    while (*name == '/') name = SkipSeparators(SkipWord(name));
    return strnicmp(name, "CONFIG", 6) == 0 && *SkipWhiteSpace(name + 6) == '=';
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

// The label name that begins the text, as MS-DOS reads it after the ':' of
// a label or GOTO: the blanks before it skipped, up to white space or a
// separator, its first 8 characters upper-cased.
void ReadLabel(const char *text, char label[LabelLength + 1]) {
    int length = 0;
    for (const char *c = SkipWhiteSpace(text); length < LabelLength && *c != '\0' && !IsSeparator(*c); ++c)
        label[length++] = ToUpperAscii(*c);
    label[length] = '\0';
}

// The label a batch line defines; empty when it defines none. A line that
// begins "::" is a comment that nothing jumps to.
void LabelOf(const char *text, char label[LabelLength + 1]) {
    text = SkipWhiteSpace(text);
    label[0] = '\0';
    if (text[0] == ':' && text[1] != ':') ReadLabel(text + 1, label);
}

// The label a GOTO goes to, from its operands: one ':' may stand before it.
void GotoTargetOf(const char *operands, char label[LabelLength + 1]) {
    const char *target = SkipSeparators(operands);
    ReadLabel(target + (*target == ':' ? 1 : 0), label);
}

// The labels of the exported AUTOEXEC.BAT seen so far, with the lines that
// define them.
struct LabelSet {
    char labels[MostMenuItems + 1][LabelLength + 1];  // the export's own
    int own;
    const SelectedLine **seen;  // the lines of the file's labels, in order
    int count;
};

// Who defines a label of the exported AUTOEXEC.BAT.
enum LabelOwner { NoOne, TheExport, TheLines };

// Who of the set defines the label: the export, or one of the lines seen.
LabelOwner WhoseLabel(const LabelSet *set, const char *label) {
    for (int i = 0; i < set->own; ++i)
        if (std::strcmp(set->labels[i], label) == 0) return TheExport;
    for (int i = 0; i < set->count; ++i) {
        char earlier[LabelLength + 1];
        LabelOf(set->seen[i]->name, earlier);
        if (std::strcmp(earlier, label) == 0) return TheLines;
    }
    return NoOne;
}

// Refuses a label of the lines that is one of the export's own or stands
// for the second time; the lines from first on, count of them.
bool CheckLabels(LabelSet *set, const Node *first, int count) {
    for (const Node *node = first; count-- > 0; node = node->succ) {
        auto *line = static_cast<const SelectedLine *>(node);
        char label[LabelLength + 1];
        LabelOf(line->name, label);
        if (label[0] == '\0') continue;
        LabelOwner owner = WhoseLabel(set, label);
        if (owner == TheExport) return Refuse(line, Formatted(LabelIsExports, label));
        if (owner == TheLines) return Refuse(line, Formatted(LabelTwice, label, AutoexecBat));
        set->seen[set->count++] = line;
    }
    return true;
}

// Whether a line of the list defines the label.
bool HasLabel(const List *lines, const char *label) {
    for (const SelectedLine *line : ListRecords<SelectedLine>(lines)) {
        char own[LabelLength + 1];
        LabelOf(line->name, own);
        if (std::strcmp(own, label) == 0) return true;
    }
    return false;
}

// Refuses a command of a configuration's AUTOEXEC.BAT lines that would
// choose another configuration's lines or leave its own: a SET of CONFIG,
// or a GOTO to a label that a variable names, to one of the export's own
// labels, or to a label that only another configuration's lines define.
bool CheckCommand(const List *own, const LabelSet *set, const SelectedLine *line, const char *command) {
    const char *operands = WordEnd(command);
    if (IsWord(command, "SET") && SetsConfig(operands)) return Refuse(line, Formatted(SetsConfigLine));
    if (!IsWord(command, "GOTO")) return true;
    char target[LabelLength + 1];
    GotoTargetOf(operands, target);
    if (std::strchr(target, '%') != nullptr) return Refuse(line, Formatted(GotoVariable));
    if (target[0] == '\0' || HasLabel(own, target)) return true;
    LabelOwner owner = WhoseLabel(set, target);
    if (owner == TheExport) return Refuse(line, Formatted(GotoExportsLabel, target));
    if (owner == TheLines) return Refuse(line, Formatted(GotoOtherLabel, target));
    return true;
}

// Checks every command that may run of every configuration's AUTOEXEC.BAT
// lines, configuration by configuration.
bool CheckCommands(const Export *run, const LabelSet *set) {
    for (int i = 0; i < run->count; ++i) {
        const List *own = run->choices[i].autoexec;
        for (const SelectedLine *line : ListRecords<SelectedLine>(own))
            if (!VisitCommands(line->name, [&](const char *command) { return CheckCommand(own, set, line, command); }))
                return false;
    }
    return true;
}

// Checks every line that would make an exported file mean something else.
bool CheckChoices(const Export *run) {
    for (int i = 0; i < run->count; ++i)
        for (const SelectedLine *line : ListRecords<SelectedLine>(run->choices[i].config))
            if (!CheckConfigLine(run, line)) return false;
    int lines = 0;
    for (int i = 0; i < run->count; ++i) lines += ListCount(run->choices[i].autoexec);
    LabelSet set = {};
    set.seen = static_cast<const SelectedLine **>(std::calloc(lines + 1, sizeof(SelectedLine *)));
    if (set.seen == nullptr) {
        Complain(NoMemory);
        return false;
    }
    std::snprintf(set.labels[set.own++], LabelLength + 1, "%s", EndLabel);
    for (int i = 0; i < run->count; ++i)
        std::snprintf(set.labels[set.own++], LabelLength + 1, "%s", run->choices[i].block);
    const List *first = run->choices[0].autoexec;
    int leading = run->sharedAutoexec[0], trailing = run->sharedAutoexec[1];
    bool fine = CheckLabels(&set, first->head, leading);
    for (int i = 0; i < run->count && fine; ++i) {
        const List *own = run->choices[i].autoexec;
        fine = CheckLabels(&set, NodeAt(own, leading), ListCount(own) - leading - trailing);
    }
    fine = fine && CheckLabels(&set, NodeAt(first, ListCount(first) - trailing), trailing);
    fine = fine && CheckCommands(run, &set);
    std::free(set.seen);
    return fine;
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

// Adds lines of a configuration, count of them from first on, with the
// prefix before each.
void PutLines(Export *run, const Node *first, int count, const char *prefix = "") {
    for (const Node *line = first; count-- > 0; line = line->succ) {
        Node *copy = NodeCreate(sizeof(Node), nullptr);
        if (copy == nullptr || !NodeJoinName(copy, prefix, line->name, "")) {
            NodeFree(copy);
            run->failed = true;
            return;
        }
        ListAddTail(run->output, copy);
    }
}

// Adds the part of each choice's member list between the shared lines at
// its start and at its end.
void PutOwnLines(Export *run, const Choice &choice, List *Choice::*member, const int shared[2]) {
    const List *lines = choice.*member;
    PutLines(run, NodeAt(lines, shared[0]), ListCount(lines) - shared[0] - shared[1]);
}

void PutLeading(Export *run, List *Choice::*member, const int shared[2]) {
    PutLines(run, (run->choices[0].*member)->head, shared[0]);
}

void PutTrailing(Export *run, List *Choice::*member, const int shared[2]) {
    const List *lines = run->choices[0].*member;
    PutLines(run, NodeAt(lines, ListCount(lines) - shared[1]), shared[1]);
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

void MakeMsdos6Config(Export *run, const BootmixRequest *request, int choice) {
    Put(run, "[MENU]");
    for (int i = 0; i < run->count; ++i)
        Put(run, Formatted("MENUITEM=%s,%s", run->choices[i].block, ConfigurationName(run->choices[i])).text);
    PutDefault(run, request, choice);
    if (run->sharedConfig[0] > 0) Put(run, "[COMMON]");
    PutLeading(run, &Choice::config, run->sharedConfig);
    for (int i = 0; i < run->count; ++i) {
        Put(run, Formatted("[%s]", run->choices[i].block).text);
        PutOwnLines(run, run->choices[i], &Choice::config, run->sharedConfig);
    }
    if (run->sharedConfig[1] > 0) Put(run, "[COMMON]");
    PutTrailing(run, &Choice::config, run->sharedConfig);
}

// Every CONFIG.SYS line once, in file order, after the digits of the
// choices it belongs to: none when it belongs to all, left out when it
// belongs to none.
void MakeFreedosConfig(Export *run, const BootmixRequest *request, int choice) {
    char digits[MostMenuItems + 1] = {};
    for (int i = 0; i < run->count; ++i) {
        Put(run, Formatted("MENU %c - %s", run->choices[i].digit, ConfigurationName(run->choices[i])).text);
        digits[i] = run->choices[i].digit;
    }
    PutDefault(run, request, choice);
    // The kernel offers only the digits that some line names.
    Put(run, Formatted("%s?REM", digits).text);
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        if (!IsStartupSection(section, ConfigSys)) continue;
        for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
            char prefix[MostMenuItems + 2] = {};
            int n = 0;
            for (int i = 0; i < run->count; ++i)
                if (TakesPart(entry, run->choices[i].record->token, nullptr)) prefix[n++] = run->choices[i].digit;
            if (n == 0) continue;
            if (n == run->count) n = 0;
            prefix[n] = n > 0 ? '?' : '\0';
            SelectedLine *line = SelectLine(entry);
            if (line == nullptr) {
                run->failed = true;
                return;
            }
            PutLines(run, line, 1, prefix);
            NodeFree(line);
        }
    }
}

void MakeAutoexec(Export *run) {
    PutLeading(run, &Choice::autoexec, run->sharedAutoexec);
    if (run->kind == &Msdos6) {
        Put(run, "GOTO %CONFIG%");
    } else {
        for (int i = 0; i < run->count; ++i)
            Put(run, Formatted("IF \"%%CONFIG%%\"==\"%c\" GOTO %s", run->choices[i].digit, run->choices[i].block).text);
        Put(run, Formatted("GOTO %s", EndLabel).text);
    }
    for (int i = 0; i < run->count; ++i) {
        Put(run, Formatted(":%s", run->choices[i].block).text);
        PutOwnLines(run, run->choices[i], &Choice::autoexec, run->sharedAutoexec);
        Put(run, Formatted("GOTO %s", EndLabel).text);
    }
    Put(run, Formatted(":%s", EndLabel).text);
    PutTrailing(run, &Choice::autoexec, run->sharedAutoexec);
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
    if (!CollectChoices(&run) || !CheckChoices(&run)) return ExitFailure;
    if (!OpenDrive(request->operands[1])) return ExitFailure;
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
