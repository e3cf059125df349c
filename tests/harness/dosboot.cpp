#include "harness/dosboot.h"

#include <algorithm>
#include <cctype>

namespace dosboot {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimLeft(const std::string &text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    return text.substr(start);
}

std::string Trim(const std::string &text) {
    std::string left = TrimLeft(text);
    while (!left.empty() && IsBlank(left.back())) left.pop_back();
    return left;
}

std::string Upper(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool SameIgnoringCase(const std::string &a, const std::string &b) { return Upper(a) == Upper(b); }

bool StartsIgnoringCase(const std::string &text, const std::string &start) {
    return text.size() >= start.size() && SameIgnoringCase(text.substr(0, start.size()), start);
}

// The first word of the text (up to white space) and what follows it,
// white space before it dropped.
std::pair<std::string, std::string> SplitWord(const std::string &text) {
    std::string rest = TrimLeft(text);
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    return {rest.substr(0, end), TrimLeft(rest.substr(end))};
}

// A countdown: 1 or 2 digits, 0 to 90.
bool ReadSeconds(const std::string &text, int *seconds) {
    if (text.empty() || text.size() > 2) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *seconds = std::stoi(text);
    return *seconds <= 90;
}

// The value of a MENUDEFAULT line: a choice and, after a comma, seconds.
bool ReadDefault(const std::string &value, MenuDefault *read) {
    std::size_t comma = value.find(',');
    read->choice = Trim(value.substr(0, comma));
    read->seconds = -1;
    if (comma == std::string::npos) return !read->choice.empty();
    return !read->choice.empty() && ReadSeconds(Trim(value.substr(comma + 1)), &read->seconds);
}

// The name of a block header line [name], or nullopt when the line is none.
std::optional<std::string> BlockHeader(const std::string &line) {
    std::string text = Trim(line);
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
    // Where a second bracket ends the name ("[C][COMMON]") is not known.
    std::string name = text.substr(1, text.size() - 2);
    if (name.find_first_of("[]") != std::string::npos) return std::nullopt;
    return Trim(name);
}

bool IsBlockName(const std::string &name) {
    if (name.empty() || name.size() > 70) return false;
    if (std::any_of(name.begin(), name.end(), IsBlank)) return false;
    return !SameIgnoringCase(name, "MENU") && !SameIgnoringCase(name, "COMMON");
}

// The text with every %NAME% replaced by the variable's value (nothing
// when it is not set) and %% by %.
std::string Expand(const std::string &text, const std::map<std::string, std::string> &environment) {
    std::string expanded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            expanded += text[at];
            continue;
        }
        std::size_t end = text.find('%', at + 1);
        if (end == std::string::npos) {
            expanded += text.substr(at);
            break;
        }
        if (end == at + 1) {
            expanded += '%';
        } else {
            auto found = environment.find(Upper(text.substr(at + 1, end - at - 1)));
            if (found != environment.end()) expanded += found->second;
        }
        at = end;
    }
    return expanded;
}

bool IsLabelLine(const std::string &line) {
    std::string text = TrimLeft(line);
    return !text.empty() && text[0] == ':';
}

// The separators of a batch command line: blanks, ',', ';' and '='.
bool IsSeparator(char c) { return IsBlank(c) || c == ',' || c == ';' || c == '='; }

std::size_t SkipSeparators(const std::string &text, std::size_t at) {
    while (at < text.size() && IsSeparator(text[at])) ++at;
    return at;
}

