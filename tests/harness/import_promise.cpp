/*
 * Works out what each choice of a CONFIG.SYS or FDCONFIG.SYS boots according to the dosboot
 * models, and checks whether two batch files do the same for it. ChoicesOf picks the reader for
 * the dialect, which boots each choice in the model and then sets equal names apart; MadeFor
 * matches a list of names with those choices. CompareRuns runs both batch files in the same
 * worlds, which RuntimesFor draws from a seed. ExportedChoices and ReadShown take apart an
 * exported menu and a printed listing. Where a model gives up, the reason is passed on in unknown
 * or error, and has to be looked at before the rest of the result.
 */
#include "harness/import_promise.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <set>

namespace promise {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An empty line counts as blank too, since all_of holds for no characters.
bool IsBlankLine(const std::string &line) { return std::all_of(line.begin(), line.end(), IsBlank); }

std::string Trim(const std::string &text) {
    std::size_t start = 0, end = text.size();
    while (start < end && IsBlank(text[start])) ++start;
    while (end > start && IsBlank(text[end - 1])) --end;
    return text.substr(start, end - start);
}

std::string Upper(std::string text) {
    // toupper is defined only for unsigned char values and EOF, so a character above 127 needs the
    // cast.
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

Lines WithoutBlankLines(const Lines &lines) {
    Lines kept;
    for (const std::string &line : lines)
        if (!IsBlankLine(line)) kept.push_back(line);
    return kept;
}

// Gives a name that an earlier choice has, case ignored, " (block)" until
// none has it, as the import does.
void NameApart(std::vector<Choice> *choices, const std::vector<std::string> &blocks) {
    // The names are kept upper-cased. "Games" of block A and "games" of block B become "Games" and
    // "games (B)"; if that is taken as well, "games (B) (B)". Each round makes the name longer, so
    // the loop ends. blocks needs an entry for each choice, at the same index.
    std::set<std::string> taken;
    for (std::size_t i = 0; i < choices->size(); ++i) {
        Choice &choice = (*choices)[i];
        while (taken.contains(Upper(choice.name))) choice.name += " (" + blocks[i] + ")";
        taken.insert(Upper(choice.name));
    }
}

// Boots each menu item in the model and keeps its name, CONFIG value and lines without the blank
// ones. When unknown is set, choices may still hold the items booted before the error.
Choices Msdos6Choices(const Lines &lines) {
    Choices result;
    const dosboot::Msdos6Config config = dosboot::ReadMsdos6Config(lines);
    if (!config.error.empty()) {
        result.unknown = config.error;
        return result;
    }
    if (!config.hasMenu) {
        dosboot::Boot boot = dosboot::BootMsdos6(config, 0);
        result.unknown = boot.error;
        result.choices.push_back({"MS-DOS", boot.config, WithoutBlankLines(boot.run)});
        return result;
    }
    std::vector<std::string> blocks;
    for (std::size_t i = 0; i < config.items.size(); ++i) {
        const dosboot::Boot boot = dosboot::BootMsdos6(config, i);
        if (!boot.error.empty()) {
            result.unknown = boot.error;
            return result;
        }
        // A text of blanks alone is no name, so the block's name stands in for it.
        std::string name = Trim(config.items[i].text);
        result.choices.push_back(
            {name.empty() ? config.items[i].block : name, boot.config, WithoutBlankLines(boot.run)});
        blocks.push_back(config.items[i].block);
    }
    // Only now are all the names known in menu order; the first holder of a name keeps it as it
    // is.
    NameApart(&result.choices, blocks);
    return result;
}

// The separators between a MENU line's digit and its text.
bool IsMenuSeparator(char c) { return IsBlank(c) || std::string("-).:]=").find(c) != std::string::npos; }

// A shade, box-drawing or block character of code page 437 (176 to 223),
// which the import passes over as it does blanks.
bool IsBoxDrawing(char c) {
    // char may be signed, and these bytes would then be negative and fail the comparison.
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0xB0 && u <= 0xDF;
}

// The name a MENU line gives the digit, when it begins with that digit.
bool MenuName(const std::string &text, char digit, std::string *name) {
    // "  1 - Games" with digit 1 gives "Games": the blanks are passed over, the digit agrees, and
    // " - " is all separators. A line of the digit alone gives an empty name and still returns
    // true. On false, name is left as it was.
    std::size_t at = 0;
    while (at < text.size() && (IsBlank(text[at]) || IsBoxDrawing(text[at]))) ++at;
    if (at >= text.size() || text[at] != digit) return false;
    ++at;
    while (at < text.size() && IsMenuSeparator(text[at])) ++at;
    *name = Trim(text.substr(at));
    return true;
}

// Boots each digit in the model, in ascending order, and names it from the first MENU line that
// begins with it, or else "Choice n". A file that offers no digit becomes the one choice
// "FreeDOS", unless it has menu lines.
Choices FreedosChoices(const Lines &lines) {
    Choices result;
    const dosboot::FreedosConfig config = dosboot::ReadFreedosConfig(lines);
    if (!config.error.empty()) {
        result.unknown = config.error;
        return result;
    }
    if (config.offered.empty()) {
        // Whether the kernel shows MENU lines when no prefix makes a menu is not known.
        if (!config.menu.empty() || config.menuDefault || config.menuColor) {
            result.unknown = "MENU lines without a prefix";
            return result;
        }
        const dosboot::Boot boot = dosboot::BootFreedos(config, '\0');
        result.choices.push_back({"FreeDOS", boot.config, WithoutBlankLines(boot.run)});
        result.unknown = boot.error;
        return result;
    }
    std::string digits = config.offered, name;
    // 0 is the import's choice when a MENU line names it, too.
    const bool zeroNamed = std::any_of(config.menu.begin(), config.menu.end(),
                                       [&](const std::string &text) { return MenuName(text, '0', &name); });
    // 0 goes to the front, which keeps the digits ascending and choice 0 at index 0, as the code
    // below expects.
    if (digits.find('0') == std::string::npos && zeroNamed) digits.insert(digits.begin(), '0');
    std::vector<std::string> blocks;
    for (char digit : digits) {
        const dosboot::Boot boot = dosboot::BootFreedos(config, digit);
        if (!boot.error.empty()) {
            result.unknown = boot.error;
            return result;
        }
        // Stays the name when no MENU line begins with the digit.
        std::string shown = "Choice " + std::string(1, digit);
        for (const std::string &text : config.menu)
            if (MenuName(text, digit, &name)) {
                // A MENU line of the digit alone names it "Choice n" still.
                if (!name.empty()) shown = name;
                break;
            }
        result.choices.push_back({shown, boot.config, WithoutBlankLines(boot.run)});
        blocks.push_back(std::string(1, digit));
    }
    // A choice 0 that no MENU line names may be left out if another choice serves for it: the
    // default, or the first other digit where there is no MENUDEFAULT. Both must boot with the
    // same CONFIG value. With digits "012" and no default the server is "1", at index 1.
    if (digits.size() > 1 && digits[0] == '0' && !zeroNamed) {
        const std::string server = config.menuDefault ? config.menuDefault->choice : std::string(1, digits[1]);
        const std::size_t at = digits.find(server);
        if (server != "0" && at != std::string::npos && result.choices[at].config == result.choices[0].config) {
            // The index counts choice 0 as well, so it is at least 1 here.
            result.zeroServer = static_cast<int>(at);
            // Without choice 0, the names of the others stand apart from one another alone.
            std::vector<Choice> others(result.choices.begin() + 1, result.choices.end());
            // This has to work on the names before the last NameApart changes them. If a MENU line
            // calls digit 1 "Choice 0", it becomes "Choice 0 (1)" beside the real choice 0, but
            // stays "Choice 0" without it.
            NameApart(&others, std::vector<std::string>(blocks.begin() + 1, blocks.end()));
            for (const Choice &other : others) result.namesWithoutZero.push_back(other.name);
        }
    }
    NameApart(&result.choices, blocks);
    return result;
}

std::string Joined(const Lines &lines) {
    std::string text;
    for (const std::string &line : lines) text += "  " + line + "\n";
    return text;
}

}  // namespace

// Such a character makes the whole file unknown before either model reads it, with no choices and
// no zeroServer.
Choices ChoicesOf(Dialect dialect, const Lines &config) {
    // Whether DOS and the tools count a line of CR, VT or FF as blank is not known.
    if (std::any_of(config.begin(), config.end(),
                    [](const std::string &line) { return line.find_first_of("\r\v\f") != std::string::npos; }))
        return {{}, "a CR, VT or FF in a line", -1, {}};
    return dialect == Dialect::Msdos6 ? Msdos6Choices(config) : FreedosChoices(config);
}

// Gives for each choice the index in names of the entry made for it, or an empty list when names
// fits neither the full list nor the one without 0.
std::vector<std::size_t> MadeFor(const Choices &choices, const std::vector<std::string> &names) {
    std::vector<std::string> all;
    std::vector<std::size_t> made;
    for (std::size_t i = 0; i < choices.choices.size(); ++i) {
        all.push_back(choices.choices[i].name);
        made.push_back(i);
    }
    if (names == all) return made;
    if (choices.zeroServer < 0 || names != choices.namesWithoutZero) return {};
    // Without choice 0 each other entry moves down by one, and choice 0 points to its server's
    // entry. Three choices with zeroServer 2 give 1, 0, 1.
    for (std::size_t &place : made) place = place == 0 ? choices.zeroServer - 1 : place - 1;
    return made;
}

dosboot::Shell ShellOf(Dialect dialect) {
    return dialect == Dialect::Msdos6 ? dosboot::Shell::CommandCom : dosboot::Shell::FreeCom;
}

// Returns an empty text when the runs agree, or else a description of the first runtime where they
// differ. The text is also empty when the model cannot run the reference; unknown is set only
// then, so the caller must check it too.
std::string CompareRuns(Dialect dialect, const std::string &value, const Lines &reference,
                        const std::string &otherValue, const Lines &other,
                        const std::vector<dosboot::Runtime> &runtimes, std::string *unknown) {
    std::map<std::string, std::string> environment, otherEnvironment;
    // An empty value means that CONFIG is not set, so no variable is made for it. Each side has
    // its own environment, as the two files may use different values for the same choice.
    if (!value.empty()) environment["CONFIG"] = value;
    if (!otherValue.empty()) otherEnvironment["CONFIG"] = otherValue;
    for (std::size_t i = 0; i < runtimes.size(); ++i) {
        const dosboot::BatchRun want = dosboot::RunBatch(reference, environment, ShellOf(dialect), runtimes[i]);
        if (!want.error.empty()) {
            *unknown = want.error;
            return "";
        }
        const dosboot::BatchRun got = dosboot::RunBatch(other, otherEnvironment, ShellOf(dialect), runtimes[i]);
        const std::string world = "with CONFIG=" + value + ", runtime " + std::to_string(i) + ": ";
        if (!got.error.empty()) return world + "the model cannot run it: " + got.error;
        // Only the commands carried out and the way the run ended are compared. Labels, GOTOs and
        // the wording of IFs may differ as long as they lead to the same commands.
        if (got.executed != want.executed || got.ended != want.ended)
            return world + "the original runs\n" + Joined(want.executed) +
                   (want.ended.empty() ? "" : "  (" + want.ended + ")\n") + "but it runs\n" + Joined(got.executed) +
                   (got.ended.empty() ? "" : "  (" + got.ended + ")\n");
    }
    return "";
}

// Reads the choices as they stand, with no names set apart and no blank lines dropped. FreeDOS
// choices get an empty name, and choice 0 goes to zero, when that is not null, instead of into the
// list. The first error ends the loop and empties the list.
std::vector<Choice> ExportedChoices(Dialect dialect, const Lines &config, std::string *error, Choice *zero) {
    std::vector<Choice> choices;
    if (dialect == Dialect::Msdos6) {
        const dosboot::Msdos6Config menu = dosboot::ReadMsdos6Config(config);
        *error = menu.error;
        for (std::size_t i = 0; error->empty() && i < menu.items.size(); ++i) {
            const dosboot::Boot boot = dosboot::BootMsdos6(menu, i);
            *error = boot.error;
            choices.push_back({menu.items[i].text, boot.config, boot.run});
        }
        return error->empty() ? choices : std::vector<Choice>{};
    }
    const dosboot::FreedosConfig menu = dosboot::ReadFreedosConfig(config);
    *error = menu.error;
    for (std::size_t i = 0; error->empty() && i < menu.offered.size(); ++i) {
        dosboot::Boot boot = dosboot::BootFreedos(menu, menu.offered[i]);
        *error = boot.error;
        // The export's line that offers every digit: a REM, the first to run.
        if (!boot.run.empty() && boot.run[0] == "REM")
            boot.run.erase(boot.run.begin());
        else if (error->empty())
            *error = "no line that offers the digits";
        // Choice 0 is kept out of the list, so an index in the list counts only the other digits.
        if (menu.offered[i] != '0')
            choices.push_back({"", boot.config, boot.run});
        else if (zero != nullptr)
            *zero = {"", boot.config, boot.run};
    }
    return error->empty() ? choices : std::vector<Choice>{};
}

// Draws count worlds for the batch file to run in. The sets are sorted and without duplicates, so
// the draws depend on which names occur and not on the order of the lines; the same seed gives the
// same worlds again.
std::vector<dosboot::Runtime> RuntimesFor(const Lines &autoexec, unsigned seed, std::size_t count) {
    // The files after EXIST, and the first words of the lines: programs.
    std::set<std::string> files, programs;
    for (const std::string &line : autoexec) {
        const std::string upper = Upper(line);
        // The search runs on the upper-cased copy, but the name is cut from the line itself, which
        // has the same length, so it keeps its case. 6 is the length of "EXIST ".
        for (std::size_t at = upper.find("EXIST "); at != std::string::npos; at = upper.find("EXIST ", at + 1)) {
            std::size_t start = at + 6;
            while (start < line.size() && IsBlank(line[start])) ++start;
            std::size_t end = start;
            while (end < line.size() && !IsBlank(line[end])) ++end;
            files.insert(line.substr(start, end - start));
        }
        // The first word is taken after blanks and '@', up to a blank or one of ",;=": "@mouse /y"
        // gives MOUSE. Labels and the listed internal commands are no programs.
        std::size_t start = 0;
        while (start < line.size() && (IsBlank(line[start]) || line[start] == '@')) ++start;
        std::size_t end = start;
        while (end < line.size() && !IsBlank(line[end]) && std::string(",;=").find(line[end]) == std::string::npos)
            ++end;
        static const std::set<std::string> internal = {"ECHO", "REM",  "SET", "PATH", "PROMPT",
                                                       "IF",   "GOTO", "FOR", "CLS"};
        const std::string word = Upper(line.substr(start, end - start));
        if (!word.empty() && word[0] != ':' && !internal.contains(word)) programs.insert(word);
    }
    std::mt19937 random(seed);
    // Gives a number from 0 to n - 1. So below(2) lets a file exist about half the time, and a
    // program gets 0 to 3 levels, each from 0 to 2.
    auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    std::vector<dosboot::Runtime> runtimes(count);
    for (dosboot::Runtime &runtime : runtimes) {
        for (const std::string &file : files)
            if (below(2)) runtime.existing.push_back(file);
        for (const std::string &program : programs) {
            std::vector<int> &levels = runtime.levels[program];  // a program always leaves one: 0 past these
            for (int n = below(4); n > 0; --n) levels.push_back(below(3));
        }
    }
    return runtimes;
}

// Sorts the printed lines under the last "[file=...]" header before them. Lines ahead of the first
// header, or under another file's, are dropped because section is null there.
Shown ReadShown(const std::string &output) {
    Shown shown;
    Lines *section = nullptr;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        // A last line without a line feed still counts, while a line feed at the very end adds no
        // empty line.
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("[file=") && line.ends_with("]")) {
            // 7 is "[file=" and "]" together: "[file=CONFIG.SYS]" has 17 characters, so 10 are
            // taken from position 6.
            const std::string name = Upper(line.substr(6, line.size() - 7));
            section = name == "CONFIG.SYS" ? &shown.config : name == "AUTOEXEC.BAT" ? &shown.autoexec : nullptr;
            continue;
        }
        if (section) section->push_back(line);
    }
    return shown;
}

}  // namespace promise
