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
    return Trim(text.substr(1, text.size() - 2));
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

// The label a GOTO operand names, as labels are compared.
std::string TargetOf(const std::string &operand) {
    std::size_t at = SkipSeparators(operand, 0);
    if (at < operand.size() && operand[at] == ':') ++at;
    return ReadLabel(operand.substr(at));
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
    std::map<std::string, std::string> variables;
    std::size_t next = 0;
    BatchRun run;
};

// The model does not know the line: the run stops, saying why.
Did GiveUp(Batch *batch, const std::string &why) {
    if (batch->run.error.empty()) batch->run.error = why;
    return Did::Stopped;
}

// GOTO: on after the first label that agrees, or the end of the run.
Did Jump(Batch *batch, const std::string &operand) {
    std::string target = TargetOf(operand);
    for (std::size_t i = 0; i < batch->lines.size(); ++i)
        if (!target.empty() && LabelOf(batch->lines[i]) == target) {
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

// IF [NOT] ERRORLEVEL n, EXIST file or a==b, and its command. The model
// runs no program and has no file: ERRORLEVEL is 0, and EXIST never holds.
Did If(Batch *batch, const std::string &operands, bool holds) {
    const std::string unknown = "an IF the model does not know: IF" + operands;
    std::size_t at = SkipSeparators(operands, 0);
    bool negated = WordAt(operands, at) == "NOT";
    if (negated) at = SkipSeparators(operands, WordEnd(operands, at));
    bool condition = false;
    const std::string word = WordAt(operands, at);
    if (word == "ERRORLEVEL" || word == "EXIST") {
        std::size_t start = SkipSeparators(operands, WordEnd(operands, at));
        at = OperandEnd(operands, start);
        std::string operand = operands.substr(start, at - start);
        if (word == "ERRORLEVEL" && (operand.empty() || operand.find_first_not_of("0123456789") != std::string::npos))
            return GiveUp(batch, unknown);
        if (word == "EXIST" && (operand.empty() || operand.find('"') != std::string::npos))
            return GiveUp(batch, unknown);
        condition = word == "ERRORLEVEL" && operand.find_first_not_of('0') == std::string::npos;
    } else {
        // MS-DOS: an operand ends at a separator; blanks may stand around ==.
        std::size_t leftEnd = OperandEnd(operands, at), equals = SkipBlanks(operands, leftEnd);
        if (operands.compare(equals, 2, "==") != 0) return GiveUp(batch, unknown);
        std::size_t right = SkipBlanks(operands, equals + 2), rightEnd = OperandEnd(operands, right);
        std::string left = operands.substr(at, leftEnd - at);
        if (!IsPlainOperand(left) || !IsPlainOperand(operands.substr(right, rightEnd - right)))
            return GiveUp(batch, unknown);
        condition = left == operands.substr(right, rightEnd - right);
        at = rightEnd;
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
    if (word == "SET" && holds) return Set(batch, operands);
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
    auto fail = [&config](const std::string &why) {
        if (config.error.empty()) config.error = why;
    };
    enum { BeforeBlocks, InMenu, InBlock } where = BeforeBlocks;
    bool menuSeen = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const std::string at = "line " + std::to_string(i + 1) + ": ";
        if (std::optional<std::string> name = BlockHeader(line)) {
            if (SameIgnoringCase(*name, "MENU")) {
                if (menuSeen) fail(at + "a second [MENU] block");
                menuSeen = true;
                where = InMenu;
            } else {
                if (!SameIgnoringCase(*name, "COMMON") && !IsBlockName(*name)) fail(at + "no block name: " + line);
                where = InBlock;
                config.blocks.push_back({*name, {}});
            }
            continue;
        }
        if (where == BeforeBlocks) {
            config.preamble.push_back(line);
            continue;
        }
        if (where == InBlock) {
            config.blocks.back().lines.push_back(line);
            continue;
        }
        // The [MENU] block: its directives, blank lines and comments.
        std::string text = Trim(line);
        if (text.empty() || text[0] == ';' || SameIgnoringCase(text, "REM") || StartsIgnoringCase(text, "REM "))
            continue;
        std::size_t equals = text.find('=');
        std::string keyword = Upper(Trim(text.substr(0, equals)));
        std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
        if (keyword == "MENUITEM" && equals != std::string::npos) {
            std::size_t comma = value.find(',');
            std::string block = Trim(value.substr(0, comma));
            if (!IsBlockName(block)) fail(at + "MENUITEM names no block: " + line);
            config.items.push_back({block, comma == std::string::npos ? block : value.substr(comma + 1)});
        } else if (keyword == "MENUDEFAULT" && equals != std::string::npos) {
            MenuDefault read;
            if (config.menuDefault) fail(at + "a second MENUDEFAULT");
            if (!ReadDefault(value, &read)) fail(at + "MENUDEFAULT takes block[,0-90]: " + line);
            config.menuDefault = read;
        } else {
            fail(at + "neither MENUITEM nor MENUDEFAULT in the [MENU] block: " + line);
        }
    }
    if (!menuSeen) fail("no [MENU] block");
    if (config.items.empty()) fail("no MENUITEM");
    if (config.items.size() > 9) fail("more than 9 MENUITEM lines");
    for (std::size_t i = 0; i < config.items.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (SameIgnoringCase(config.items[i].block, config.items[j].block))
                fail("two MENUITEM lines name block " + config.items[i].block);
    for (std::size_t i = 0; i < config.blocks.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (!SameIgnoringCase(config.blocks[i].name, "COMMON") &&
                SameIgnoringCase(config.blocks[i].name, config.blocks[j].name))
                fail("two blocks [" + config.blocks[i].name + "]");
    if (config.menuDefault && std::none_of(config.items.begin(), config.items.end(), [&](const Msdos6Item &item) {
            return SameIgnoringCase(item.block, config.menuDefault->choice);
        }))
        fail("MENUDEFAULT names no menu item: " + config.menuDefault->choice);
    return config;
}

Boot BootMsdos6(const Msdos6Config &config, std::size_t item) {
    Boot boot;
    if (!config.error.empty()) {
        boot.error = config.error;
        return boot;
    }
    if (item >= config.items.size()) {
        boot.error = "no item " + std::to_string(item + 1);
        return boot;
    }
    const std::string &chosen = config.items[item].block;
    if (std::none_of(config.blocks.begin(), config.blocks.end(),
                     [&](const Msdos6Config::Block &block) { return SameIgnoringCase(block.name, chosen); })) {
        boot.error = "item " + std::to_string(item + 1) + " names block [" + chosen + "], which is not there";
        return boot;
    }
    boot.run = config.preamble;
    for (const Msdos6Config::Block &block : config.blocks)
        if (SameIgnoringCase(block.name, "COMMON") || SameIgnoringCase(block.name, chosen))
            boot.run.insert(boot.run.end(), block.lines.begin(), block.lines.end());
    boot.config = chosen;
    TakeConfigSets(&boot);
    return boot;
}

FreedosConfig ReadFreedosConfig(const Lines &lines) {
    FreedosConfig config;
    auto fail = [&config](const std::string &why) {
        if (config.error.empty()) config.error = why;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const std::string at = "line " + std::to_string(i + 1) + ": ";
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits > 0 && digits < line.size() && line[digits] == '?') {
            std::string text = line.substr(digits + 1);
            if (StartsIgnoringCase(text, "MENU")) fail(at + "a MENU line under a prefix: " + line);
            config.lines.push_back({line.substr(0, digits), text});
            for (char digit : line.substr(0, digits))
                if (config.offered.find(digit) == std::string::npos) config.offered += digit;
            continue;
        }
        if (StartsIgnoringCase(line, "MENUDEFAULT=")) {
            MenuDefault read;
            if (config.menuDefault) fail(at + "a second MENUDEFAULT");
            if (!ReadDefault(line.substr(12), &read) || read.choice.size() != 1 || read.choice[0] < '0' ||
                read.choice[0] > '9')
                fail(at + "MENUDEFAULT takes digit[,0-90]: " + line);
            config.menuDefault = read;
        } else if (StartsIgnoringCase(line, "MENU") && (line.size() == 4 || line[4] == ' ')) {
            config.menu.push_back(line.size() == 4 ? "" : line.substr(5));
        } else if (StartsIgnoringCase(line, "MENU")) {
            fail(at + "a MENU directive the model does not know: " + line);
        } else {
            config.lines.push_back({"", line});
        }
    }
    std::sort(config.offered.begin(), config.offered.end());
    if (config.menuDefault && config.offered.find(config.menuDefault->choice) == std::string::npos)
        fail("MENUDEFAULT names a choice that is not offered: " + config.menuDefault->choice);
    return config;
}

Boot BootFreedos(const FreedosConfig &config, char digit) {
    Boot boot;
    if (!config.error.empty()) {
        boot.error = config.error;
        return boot;
    }
    if (config.offered.find(digit) == std::string::npos) {
        boot.error = std::string("choice ") + digit + " is not offered";
        return boot;
    }
    for (const FreedosConfig::Line &line : config.lines)
        if (line.digits.empty() || line.digits.find(digit) != std::string::npos) boot.run.push_back(line.text);
    boot.config = std::string(1, digit);
    TakeConfigSets(&boot);
    return boot;
}

std::string LabelOf(const std::string &line) {
    if (!IsLabelLine(line)) return "";
    return ReadLabel(TrimLeft(line).substr(1));
}

BatchRun RunBatch(const Lines &lines, const std::map<std::string, std::string> &environment) {
    Batch batch{lines, {}, 0, {}};
    for (const auto &[name, value] : environment) batch.variables[Upper(name)] = value;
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