std::size_t SkipBlanks(const std::string &text, std::size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

// The end of the operand that begins at the place: the next separator.
std::size_t OperandEnd(const std::string &text, std::size_t at) {
    while (at < text.size() && !IsSeparator(text[at])) ++at;
    return at;
}

// The end of the command word that begins at the place: a separator or a
// character that ends a DOS file name (ECHO. runs ECHO).
std::size_t WordEnd(const std::string &text, std::size_t at) {
    while (at < text.size() && !IsSeparator(text[at]) &&
           std::string(":.\"/\\+<>|[]").find(text[at]) == std::string::npos)
        ++at;
    return at;
}

// Where the command of the text begins: separators and '@' skipped.
std::size_t CommandStart(const std::string &text) {
    std::size_t at = 0;
    while (at < text.size() && (IsSeparator(text[at]) || text[at] == '@')) ++at;
    return at;
}

// The word at the place, upper-cased.
std::string WordAt(const std::string &text, std::size_t at) { return Upper(text.substr(at, WordEnd(text, at) - at)); }

// A label name after the ':' of a label line or a GOTO: blanks before it
// skipped, up to a separator, its first 8 characters upper-cased.
std::string ReadLabel(const std::string &text) {
    std::size_t at = SkipBlanks(text, 0);
    return Upper(text.substr(at, std::min<std::size_t>(OperandEnd(text, at) - at, 8)));
}

// FreeCOM's label after the ':' of a label line or a GOTO: up to a blank,
// whole, upper-cased. The name must follow the ':' at once.
std::string ReadWholeLabel(const std::string &text) {
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    return Upper(text.substr(0, end));
}

// The label a GOTO operand names, as labels are compared.
std::string TargetOf(const std::string &operand, Shell shell) {
    std::size_t at = SkipSeparators(operand, 0);
    if (at < operand.size() && operand[at] == ':') ++at;
    return shell == Shell::CommandCom ? ReadLabel(operand.substr(at)) : ReadWholeLabel(operand.substr(at));
}

// A string operand of IF that MS-DOS and FreeCOM read alike: not empty,
// and no quote left open (FreeCOM groups the words of a quote).
bool IsPlainOperand(const std::string &operand) {
    return !operand.empty() && std::count(operand.begin(), operand.end(), '"') % 2 == 0;
}

// The text with every %v (a FOR variable, once %% has become %) replaced.
std::string Substituted(std::string text, const std::string &variable, const std::string &value) {
    for (std::size_t at = text.find(variable); at != std::string::npos; at = text.find(variable, at + value.size()))
        text.replace(at, variable.size(), value);
    return text;
}

// What a command of a batch line did: ran a command that is no GOTO (or
// would have, had its IF held), passed a GOTO whose IF did not hold,
// jumped, or stopped the run.
enum class Did { Command, NoJump, Jumped, Stopped };

// A batch file running: its lines, its variables, the next line to run.
struct Batch {
    const Lines &lines;
    Shell shell;
    const Runtime &runtime;
    std::map<std::string, std::string> variables;
    std::size_t next = 0;
    int errorlevel = 0;
    std::map<std::string, std::size_t> runs;  // of each program the runtime knows
    BatchRun run;
};

// The model does not know the line: the run stops, saying why.
Did GiveUp(Batch *batch, const std::string &why) {
    if (batch->run.error.empty()) batch->run.error = why;
    return Did::Stopped;
}

// GOTO: on after the first label that agrees, or the end of the run.
Did Jump(Batch *batch, const std::string &operand) {
    std::string target = TargetOf(operand, batch->shell);
    // FreeCOM: what a label of separators or quotes means is not known.
    if (batch->shell == Shell::FreeCom && target.find_first_of(",;=\"") != std::string::npos)
        return GiveUp(batch, "a GOTO the model does not know: GOTO" + operand);
    for (std::size_t i = 0; i < batch->lines.size(); ++i)
        if (!target.empty() && LabelOf(batch->lines[i], batch->shell) == target) {
            batch->next = i + 1;
            return Did::Jumped;
        }
    batch->run.ended = "Label not found";
    return Did::Stopped;
}

// SET name=value sets the variable (no value: removes it); SET name, or
// SET alone, shows variables.
Did Set(Batch *batch, const std::string &operands) {
    std::size_t at = SkipBlanks(operands, 0), equals = operands.find('=', at);
    if (equals == std::string::npos) return Did::Command;
    std::string name = operands.substr(at, equals - at), value = operands.substr(equals + 1);
    if (name.empty() || name[0] == '/' || name.find_first_of(" \t\"") != std::string::npos)
        return GiveUp(batch, "a SET the model does not know: SET" + operands);
    if (value.empty())
        batch->variables.erase(Upper(name));
    else
        batch->variables[Upper(name)] = value;
    return Did::Command;
}

Did RunCommand(Batch *batch, const std::string &text, bool holds);

// The end of a FreeCOM IF operand that begins at the place: a blank or
// "==" outside quotes; npos when a quote stays open.
std::size_t QuotedOperandEnd(const std::string &text, std::size_t at) {
    bool quoted = false;
    for (; at < text.size(); ++at) {
        if (text[at] == '"') quoted = !quoted;
        if (!quoted && (IsBlank(text[at]) || text.compare(at, 2, "==") == 0)) break;
    }
    return quoted ? std::string::npos : at;
}

// The string comparison a==b of IF at the place: whether it holds, and
// where its command begins; false when the model does not know it.
bool Compare(const Batch &batch, const std::string &operands, std::size_t at, bool *holds, std::size_t *end) {
    const bool freecom = batch.shell == Shell::FreeCom;
    // COMMAND.COM: an operand ends at a separator; blanks may stand around ==.
    auto operandEnd = [&](std::size_t from) {
        return freecom ? QuotedOperandEnd(operands, from) : OperandEnd(operands, from);
    };
    std::size_t leftEnd = operandEnd(at);
    if (leftEnd == std::string::npos) return false;
    std::size_t equals = SkipBlanks(operands, leftEnd);
    if (operands.compare(equals, 2, "==") != 0) return false;
    std::size_t right = SkipBlanks(operands, equals + 2), rightEnd = operandEnd(right);
    if (rightEnd == std::string::npos) return false;
    const std::string left = operands.substr(at, leftEnd - at), other = operands.substr(right, rightEnd - right);
    if (freecom ? left.empty() || other.empty() : !IsPlainOperand(left) || !IsPlainOperand(other)) return false;
    *holds = left == other;
    *end = rightEnd;
    return true;
}

// Whether a file the runtime has exists, its name compared ignoring case.
bool Exists(const Runtime &runtime, const std::string &name) {
    return std::any_of(runtime.existing.begin(), runtime.existing.end(),
                       [&](const std::string &file) { return SameIgnoringCase(file, name); });
}

// IF [NOT] ERRORLEVEL n, EXIST file or a==b, and its command. ERRORLEVEL
// and EXIST are answered by the runtime.
Did If(Batch *batch, const std::string &operands, bool holds) {
    const std::string unknown = "an IF the model does not know: IF" + operands;
    std::size_t at = SkipSeparators(operands, 0);
    if (at < operands.size() && operands[at] == '/') return GiveUp(batch, unknown);
    bool negated = WordAt(operands, at) == "NOT";
    if (negated) at = SkipSeparators(operands, WordEnd(operands, at));
    bool condition = false;
    const std::string word = WordAt(operands, at);
    if (word == "ERRORLEVEL" || word == "EXIST") {
        std::size_t start = SkipSeparators(operands, WordEnd(operands, at));
        at = OperandEnd(operands, start);
        std::string operand = operands.substr(start, at - start);
        if (word == "ERRORLEVEL" &&
            (operand.empty() || operand.size() > 3 || operand.find_first_not_of("0123456789") != std::string::npos ||
             std::stoi(operand) > 255))
            return GiveUp(batch, unknown);
        if (word == "EXIST" && (operand.empty() || operand.find('"') != std::string::npos))
            return GiveUp(batch, unknown);
        condition = word == "ERRORLEVEL" ? batch->errorlevel >= std::stoi(operand) : Exists(batch->runtime, operand);
    } else if (!Compare(*batch, operands, at, &condition, &at)) {
        return GiveUp(batch, unknown);
    }
    return RunCommand(batch, operands.substr(at), holds && condition != negated);
}

// FOR %v IN (set) DO command, %% having become %: the command once for
// each element of the set. What the model does not know: a nested FOR, a
// set of files (* and ?), an empty set, a quote, a GOTO for more than one
// element.
Did For(Batch *batch, const std::string &operands, bool holds) {
    const std::string unknown = "a FOR the model does not know: FOR" + operands;
    std::size_t at = SkipBlanks(operands, 0);
    if (at + 1 >= operands.size() || operands[at] != '%') return GiveUp(batch, unknown);
    const std::string variable = operands.substr(at, 2);
    at = SkipBlanks(operands, at + 2);
    if (WordAt(operands, at) != "IN") return GiveUp(batch, unknown);
    std::size_t open = SkipBlanks(operands, at + 2), close = operands.find(')', open);
    if (open >= operands.size() || operands[open] != '(' || close == std::string::npos) return GiveUp(batch, unknown);
    std::size_t doAt = SkipBlanks(operands, close + 1);
    if (WordAt(operands, doAt) != "DO") return GiveUp(batch, unknown);
    const std::string set = operands.substr(open + 1, close - open - 1), command = operands.substr(doAt + 2);
    std::vector<std::string> elements;
    for (std::size_t start = SkipSeparators(set, 0); start < set.size(); start = SkipSeparators(set, start)) {
        std::size_t end = OperandEnd(set, start);
        elements.push_back(set.substr(start, end - start));
        start = end;
    }
    if (elements.empty() || set.find_first_of("*?\"") != std::string::npos ||
        WordAt(command, CommandStart(command)) == "FOR")
        return GiveUp(batch, unknown);
    Did did = Did::Command;
    for (const std::string &element : elements) {
        did = RunCommand(batch, Substituted(command, variable, element), holds);
        if (did == Did::Stopped) return did;
        if (did != Did::Command && elements.size() > 1) return GiveUp(batch, unknown);
    }
    return did;
}

// Runs the command of the text (its variables expanded), if holds.
Did RunCommand(Batch *batch, const std::string &text, bool holds) {
    std::size_t at = CommandStart(text);
    const std::string word = WordAt(text, at), operands = text.substr(WordEnd(text, at));
    if (word == "GOTO") return holds ? Jump(batch, operands) : Did::NoJump;
    if (word == "IF") return If(batch, operands, holds);
    if (word == "FOR") return For(batch, operands, holds);
    if (!holds) return Did::Command;
    if (at < text.size()) batch->run.executed.push_back(text.substr(at));  // a blank line does nothing
    if (word == "SET") return Set(batch, operands);
    // A program the runtime knows leaves its next ERRORLEVEL.
    auto levels = batch->runtime.levels.find(Upper(text.substr(at, OperandEnd(text, at) - at)));
    if (levels != batch->runtime.levels.end()) {
        std::size_t run = batch->runs[levels->first]++;
        batch->errorlevel = run < levels->second.size() ? levels->second[run] : 0;
    }
    return Did::Command;
}

// A SET CONFIG=value among the CONFIG.SYS lines that run replaces the
// choice's value: FreeDOS's kernel does so, and the model takes MS-DOS 6
// to do the same.
void TakeConfigSets(Boot *boot) {
    for (const std::string &line : boot->run) {
        auto [word, rest] = SplitWord(line);
        std::size_t equals = rest.find('=');
        if (SameIgnoringCase(word, "SET") && equals != std::string::npos &&
            SameIgnoringCase(Trim(rest.substr(0, equals)), "CONFIG"))
            boot->config = rest.substr(equals + 1);
    }
}

// Keeps the first reason the model gives.
void Fail(std::string *error, const std::string &why) {
    if (error->empty()) *error = why;
}

// The block of that name other than [COMMON], or null.
const Msdos6Config::Block *FindBlock(const Msdos6Config &config, const std::string &name) {
    for (const Msdos6Config::Block &block : config.blocks)
        if (!SameIgnoringCase(block.name, "COMMON") && SameIgnoringCase(block.name, name)) return &block;
    return nullptr;
}

// A CONFIG.SYS directive: its keyword (letters, upper-cased) and its value
// after blanks, an '=' and blanks again; blanks alone may stand for the '='.
struct Directive {
    std::string keyword, value;
    bool equals = false;  // written with an '='
};
Directive ReadDirective(const std::string &line) {
    std::size_t at = SkipBlanks(line, 0), end = at;
    while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]))) ++end;
    Directive directive{Upper(line.substr(at, end - at)), "", false};
    std::size_t value = SkipBlanks(line, end);
    if (value < line.size() && line[value] == '=') {
        directive.equals = true;
        value = SkipBlanks(line, value + 1);
    } else if (value == end && value < line.size()) {
        directive.keyword.clear();  // the word goes on: no directive the model reads
    }
    directive.value = line.substr(value);
    return directive;
}

