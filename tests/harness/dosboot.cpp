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

// The label a GOTO operand names, as labels are compared.
std::string TargetOf(const std::string &operand) {
    std::string target = SplitWord(operand).first;
    if (!target.empty() && target[0] == ':') target.erase(0, 1);
    return Upper(target.substr(0, 8));
}

// An IF line of the form IF a==b command: the two strings and the command.
bool ReadIf(const std::string &operands, std::string *left, std::string *right, std::string *command) {
    std::size_t equals = operands.find("==");
    if (equals == std::string::npos) return false;
    *left = Trim(operands.substr(0, equals));
    if (left->empty() || std::any_of(left->begin(), left->end(), IsBlank)) return false;
    auto [word, rest] = SplitWord(operands.substr(equals + 2));
    if (word.empty() || operands[equals + 2] == ' ' || operands[equals + 2] == '\t') return false;
    *right = word;
    *command = rest;
    return true;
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
    return boot;
}

std::string LabelOf(const std::string &line) {
    if (!IsLabelLine(line)) return "";
    return Upper(SplitWord(TrimLeft(line).substr(1)).first.substr(0, 8));
}

BatchRun RunBatch(const Lines &lines, const std::map<std::string, std::string> &environment) {
    BatchRun run;
    std::map<std::string, std::string> variables;
    for (const auto &[name, value] : environment) variables[Upper(name)] = value;
    // A GOTO: the line after the first label that agrees, or the end.
    auto jump = [&](const std::string &operand, std::size_t *next) {
        std::string target = TargetOf(operand);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!target.empty() && LabelOf(lines[i]) == target) {
                *next = i + 1;
                return true;
            }
        run.ended = "Label not found";
        return false;
    };
    // Every line runs at most this often before the run counts as endless.
    std::size_t steps = 100 * (lines.size() + 1);
    for (std::size_t at = 0; at < lines.size();) {
        if (steps-- == 0) {
            run.error = "the batch file never ends";
            return run;
        }
        const std::string &line = lines[at];
        if (IsLabelLine(line)) {
            ++at;
            continue;
        }
        std::string expanded = Expand(line, variables);
        if (!expanded.empty() && TrimLeft(expanded)[0] == '@') expanded = TrimLeft(expanded).substr(1);
        auto [verb, operands] = SplitWord(expanded);
        if (SameIgnoringCase(verb, "GOTO")) {
            if (!jump(operands, &at)) return run;
            continue;
        }
        if (SameIgnoringCase(verb, "IF")) {
            std::string left, right, command;
            bool understood = ReadIf(operands, &left, &right, &command);
            if (understood && SameIgnoringCase(SplitWord(command).first, "GOTO")) {
                if (left != right) {
                    ++at;
                } else if (!jump(SplitWord(command).second, &at)) {
                    return run;
                }
                continue;
            }
            std::string upper = Upper(expanded);
            if (upper.find(" GOTO ") != std::string::npos || upper.ends_with(" GOTO")) {
                run.error = "an IF ... GOTO the model does not know: " + line;
                return run;
            }
        }
        run.commands.push_back(line);
        ++at;
    }
    return run;
}

}  // namespace dosboot
