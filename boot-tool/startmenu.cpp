#include "boot-tool/startmenu.h"

#include <cstring>
#include <string_view>

#include "boot-tool/bootmix.h"
#include "boot-tool/export.h"
#include "boot-tool/messages.h"
#include "support/dosstr.h"

namespace {

// MS-DOS 6 documents this many items for one menu.
constexpr int DocumentedItems = 9;

// A block of an MS-DOS 6 CONFIG.SYS: its name, its header line and its
// lines; the lines before the first header are a block without a name.
struct Block {
    std::string_view name;
    int header;      // the index of its header line, or -1
    int first, end;  // the indices of its lines
    bool isMenu;     // [MENU] or the block of a SUBMENU: no choice runs its lines
    bool running;    // its lines are being run (INCLUDE) or read (SUBMENU) now
};

// One reading of a file.
struct Reading {
    StartDialect dialect;
    const StartFile *file;
    StartMenu *menu;
    Block *blocks;
    int blockCount;
};

bool SameName(std::string_view name, std::string_view other) {
    return name.size() == other.size() && strnicmp(name.data(), other.data(), name.size()) == 0;
}

// A copy of the text, NUL-terminated; null after saying that memory ran out.
const char *Copy(std::string_view text) {
    const char *copy = SpaceText(text.data(), text.size());
    if (copy == nullptr) ComplainOfMemory();
    return copy;
}

// A directive of a CONFIG.SYS line: its word and what follows it, after
// the '=' or the blanks that stand for it.
struct Directive {
    std::string_view word, value;
};

Directive DirectiveOf(const char *text) {
    const char *start = SkipWhiteSpace(text);
    const char *end = start;
    while (IsLetter(static_cast<unsigned char>(*end))) ++end;
    const char *value = SkipWhiteSpace(end);
    if (*value == '=') value = SkipWhiteSpace(value + 1);
    return {{start, static_cast<std::size_t>(end - start)}, SignificantText(value)};
}

bool IsDirective(const Directive &directive, const char *word) { return SameName(directive.word, word); }

// The block name of a MENUITEM, SUBMENU or MENUDEFAULT value, up to a comma
// or white space, and what follows the comma.
void SplitItem(std::string_view value, std::string_view *block, std::string_view *rest) {
    std::size_t end = 0;
    while (end < value.size() && value[end] != ',' && !IsWhiteSpace(static_cast<unsigned char>(value[end]))) ++end;
    *block = value.substr(0, end);
    std::size_t comma = value.find(',', end);
    *rest = comma == std::string_view::npos ? std::string_view{} : SignificantText(value.substr(comma + 1));
}

// MENUDEFAULT's choice and its seconds (0 to 90), or -1 without them.
bool TakeDefault(Reading *reading, std::string_view choice, std::string_view seconds) {
    StartMenu *menu = reading->menu;
    menu->countdown = -1;
    int value = 0;  // past the longest countdown once it cannot be one
    for (char c : seconds)
        value = IsDigit(static_cast<unsigned char>(c)) && value <= LongestCountdown ? value * 10 + (c - '0')
                                                                                    : LongestCountdown + 1;
    if (!seconds.empty() && value <= LongestCountdown) menu->countdown = value;
    return (menu->defaultChoice = Copy(choice)) != nullptr;
}

// A new choice at the end of the menu; null after saying that memory ran out.
StartChoice *AddChoice(Reading *reading, std::string_view name, std::string_view value, std::string_view block,
                       int line) {
    auto *choice = NodeCreateAs<StartChoice>(nullptr);
    if (choice == nullptr || (choice->name = const_cast<char *>(Copy(name))) == nullptr ||
        (choice->value = Copy(value)) == nullptr || (choice->block = Copy(block)) == nullptr) {
        if (choice == nullptr) ComplainOfMemory();
        return nullptr;
    }
    choice->line = line;
    ListInit(&choice->lines);
    ListAddTail(reading->menu->choices, choice);
    return choice;
}

// Appends a line the choice runs, a copy of its text: the file's texts may
// be anywhere; false after saying that memory ran out.
bool RunLine(Reading *reading, StartChoice *choice, int index, const char *text) {
    auto *line = NodeCreateAs<StartLine>(text);
    if (line == nullptr) return ComplainOfMemory();
    line->number = index + 1;
    ListAddTail(&choice->lines, line);
    reading->menu->reached[index] = true;
    return true;
}

// Refuses the line of the file, for the reason and the name.
bool Refuse(const Reading *reading, const char *reason, int index, std::string_view name) {
    Complain(reason, reading->file->name, index + 1, static_cast<int>(name.size()), name.data());
    return false;
}

// ---- MS-DOS 6 ----

// The name of a block header line, or an empty view without data when the
// line is none.
std::string_view HeaderName(const char *text) {
    const char *start = SkipWhiteSpace(text);
    if (*start != '[') return {};
    const char *end = std::strchr(start, ']');
    std::string_view name(start + 1,
                          end != nullptr ? static_cast<std::size_t>(end - start - 1) : std::strlen(start + 1));
    name = SignificantText(name);
    return name.data() != nullptr ? name : std::string_view{start + 1, 0};
}

// Splits the file into its blocks; false after saying that memory ran out.
bool FindBlocks(Reading *reading) {
    const StartFile &file = *reading->file;
    int count = 1;
    for (int i = 0; i < file.count; ++i) count += HeaderName(file.lines[i]).data() != nullptr ? 1 : 0;
    reading->blocks = reinterpret_cast<Block *>(
        SpaceCarve(sizeof(Block) * static_cast<std::size_t>(count), alignof(Block)));
    if (reading->blocks == nullptr) return ComplainOfMemory();
    Block *block = reading->blocks;
    *block = {{}, -1, 0, file.count, false, false};
    for (int i = 0; i < file.count; ++i) {
        std::string_view name = HeaderName(file.lines[i]);
        if (name.data() == nullptr) continue;
        block->end = i;
        *++block = {name, i, i + 1, file.count, false, false};
    }
    reading->blockCount = count;
    return true;
}

// The first block of the name, or null. The lines before the first header
// have no name that a line can give.
Block *FindBlock(Reading *reading, std::string_view name) {
    for (int b = 1; b < reading->blockCount; ++b)
        if (SameName(reading->blocks[b].name, name)) return &reading->blocks[b];
    return nullptr;
}

// Reads the items of a menu block into choices, a SUBMENU's in its place;
// its MENUDEFAULT counts for the top menu alone. False after saying why.
bool ReadMenuBlock(Reading *reading, Block *menuBlock, bool top) {
    menuBlock->isMenu = menuBlock->running = true;
    int items = 0;
    for (int i = menuBlock->first; i < menuBlock->end; ++i) {
        Directive directive = DirectiveOf(reading->file->lines[i]);
        std::string_view blockName, text;
        SplitItem(directive.value, &blockName, &text);
        if (top && IsDirective(directive, "MENUDEFAULT") && !TakeDefault(reading, blockName, text)) return false;
        bool item = IsDirective(directive, "MENUITEM"), submenu = IsDirective(directive, "SUBMENU");
        if (!item && !submenu) continue;
        Block *block = FindBlock(reading, blockName);
        if (block == nullptr) {
            Complain(NoBlockItem, reading->file->name, i + 1, static_cast<int>(blockName.size()), blockName.data());
            continue;
        }
        if (++items > DocumentedItems)
            Complain(PastDocumentedItems, reading->file->name, i + 1, items, DocumentedItems);
        if (submenu && block->running) return Refuse(reading, SubmenuInItself, i, blockName);
        if (submenu && !ReadMenuBlock(reading, block, false)) return false;
        if (item && AddChoice(reading, text.empty() ? blockName : text, blockName, blockName, i + 1) == nullptr)
            return false;
    }
    menuBlock->running = false;
    return true;
}

bool RunBlock(Reading *reading, StartChoice *choice, Block *block);

// Runs the lines of the block for the choice, each INCLUDE in its place.
// False after saying why.
bool RunBlockLines(Reading *reading, StartChoice *choice, Block *block) {
    const char *const *lines = reading->file->lines;
    for (int i = block->first; i < block->end; ++i) {
        if (IsBlankText(lines[i])) continue;
        Directive directive = DirectiveOf(lines[i]);
        if (!IsDirective(directive, "INCLUDE")) {
            if (!RunLine(reading, choice, i, lines[i])) return false;
            continue;
        }
        std::string_view name = directive.value.substr(0, WordLength(directive.value));
        Block *included = FindBlock(reading, name);
        if (included == nullptr) return Refuse(reading, IncludesMissing, i, name);
        if (included->running) return Refuse(reading, IncludesItself, i, name);
        reading->menu->reached[i] = true;
        if (!RunBlock(reading, choice, included)) return false;
    }
    return true;
}

bool RunBlock(Reading *reading, StartChoice *choice, Block *block) {
    if (block->header >= 0) reading->menu->reached[block->header] = true;
    block->running = true;
    bool run = RunBlockLines(reading, choice, block);
    block->running = false;
    return run;
}

// The lines of the choice: those before the first block, every [COMMON]
// and the chosen block, in file order. False after saying why.
bool RunMsdos6Choice(Reading *reading, StartChoice *choice) {
    for (int b = 0; b < reading->blockCount; ++b) {
        Block *block = &reading->blocks[b];
        bool runs = b == 0 ||
                    (!block->isMenu && (SameName(block->name, "COMMON") || SameName(block->name, choice->block)));
        if (runs && !RunBlock(reading, choice, block)) return false;
    }
    return true;
}

bool ReadMsdos6(Reading *reading) {
    if (!FindBlocks(reading)) return false;
    Block *menuBlock = FindBlock(reading, "MENU");
    if (menuBlock == nullptr) return true;
    reading->menu->menuLine = menuBlock->header + 1;
    if (!ReadMenuBlock(reading, menuBlock, true)) return false;
    for (StartChoice *choice : ListRecords<StartChoice>(reading->menu->choices))
        if (!RunMsdos6Choice(reading, choice)) return false;
    return true;
}

// ---- FreeDOS ----

// A line of FDCONFIG.SYS as the kernel reads it.
struct PrefixedLine {
    const char *digits;  // the digits of its prefix
    int digitCount;      // 0: no prefix, the line runs for every choice
    bool skipped;        // digits, blanks and '?': the kernel skips it for every choice
    const char *rest;    // the line less its prefix
    Directive directive;
};

PrefixedLine ReadPrefix(const char *text) {
    PrefixedLine line = {};
    const char *start = SkipWhiteSpace(text);
    const char *after = start;
    while (IsDigit(static_cast<unsigned char>(*after))) ++after;
    line.rest = text;
    if (after > start && *after == '?') {
        line.digits = start;
        line.digitCount = static_cast<int>(after - start);
        line.rest = after + 1;
    } else if (after > start && *SkipWhiteSpace(after) == '?') {
        line.skipped = true;
    }
    const char *command = SkipWhiteSpace(line.rest);
    if (*command == '!') command = SkipWhiteSpace(command + 1);
    line.directive = DirectiveOf(command);
    return line;
}

bool NamesDigit(const PrefixedLine &line, char digit) {
    return std::memchr(line.digits, digit, static_cast<std::size_t>(line.digitCount)) != nullptr;
}

bool IsMenuDirective(const Directive &directive) {
    return IsDirective(directive, "MENU") || IsDirective(directive, "MENUDEFAULT") ||
           IsDirective(directive, "MENUCOLOR");
}

// The text of a MENU line after its word, blanks and box-drawing
// characters (code page 437: 176 to 223) left out.
const char *MenuText(const char *text) {
    const char *word = SkipWhiteSpace(text);
    word += 4;
    for (;; ++word) {
        auto c = static_cast<unsigned char>(*word);
        if (!IsWhiteSpace(c) && (c < 176 || c > 223)) return word;
    }
}

// The name a MENU line gives the digit, or an empty view.
std::string_view MenuName(const Reading *reading, char digit) {
    for (int i = 0; i < reading->file->count; ++i) {
        PrefixedLine line = ReadPrefix(reading->file->lines[i]);
        if (line.skipped || !IsDirective(line.directive, "MENU")) continue;
        const char *text = MenuText(line.directive.word.data());
        if (*text != digit) continue;
        ++text;
        while (*text != '\0' && (IsWhiteSpace(static_cast<unsigned char>(*text)) || std::strchr("-).:]=", *text)))
            ++text;
        return SignificantText(text);
    }
    return {};
}

// Offers the digit as a choice when a prefix names it, or 0 when a MENU
// line names it. False after saying that memory ran out.
bool OfferDigit(Reading *reading, char digit) {
    int first = 0;
    for (int i = 0; i < reading->file->count && first == 0; ++i) {
        PrefixedLine line = ReadPrefix(reading->file->lines[i]);
        if (line.digitCount > 0 && NamesDigit(line, digit)) first = i + 1;
    }
    std::string_view name = MenuName(reading, digit);
    if (first == 0 && (digit != '0' || name.data() == nullptr)) return true;
    char fallback[] = "Choice 0";
    fallback[sizeof fallback - 2] = digit;
    const char value[] = {digit, '\0'};
    StartChoice *choice = AddChoice(reading, name.empty() ? fallback : name, value, value, first);
    if (choice == nullptr) return false;
    choice->named = name.data() != nullptr;
    for (int i = 0; i < reading->file->count; ++i) {
        const char *text = reading->file->lines[i];
        PrefixedLine line = ReadPrefix(text);
        bool runs = !line.skipped && !IsMenuDirective(line.directive) && !IsBlankText(line.rest) &&
                    (line.digitCount == 0 || NamesDigit(line, digit));
        if (runs && !RunLine(reading, choice, i, line.rest)) return false;
    }
    return true;
}

bool ReadFreedos(Reading *reading) {
    StartMenu *menu = reading->menu;
    for (int i = 0; i < reading->file->count && menu->menuLine == 0; ++i)
        if (ReadPrefix(reading->file->lines[i]).digitCount > 0) menu->menuLine = i + 1;
    if (menu->menuLine == 0) return true;
    for (char digit = '0'; digit <= '9'; ++digit)
        if (!OfferDigit(reading, digit)) return false;
    for (int i = 0; i < reading->file->count; ++i) {
        PrefixedLine line = ReadPrefix(reading->file->lines[i]);
        std::string_view choice, seconds;
        SplitItem(line.directive.value, &choice, &seconds);
        if (IsDirective(line.directive, "MENUDEFAULT") && !TakeDefault(reading, choice, seconds)) return false;
    }
    return true;
}

// The one choice of a file without a menu: all its lines, but for those
// the FreeDOS kernel skips for every choice.
bool ReadWithoutMenu(Reading *reading) {
    StartChoice *choice = AddChoice(reading, reading->dialect == Msdos6 ? "MS-DOS" : "FreeDOS", "", "", 0);
    if (choice == nullptr) return false;
    choice->value = nullptr;
    for (int i = 0; i < reading->file->count; ++i) {
        const char *text = reading->file->lines[i];
        bool skipped = reading->dialect == Freedos && ReadPrefix(text).skipped;
        if (!IsBlankText(text) && !skipped && !RunLine(reading, choice, i, text)) return false;
    }
    return true;
}

}  // namespace

bool IsBlankText(const char *text) { return *SkipWhiteSpace(text) == '\0'; }

bool ReadStartMenu(StartDialect dialect, const StartFile &file, StartMenu *menu) {
    *menu = {};
    menu->countdown = -1;
    menu->choices = ListCreate(nullptr);
    menu->reached = reinterpret_cast<bool *>(SpaceCarve(static_cast<std::size_t>(file.count) + 1, 1));
    if (menu->choices == nullptr || menu->reached == nullptr) return ComplainOfMemory();
    Reading reading = {dialect, &file, menu, nullptr, 0};
    if (!(dialect == Msdos6 ? ReadMsdos6(&reading) : ReadFreedos(&reading))) return false;
    return menu->menuLine != 0 || ReadWithoutMenu(&reading);
}