bool IsComment(const std::string &line) {
    std::string text = Trim(line);
    return text.empty() || text[0] == ';' || SameIgnoringCase(text, "REM") || StartsIgnoringCase(text, "REM ");
}

// A MENUCOLOR value: one or two colours 0-15.
bool IsMenuColor(const std::string &value) {
    std::size_t comma = value.find(',');
    auto colour = [](const std::string &text) {
        int seconds = 0;
        return ReadSeconds(Trim(text), &seconds) && seconds <= 15;
    };
    return colour(value.substr(0, comma)) && (comma == std::string::npos || colour(value.substr(comma + 1)));
}

// Reads the lines of a menu block (open holds the menus being read, to
// find a submenu that contains itself): its shown items go to the
// choices, its shown submenus stand for their own items.
void ReadMenu(Msdos6Config *config, const Lines &lines, std::vector<std::string> *open,
              std::optional<MenuDefault> *menuDefault, std::string *error) {
    const std::string in = "[" + open->back() + "]: ";
    std::vector<std::string> shown;
    for (const std::string &line : lines) {
        if (IsComment(line)) continue;
        const Directive directive = ReadDirective(Trim(line));
        if (directive.keyword == "MENUITEM" || directive.keyword == "SUBMENU") {
            std::size_t comma = directive.value.find(',');
            const std::string block = Trim(directive.value.substr(0, comma));
            if (!IsBlockName(block)) Fail(error, in + directive.keyword + " names no block: " + line);
            const Msdos6Config::Block *found = FindBlock(*config, block);
            if (!found) continue;  // DOS does not show it
            shown.push_back(block);
            const std::string text = comma == std::string::npos ? block : directive.value.substr(comma + 1);
            if (directive.keyword == "MENUITEM") {
                config->items.push_back({block, text});
                continue;
            }
            if (std::any_of(open->begin(), open->end(),
                            [&](const std::string &name) { return SameIgnoringCase(name, block); })) {
                Fail(error, in + "a submenu within itself: " + line);
                continue;
            }
            for (Msdos6Config::Block &own : config->blocks)
                if (&own == found) own.menu = true;
            std::size_t before = config->items.size();
            std::optional<MenuDefault> ownDefault;
            open->push_back(found->name);
            ReadMenu(config, found->lines, open, &ownDefault, error);
            open->pop_back();
            if (config->items.size() == before) Fail(error, in + "a submenu that offers no choice: " + line);
        } else if (directive.keyword == "MENUDEFAULT" && directive.equals) {
            MenuDefault read;
            if (*menuDefault) Fail(error, in + "a second MENUDEFAULT");
            if (!ReadDefault(directive.value, &read)) Fail(error, in + "MENUDEFAULT takes block[,0-90]: " + line);
            *menuDefault = read;
        } else if (directive.keyword == "MENUCOLOR" && directive.equals && IsMenuColor(directive.value)) {
        } else if (directive.keyword == "NUMLOCK" && directive.equals &&
                   (SameIgnoringCase(Trim(directive.value), "ON") || SameIgnoringCase(Trim(directive.value), "OFF"))) {
        } else {
            Fail(error, in + "a line the model does not know in a menu block: " + line);
        }
    }
    if (shown.size() > 9) Fail(error, in + "more than 9 items shown");
    if (*menuDefault && std::none_of(shown.begin(), shown.end(), [&](const std::string &block) {
            return SameIgnoringCase(block, (*menuDefault)->choice);
        }))
        Fail(error, in + "MENUDEFAULT names no menu item: " + (*menuDefault)->choice);
}

