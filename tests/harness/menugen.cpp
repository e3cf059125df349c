#include "harness/menugen.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace menugen {

namespace {

using dosboot::Lines;

struct Random {
    std::mt19937 engine;
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine); }
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }
    template <typename T>
    const T &Pick(const std::vector<T> &items) {
        return items[Below(items.size())];
    }
    template <typename T>
    void Shuffle(T *items) {
        std::shuffle(items->begin(), items->end(), engine);
    }
};

std::string Lower(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text with each letter in a case of its own.
std::string MixedCase(Random *random, std::string text) {
    for (char &c : text)
        c = static_cast<char>(random->Chance(50) ? std::toupper(static_cast<unsigned char>(c))
                                                 : std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What a pair is being made with, and the counter that keeps every
// command's text its own.
struct Maker {
    Random random;
    Options options;
    std::size_t tags = 0;
    MenuPair pair;
    std::string Tag() { return std::to_string(++tags); }
};

// ---------------------------------------------------------------------------
// CONFIG.SYS

// A line of a block or of the lines that always run: drivers, settings,
// comments, now and then a blank line or one that other blocks share.
std::string ConfigLine(Maker *maker) {
    Random &r = maker->random;
    static const std::vector<std::string> shared = {"FILES=30", "BUFFERS=20", "DOS=HIGH,UMB",
                                                    "DEVICE=C:\\DOS\\HIMEM.SYS", "LASTDRIVE=Z"};
    switch (r.Below(9)) {
    case 0: return r.Pick(shared);
    case 1: return "DEVICE=C:\\DRV\\D" + maker->Tag() + ".SYS";
    case 2: return "DEVICEHIGH=C:\\DRV\\H" + maker->Tag() + ".SYS /X";
    case 3: return "FILES=" + std::to_string(20 + r.Below(40));
    case 4: return "REM note " + maker->Tag();
    case 5: return "; comment " + maker->Tag();
    case 6: return r.Chance(50) ? "" : "   ";
    case 7: return "  BUFFERS=" + std::to_string(10 + r.Below(30)) + " ";
    default: return "INSTALL=C:\\DOS\\T" + maker->Tag() + ".EXE";
    }
}

Lines ConfigLines(Maker *maker, std::size_t most) {
    Lines lines;
    for (std::size_t n = maker->random.Below(most + 1); n > 0; --n) lines.push_back(ConfigLine(maker));
    return lines;
}

const std::vector<std::string> kBlockNames = {"NORMAL", "EMS",     "BARE", "Games", "net",     "WIN31",
                                              "CDROM",  "Sound",   "MIN",  "FAST",  "Tools",   "DEV",
                                              "MAXMEM", "NETWORK", "SAFE", "MOUSE", "NOSOUND", "XMS"};
// Names of more than 8 characters: COMMAND.COM's labels count only 8.
const std::vector<std::string> kLongNames = {"NOSOFTMPU", "NOSOFTEMU", "WORKSTATION", "GRAPHICS1"};

// An MS-DOS 6 block: its name, its lines, and whether the menu shows it.
struct Block {
    std::string name;  // as its header writes it
    Lines lines;
    enum { Item, Submenu, Common, Unused, Included } kind;
    int rank = 0;  // a block includes only blocks of a higher rank
};

struct Msdos6Menu {
    std::vector<Block> blocks;
    std::vector<std::string> values;  // CONFIG of each choice, in menu order
    std::size_t names = 0;            // block names taken so far
    std::vector<std::string> pool;
};

// A name no block has yet: from the pool, then made up.
std::string NewBlockName(Maker *maker, Msdos6Menu *menu) {
    return menu->names < menu->pool.size() ? menu->pool[menu->names++] : "BLK" + maker->Tag();
}

// The lines of a menu block: its items and submenus (now and then one of a
// block that is not there), comments, and the settings of a menu.
Lines MenuLines(Maker *maker, Msdos6Menu *menu, int depth, bool top) {
    Random &r = maker->random;
    Lines lines, shownTop;
    const std::size_t entries = 1 + r.Below(top ? 5 : 3);
    for (std::size_t i = 0; i < entries; ++i) {
        const bool missing = r.Chance(10), submenu = depth < 2 && r.Chance(15);
        const std::string name = NewBlockName(maker, menu);
        std::string written = r.Chance(15) ? MixedCase(&r, name) : name;
        std::string text;
        switch (r.Below(5)) {
        case 0: break;
        case 1: text = "," + name + " profile"; break;
        case 2: text = ",   " + name + " with blanks  "; break;
        case 3: text = ",Same text"; break;  // names that clash
        default: text = "," + name + " - " + maker->Tag() + " KB"; break;
        }
        const std::string keyword = submenu ? (r.Chance(50) ? "SUBMENU" : "submenu")
                                            : (r.Chance(80) ? "MENUITEM" : "menuitem");
        lines.push_back(keyword + (r.Chance(80) ? "=" : "  ") + written + text);
        if (r.Chance(15)) lines.push_back("; item " + maker->Tag());
        if (missing) continue;
        shownTop.push_back(written);
        if (!submenu) {
            menu->values.push_back(written);
            menu->blocks.push_back({name, {}, Block::Item});
            continue;
        }
        std::size_t place = menu->blocks.size();
        menu->blocks.push_back({name, {}, Block::Submenu});
        std::size_t before = menu->values.size();
        Lines own = MenuLines(maker, menu, depth + 1, false);
        if (menu->values.size() == before) {  // a submenu must offer a choice
            const std::string item = NewBlockName(maker, menu);
            own.push_back("MENUITEM=" + item);
            menu->values.push_back(item);
            menu->blocks.push_back({item, {}, Block::Item});
        }
        menu->blocks[place].lines = own;
    }
    if (shownTop.empty()) {
        const std::string item = NewBlockName(maker, menu);
        lines.push_back("MENUITEM=" + item + ",Only");
        menu->values.push_back(item);
        menu->blocks.push_back({item, {}, Block::Item});
        shownTop.push_back(item);
    }
    if (r.Chance(30)) lines.push_back("MENUCOLOR=" + std::to_string(r.Below(16)) + "," + std::to_string(r.Below(8)));
    if (r.Chance(10)) lines.push_back("NUMLOCK=OFF");
    if (top && r.Chance(40))
        lines.push_back("MENUDEFAULT=" + r.Pick(shownTop) + (r.Chance(70) ? "," + std::to_string(r.Below(91)) : ""));
    return lines;
}

// An INCLUDE line of the block, to a block of a higher rank that may be
// included (an item's block, one no item names, one only included).
void AddIncludes(Maker *maker, std::vector<Block> *blocks, Lines *lines, int rank) {
    Random &r = maker->random;
    std::vector<std::string> targets;
    for (const Block &block : *blocks)
        if (block.rank > rank &&
            (block.kind == Block::Item || block.kind == Block::Unused || block.kind == Block::Included))
            targets.push_back(block.name);
    if (targets.empty() || !r.Chance(25)) return;
    const std::string target = r.Chance(20) ? MixedCase(&r, r.Pick(targets)) : r.Pick(targets);
    const std::string line = r.Chance(80) ? "INCLUDE=" + target : "include " + target;
    lines->insert(lines->begin() + static_cast<long>(r.Below(lines->size() + 1)), line);
}

std::vector<std::string> MakeMsdos6(Maker *maker) {
    Random &r = maker->random;
    Lines &config = maker->pair.config;
    if (r.Chance(5)) {  // no menu: every line runs, CONFIG is not set
        config = ConfigLines(maker, 6);
        return {};
    }
    Msdos6Menu menu;
    menu.pool = kBlockNames;
    if (!maker->options.traced) menu.pool.insert(menu.pool.end(), kLongNames.begin(), kLongNames.end());
    r.Shuffle(&menu.pool);
    const Lines menuLines = MenuLines(maker, &menu, 0, true);
    for (std::size_t n = r.Below(4); n > 0; --n) menu.blocks.push_back({"COMMON", {}, Block::Common});
    for (std::size_t n = r.Below(3); n > 0; --n)
        menu.blocks.push_back({NewBlockName(maker, &menu), {}, r.Chance(50) ? Block::Unused : Block::Included});
    for (Block &block : menu.blocks) {
        block.rank = static_cast<int>(r.Below(100));
        if (block.kind != Block::Submenu) block.lines = ConfigLines(maker, 4);
    }
    for (Block &block : menu.blocks)
        if (block.kind != Block::Submenu) AddIncludes(maker, &menu.blocks, &block.lines, block.rank);
    r.Shuffle(&menu.blocks);

    config = ConfigLines(maker, 3);
    AddIncludes(maker, &menu.blocks, &config, -1);
    std::size_t menuAt = r.Chance(80) ? 0 : r.Below(menu.blocks.size() + 1);
    for (std::size_t i = 0; i <= menu.blocks.size(); ++i) {
        if (i == menuAt) {
            config.push_back(r.Chance(80) ? "[MENU]" : "[menu]");
            config.insert(config.end(), menuLines.begin(), menuLines.end());
        }
        if (i == menu.blocks.size()) break;
        const Block &block = menu.blocks[i];
        config.push_back("[" + (r.Chance(15) ? MixedCase(&r, block.name) : block.name) + "]");
        config.insert(config.end(), block.lines.begin(), block.lines.end());
    }
    return menu.values;
}

// A FreeDOS prefix of the digits, in an order and with blanks and a '!'
// after it now and then.
std::string Prefixed(Random *r, std::string digits, const std::string &line) {
    r->Shuffle(&digits);
    std::string after = r->Chance(10) ? "!" : "";
    return (r->Chance(10) ? "  " : "") + digits + "?" + after + line;
}

std::vector<std::string> MakeFreedos(Maker *maker) {
    Random &r = maker->random;
    Lines &config = maker->pair.config;
    if (r.Chance(5)) {
        config = ConfigLines(maker, 6);
        config.push_back("12DEVICE=C:\\DRV\\NOPREFIX.SYS");  // digits without '?' run for every choice
        return {};
    }
    std::vector<char> all = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    r.Shuffle(&all);
    std::string digits(all.begin(), all.begin() + static_cast<long>(1 + r.Below(5)));
    std::sort(digits.begin(), digits.end());
    const bool menuColor = r.Chance(20);
    static const std::vector<std::string> frames = {"", "  ", "\xBA ", "\xB3\xB3", "\xC4\xC4 "};
    static const std::vector<std::string> separators = {" - ", ") ", ". ", ": ", "] ", "=", " ", "-)"};
    if (r.Chance(70)) config.push_back("MENU " + std::string(r.Chance(50) ? "Choose a configuration" : ""));
    for (char digit : digits) {
        if (r.Chance(15)) continue;  // no MENU line: the choice is "Choice N"
        config.push_back("MENU " + r.Pick(frames) + digit + r.Pick(separators) + "Setup " + maker->Tag() +
                         (r.Chance(20) ? "  " : ""));
    }
    if (r.Chance(30)) config.push_back("MENU");
    if (menuColor) config.push_back("MENUCOLOR=7,0");
    if (r.Chance(40))
        config.push_back("MENUDEFAULT=" + std::string(1, r.Pick(std::vector<char>(digits.begin(), digits.end()))) +
                         (r.Chance(70) ? "," + std::to_string(r.Below(91)) : ""));
    // Every digit in some prefix; lines of several digits; lines for all.
    std::vector<std::string> lines;
    for (char digit : digits) lines.push_back(Prefixed(&r, std::string(1, digit), ConfigLine(maker)));
    for (std::size_t n = r.Below(8); n > 0; --n) {
        std::string some;
        for (char digit : digits)
            if (r.Chance(50)) some += digit;
        switch (r.Below(6)) {
        case 0: lines.push_back(ConfigLine(maker)); break;
        case 1: lines.push_back(digits.substr(0, 1) + " ?DEVICE=C:\\DRV\\SKIP" + maker->Tag() + ".SYS"); break;
        case 2: lines.push_back(digits.substr(0, 1) + "2DEVICE=C:\\DRV\\ALL" + maker->Tag() + ".SYS"); break;
        case 3: lines.push_back(Prefixed(&r, some.empty() ? digits : some, "DEVICE?=C:\\DRV\\ASK.SYS")); break;
        default: lines.push_back(some.empty() ? ConfigLine(maker) : Prefixed(&r, some, ConfigLine(maker))); break;
        }
    }
    r.Shuffle(&lines);
    config.insert(config.begin() + static_cast<long>(r.Below(config.size() + 1)), lines.begin(), lines.end());
    std::vector<std::string> values;
    for (char digit : digits) values.push_back(std::string(1, digit));
    return values;
}

// ---------------------------------------------------------------------------
// AUTOEXEC.BAT

// A labelled part of the batch file. rank orders the parts as a run may
// meet them: a jump goes only to a part of a higher rank, and a part falls
// through only into a next part of a higher rank, so every run ends.
struct Part {
    std::string label;    // as jumps write it; empty: the lines before the first label
    std::string written;  // the label line
    int rank = 0;
    Lines lines;
};

// A command that leaves a trace: an ECHO, or a program, a setting, a
// comment.
std::string Command(Maker *maker) {
    Random &r = maker->random;
    const std::string tag = maker->Tag();
    if (maker->options.traced) return "ECHO c" + tag + ">>C:\\TRACE.TXT";
    switch (r.Below(8)) {
    case 0: return "C:\\DOS\\TOOL" + tag + ".EXE /X";
    case 1: return "REM step " + tag;
    case 2: return "SET V" + tag + "=" + tag;
    case 3: return "PATH C:\\DOS;C:\\T" + tag;
    case 4: return "LH C:\\DRV\\M" + tag + ".COM";
    case 5: {
        const std::string program = "PROG" + std::to_string(1 + r.Below(3));
        return program + " " + tag;
    }
    default: return "ECHO c" + tag;
    }
}

std::string File(Maker *maker) { return "C:\\F" + std::to_string(1 + maker->random.Below(3)) + ".FLG"; }

// A condition a run decides at boot: a file that exists, an ERRORLEVEL.
std::string RuntimeCondition(Maker *maker) {
    Random &r = maker->random;
    if (maker->options.traced || r.Chance(50))
        return std::string(r.Chance(30) ? "IF NOT EXIST " : "IF EXIST ") + File(maker);
    return std::string(r.Chance(30) ? "IF NOT ERRORLEVEL " : "IF ERRORLEVEL ") + std::to_string(1 + r.Below(2));
}

// IF comparing CONFIG with the value, in one of the forms the shells take.
std::string ConfigTest(Maker *maker, const std::string &value, bool menu) {
    Random &r = maker->random;
    const std::string no = r.Chance(25) ? "NOT " : "";
    // DOSBox's shell: no blanks around ==, CONFIG in quotes.
    switch (maker->options.traced ? (r.Chance(50) ? 0 : 2) : r.Below(menu ? 7 : 4)) {
    case 0: return "IF " + no + "\"%CONFIG%\"==\"" + value + "\"";
    case 1: return "if " + Lower(no) + "\"%config%\" == \"" + value + "\"";
    case 2: return "@IF " + no + "\"" + value + "\"==\"%CONFIG%\"";
    case 3: return "IF " + no + "\"%CONFIG%\"==\"" + value + "\"";
    case 4: return "IF " + no + "%CONFIG%==" + value;  // CONFIG must be set: an empty side is an error
    case 5: return "IF " + no + "%CONFIG% == " + value;
    default: return "  IF " + no + "\"%Config%\"==\"" + value + "\"";
    }
}

// A value to compare CONFIG with: a choice's, now and then another case
// of it (which no IF matches: it compares bytes) or none's.
std::string SomeValue(Maker *maker, const std::vector<std::string> &values) {
    Random &r = maker->random;
    if (values.empty() || r.Chance(10)) return "OTHER";
    std::string value = r.Pick(values);
    if (!maker->options.traced && r.Chance(10) && Lower(value) != value) return Lower(value);
    return value;
}

std::string Goto(Maker *maker, const std::string &label) {
    Random *r = &maker->random;
    if (maker->options.traced) return "GOTO " + label;
    switch (r->Below(4)) {
    case 0: return "goto " + label;
    case 1: return "GOTO :" + label;
    default: return "GOTO " + label;
    }
}

// The labels of the parts of higher rank than the part.
std::vector<std::string> Later(const std::vector<Part> &parts, int rank) {
    std::vector<std::string> labels;
    for (const Part &part : parts)
        if (part.rank > rank && !part.label.empty()) labels.push_back(part.label);
    return labels;
}

// The body of a part: commands, commands under conditions of CONFIG or of
// the runtime, jumps forwards, a loop that waits on an ERRORLEVEL.
void FillPart(Maker *maker, std::vector<Part> *parts, std::size_t at, const std::vector<std::string> &values,
              bool menu) {
    Random &r = maker->random;
    Lines lines;
    const std::vector<std::string> later = Later(*parts, (*parts)[at].rank);
    for (std::size_t n = 1 + r.Below(4); n > 0; --n) {
        switch (r.Below(10)) {
        case 0: lines.push_back(ConfigTest(maker, SomeValue(maker, values), menu) + " " + Command(maker)); break;
        case 1: lines.push_back(RuntimeCondition(maker) + " " + Command(maker)); break;
        case 2:
            if (!later.empty()) lines.push_back(RuntimeCondition(maker) + " " + Goto(maker, r.Pick(later)));
            break;
        case 3:
            if (!later.empty())
                lines.push_back(ConfigTest(maker, SomeValue(maker, values), menu) + " " + Goto(maker, r.Pick(later)));
            break;
        case 4:
            if (r.Chance(30))  // a runtime test around a test of CONFIG
                lines.push_back(RuntimeCondition(maker) + " " + ConfigTest(maker, SomeValue(maker, values), menu) +
                                " " + Command(maker));
            break;
        case 5:
            if (!maker->options.traced) {  // backwards while the program leaves 1 or more
                const std::string label = "LOOP" + maker->Tag(), program = "PROG" + std::to_string(1 + r.Below(3));
                lines.insert(lines.end(), {":" + label, program, "IF ERRORLEVEL 1 GOTO " + label});
            }
            break;
        case 6:
            if (r.Chance(30)) lines.push_back("");  // does nothing
            break;
        default: lines.push_back(Command(maker)); break;
        }
    }
    (*parts)[at].lines = lines;
}

// How a part ends: a jump on, or a fall into the next part when that one
// comes later in every run.
void EndPart(Maker *maker, std::vector<Part> *parts, std::size_t at, const std::vector<std::string> &values,
             bool menu) {
    Random &r = maker->random;
    Part &part = (*parts)[at];
    const bool canFall = at + 1 < parts->size() && (*parts)[at + 1].rank > part.rank;
    const std::vector<std::string> later = Later(*parts, part.rank);
    if (canFall && r.Chance(35)) {
        if (r.Chance(30) && !later.empty())
            part.lines.push_back(ConfigTest(maker, SomeValue(maker, values), menu) + " " + Goto(maker, r.Pick(later)));
        return;
    }
    if (later.empty()) return;  // the last part
    part.lines.push_back(r.Chance(70) ? Goto(maker, "END") : Goto(maker, r.Pick(later)));
}

// The label line of a label: now and then in another case, with blanks
// before it, a comment after it, or (COMMAND.COM) blanks after the ':'.
std::string LabelLine(Maker *maker, const std::string &label, bool freecom) {
    Random &r = maker->random;
    std::string name = r.Chance(25) ? MixedCase(&r, label) : label;
    std::string line = ":" + name;
    if (!maker->options.traced && r.Chance(10)) line = "  " + line;
    if (!maker->options.traced && r.Chance(10)) line += " part " + maker->Tag();
    if (!maker->options.traced && !freecom && r.Chance(10)) line = ": " + name;
    return line;
}

void MakeAutoexec(Maker *maker, const std::vector<std::string> &values, bool freecom) {
    Random &r = maker->random;
    const bool menu = !values.empty();
    std::vector<Part> parts;
    Lines head;
    if (r.Chance(60)) head.push_back(r.Chance(50) ? "@ECHO OFF" : "@echo off");
    for (std::size_t n = r.Below(3); n > 0; --n) head.push_back(Command(maker));

    // The parts of the choices, by GOTO %CONFIG% or by a chain of IFs.
    enum {
        GotoConfig,
        IfChain,
        NoJump
    } dispatch = !menu ? (r.Chance(50) ? IfChain : NoJump) : static_cast<decltype(dispatch)>(r.Below(3));
    std::vector<std::string> chainLabels;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (dispatch == GotoConfig) {
            if (std::any_of(parts.begin(), parts.end(),
                            [&](const Part &part) { return Lower(part.label) == Lower(values[i]); }))
                continue;
            if (r.Chance(8)) continue;  // no label: GOTO %CONFIG% ends the batch file
            std::string label = values[i];
            // COMMAND.COM reads 8 characters: the label may go on otherwise.
            if (!freecom && label.size() > 8 && r.Chance(50)) label = label.substr(0, 8) + "X";
            parts.push_back({label, "", 0, {}});
        } else if (dispatch == IfChain && r.Chance(85)) {
            const std::string label = (freecom && r.Chance(30) ? "CHOICELONG" : "P") + maker->Tag();
            chainLabels.push_back(label);
            parts.push_back({label, "", 0, {}});
            head.push_back(ConfigTest(maker, values[i], menu) + " " + Goto(maker, label));
        }
    }
    if (dispatch == GotoConfig)
        head.push_back(r.Chance(70) || maker->options.traced ? "GOTO %CONFIG%"
                       : r.Chance(50)                        ? "goto %config%"
                                                             : "@GOTO :%CONFIG%");
    if (dispatch == IfChain && !menu) head.push_back(ConfigTest(maker, "X", false) + " " + Goto(maker, "END"));
    // Parts no choice jumps to.
    for (std::size_t n = r.Below(3); n > 0; --n) parts.push_back({"U" + maker->Tag(), "", 0, {}});
    r.Shuffle(&parts);
    for (Part &part : parts) part.rank = static_cast<int>(r.Below(100));
    parts.push_back({"END", "", 1000, {}});
    for (std::size_t at = 0; at + 1 < parts.size(); ++at) {
        FillPart(maker, &parts, at, values, menu);
        EndPart(maker, &parts, at, values, menu);
    }
    // After the dispatch: on to the end, or into the first part when it
    // comes later in every run (it does: the head has the lowest rank).
    if (dispatch != NoJump || r.Chance(50)) head.push_back(r.Chance(60) ? Goto(maker, "END") : Command(maker));
    for (std::size_t n = r.Below(3); n > 0; --n) parts.back().lines.push_back(Command(maker));

    Lines &autoexec = maker->pair.autoexec;
    autoexec = head;
    for (const Part &part : parts) {
        autoexec.push_back(LabelLine(maker, part.label, freecom));
        autoexec.insert(autoexec.end(), part.lines.begin(), part.lines.end());
    }
}

}  // namespace

MenuPair MakeMenuPair(unsigned seed, Dialect dialect, const Options &options) {
    Maker maker{{std::mt19937(seed)}, options, 0, {}};
    const bool freecom = dialect == Dialect::Freedos;
    const std::vector<std::string> values = freecom ? MakeFreedos(&maker) : MakeMsdos6(&maker);
    MakeAutoexec(&maker, values, freecom);
    for (int i = 1; i <= 3; ++i) maker.pair.files.push_back("C:\\F" + std::to_string(i) + ".FLG");
    if (!options.traced)
        for (int i = 1; i <= 3; ++i) maker.pair.programs.push_back("PROG" + std::to_string(i));
    return maker.pair;
}

dosboot::Runtime MakeRuntime(const MenuPair &pair, unsigned seed) {
    Random random{std::mt19937(seed)};
    dosboot::Runtime runtime;
    for (const std::string &file : pair.files)
        if (random.Chance(50)) runtime.existing.push_back(file);
    for (const std::string &program : pair.programs) {
        std::vector<int> &levels = runtime.levels[program];
        for (std::size_t n = random.Below(4); n > 0; --n) levels.push_back(static_cast<int>(random.Below(3)));
    }
    return runtime;
}

std::string DosBytes(const dosboot::Lines &lines) {
    std::string bytes;
    for (const std::string &line : lines) bytes += line + "\r\n";
    return bytes;
}

}  // namespace menugen