// Appends the lines a block runs to the boot, each INCLUDE=block line
// replaced by that block's lines; open holds the blocks being run.
void RunBlockLines(const Msdos6Config &config, const Lines &lines, std::vector<std::string> open, Boot *boot) {
    for (const std::string &line : lines) {
        const Directive directive = ReadDirective(line);
        if (directive.keyword != "INCLUDE") {
            boot->run.push_back(line);
            continue;
        }
        const std::string name = Trim(directive.value);
        const Msdos6Config::Block *block = FindBlock(config, name);
        if (!IsBlockName(name) || !block || block->menu) {
            Fail(&boot->error, "INCLUDE names no block to run: " + line);
        } else if (std::any_of(open.begin(), open.end(),
                               [&](const std::string &o) { return SameIgnoringCase(o, name); })) {
            Fail(&boot->error, "a block included within itself: " + line);
        } else {
            open.push_back(block->name);
            RunBlockLines(config, block->lines, open, boot);
            open.pop_back();
        }
    }
}

// Whether the kernel offers the digit: a prefix names it, or it is 0 and
// no MENUCOLOR line is there.
bool Offers(const FreedosConfig &config, char digit) {
    if (digit < '0' || digit > '9') return false;
    return config.offered.find(digit) != std::string::npos || (digit == '0' && !config.menuColor);
}

}  // namespace

DosText ReadDosText(const std::string &bytes) {
    DosText text;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            text.error = "the last line has no CR LF";
            return text;
        }
        if (bytes.compare(end, 2, "\r\n") != 0) {
            text.error = "line " + std::to_string(text.lines.size() + 1) + " ends in a lone CR or LF";
            return text;
        }
        text.lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return text;
}

Msdos6Config ReadMsdos6Config(const Lines &lines) {
    Msdos6Config config;
    std::string error;
    Lines menuLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const std::string at = "line " + std::to_string(i + 1) + ": ";
        if (std::optional<std::string> name = BlockHeader(line)) {
            if (SameIgnoringCase(*name, "MENU")) {
                if (config.hasMenu) Fail(&error, at + "a second [MENU] block");
                config.hasMenu = true;
            } else if (!SameIgnoringCase(*name, "COMMON") && !IsBlockName(*name)) {
                Fail(&error, at + "no block name: " + line);
            } else if (!SameIgnoringCase(*name, "COMMON") && FindBlock(config, *name)) {
                Fail(&error, "two blocks [" + *name + "]");
            }
            config.blocks.push_back({*name, {}});
            continue;
        }
        if (Trim(line).starts_with("[")) Fail(&error, at + "a block header the model does not know: " + line);
        if (config.blocks.empty())
            config.preamble.push_back(line);
        else
            config.blocks.back().lines.push_back(line);
    }
    // [MENU] is read as a menu and left out of the blocks.
    auto menu = std::find_if(config.blocks.begin(), config.blocks.end(),
                             [](const Msdos6Config::Block &block) { return SameIgnoringCase(block.name, "MENU"); });
    if (menu != config.blocks.end()) {
        menuLines = menu->lines;
        config.blocks.erase(menu);
    }
    if (!config.hasMenu) {
        if (!config.blocks.empty()) Fail(&error, "blocks without a [MENU] block");
        config.error = error;
        return config;
    }
    std::vector<std::string> open = {"MENU"};
    ReadMenu(&config, menuLines, &open, &config.menuDefault, &error);
    if (config.items.empty()) Fail(&error, "no menu item to choose");
    for (const Msdos6Item &item : config.items)
        if (FindBlock(config, item.block)->menu) Fail(&error, "block [" + item.block + "] is a menu and an item");
    config.error = error;
    return config;
}

Boot BootMsdos6(const Msdos6Config &config, std::size_t item) {
    Boot boot;
    if (!config.error.empty()) {
        boot.error = config.error;
        return boot;
    }
    if (config.hasMenu ? item >= config.items.size() : item != 0) {
        boot.error = "no item " + std::to_string(item + 1);
        return boot;
    }
    // Without a menu the lines before the first block are all there is.
    const std::string chosen = config.hasMenu ? config.items[item].block : "";
    RunBlockLines(config, config.preamble, {}, &boot);
    for (const Msdos6Config::Block &block : config.blocks)
        if (SameIgnoringCase(block.name, "COMMON") || SameIgnoringCase(block.name, chosen))
            RunBlockLines(config, block.lines, {block.name}, &boot);
    boot.config = chosen;
    TakeConfigSets(&boot);
    if (!boot.error.empty()) boot.run.clear();
    return boot;
}

FreedosConfig ReadFreedosConfig(const Lines &lines) {
    FreedosConfig config;
    auto fail = [&config](const std::string &why) { Fail(&config.error, why); };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const std::string at = "line " + std::to_string(i + 1) + ": ";
        std::size_t start = SkipBlanks(line, 0), digits = start;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        std::size_t mark = SkipBlanks(line, digits);
        FreedosConfig::Line read{"", line};
        if (digits > start && mark < line.size() && line[mark] == '?') {
            if (mark > digits) continue;  // 1 ?DEVICE=: the kernel skips it for every choice
            read = {line.substr(start, digits - start), line.substr(mark + 1)};
        }
        // Every prefix offers its digits, a menu directive's too.
        for (char digit : read.digits)
            if (config.offered.find(digit) == std::string::npos) config.offered += digit;
        // The directive's word, after blanks and a '!'.
        std::size_t word = SkipBlanks(read.text, 0);
        if (word < read.text.size() && read.text[word] == '!') word = SkipBlanks(read.text, word + 1);
        std::size_t wordEnd = word;
        while (wordEnd < read.text.size() && std::isalpha(static_cast<unsigned char>(read.text[wordEnd]))) ++wordEnd;
        const std::string directive = Upper(read.text.substr(word, wordEnd - word));
        const std::string value = read.text.substr(wordEnd);
        if (directive == "MENU" && (value.empty() || value[0] == ' ')) {
            config.menu.push_back(value.empty() ? "" : value.substr(1));
        } else if (directive == "MENUDEFAULT" && !value.empty() && value[0] == '=') {
            MenuDefault menuDefault;
            if (config.menuDefault) fail(at + "a second MENUDEFAULT");
            if (!ReadDefault(value.substr(1), &menuDefault) || menuDefault.choice.size() != 1 ||
                menuDefault.choice[0] < '0' || menuDefault.choice[0] > '9')
                fail(at + "MENUDEFAULT takes digit[,0-90]: " + line);
            config.menuDefault = menuDefault;
        } else if (directive == "MENUCOLOR" && !value.empty() && value[0] == '=') {
            config.menuColor = true;
        } else if (directive.starts_with("MENU")) {
            fail(at + "a MENU directive the model does not know: " + line);
        } else {
            // SWITCHES acts for every choice whatever its prefix.
            if (directive == "SWITCHES" && !read.digits.empty()) fail(at + "SWITCHES under a prefix: " + line);
            config.lines.push_back(read);
        }
    }
    std::sort(config.offered.begin(), config.offered.end());
    if (config.menuDefault && !Offers(config, config.menuDefault->choice[0]))
        fail("MENUDEFAULT names a choice that is not offered: " + config.menuDefault->choice);
    return config;
}

Boot BootFreedos(const FreedosConfig &config, char digit) {
    Boot boot;
    if (!config.error.empty()) {
        boot.error = config.error;
        return boot;
    }
    if (config.offered.empty() ? digit != '\0' : !Offers(config, digit)) {
        boot.error = digit == '\0' ? std::string("a menu: a digit must be chosen")
                                   : std::string("choice ") + digit + " is not offered";
        return boot;
    }
    for (const FreedosConfig::Line &line : config.lines)
        if (line.digits.empty() || line.digits.find(digit) != std::string::npos) boot.run.push_back(line.text);
    if (digit != '\0') boot.config = std::string(1, digit);
    TakeConfigSets(&boot);
    return boot;
}

std::string LabelOf(const std::string &line, Shell shell) {
    if (!IsLabelLine(line)) return "";
    const std::string name = TrimLeft(line).substr(1);
    return shell == Shell::CommandCom ? ReadLabel(name) : ReadWholeLabel(name);
}

BatchRun RunBatch(const Lines &lines, const std::map<std::string, std::string> &environment, Shell shell,
                  const Runtime &runtime) {
    Batch batch{lines, shell, runtime, {}, 0, 0, {}, {}};
    for (const auto &[name, value] : environment) batch.variables[Upper(name)] = value;
    // COMMAND.COM ends a line at a CR; what the shells make of VT and FF is not known.
    if (std::any_of(lines.begin(), lines.end(),
                    [](const std::string &line) { return line.find_first_of("\r\v\f") != std::string::npos; })) {
        batch.run.error = "a CR, VT or FF in a line";
        return batch.run;
    }
    // Every line runs at most this often before the run counts as endless.
    std::size_t steps = 100 * (lines.size() + 1);
    while (batch.next < lines.size()) {
        if (steps-- == 0) {
            batch.run.error = "the batch file never ends";
            break;
        }
        const std::string &line = lines[batch.next++];
        if (IsLabelLine(line)) continue;
        Did did = RunCommand(&batch, Expand(line, batch.variables), true);
        if (did == Did::Stopped) break;
        if (did == Did::Command) batch.run.commands.push_back(line);
    }
    return batch.run;
}

}  // namespace dosboot
