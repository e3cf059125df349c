// Models of how stock DOS boots from a menu, for the tests of the export:
// which lines of CONFIG.SYS MS-DOS 6 runs for a menu item, which lines of
// FDCONFIG.SYS FreeDOS runs for a digit, and which lines of a batch file
// COMMAND.COM runs. Each is a small reading of the documented rules of
// those systems, written on its own, and strict: a file that uses more of
// them than the export needs is reported as an error, not guessed at.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace dosboot {

using Lines = std::vector<std::string>;

// The lines of a DOS text file: every line ends in CR LF, and no CR or LF
// stands anywhere else. error says what is wrong when it is not one.
struct DosText {
    Lines lines;
    std::string error;
};
DosText ReadDosText(const std::string &bytes);

// A MENUDEFAULT line: the choice it names and its countdown (-1: none).
struct MenuDefault {
    std::string choice;
    int seconds = -1;
    bool operator==(const MenuDefault &) const = default;
};
inline std::ostream &operator<<(std::ostream &os, const MenuDefault &menuDefault) {
    return os << menuDefault.choice << "," << menuDefault.seconds;
}

// What a boot runs for a menu choice: the CONFIG.SYS lines, in order, and
// the value %CONFIG% gets. error says why the choice cannot be made.
struct Boot {
    Lines run;
    std::string config;
    std::string error;
};

// MS-DOS 6: the [MENU] block's MENUITEM=block[,text] lines (the block
// name is the text when there is none) and MENUDEFAULT=block[,seconds],
// among blank lines and comments; blocks begin with a line [name]; block
// names are compared ignoring case.
struct Msdos6Item {
    std::string block, text;
    bool operator==(const Msdos6Item &) const = default;
};
inline std::ostream &operator<<(std::ostream &os, const Msdos6Item &item) {
    return os << item.block << "," << item.text;
}
struct Msdos6Config {
    std::vector<Msdos6Item> items;
    std::optional<MenuDefault> menuDefault;
    Lines preamble;  // the lines before the first block
    struct Block {
        std::string name;
        Lines lines;
    };
    std::vector<Block> blocks;  // in file order, [MENU] left out
    std::string error;          // why MS-DOS 6 could not boot from the file as a menu
};
Msdos6Config ReadMsdos6Config(const Lines &lines);

// The lines that run when the item (counted from 0) is chosen: those
// before the first block, every [COMMON] block and the chosen block, in
// file order; %CONFIG% is the chosen block's name, or what a SET CONFIG=
// line among them gives it.
Boot BootMsdos6(const Msdos6Config &config, std::size_t item);

// FreeDOS: "MENU text" lines are shown, MENUDEFAULT=digit[,seconds] names
// the default; a line with a prefix of digits and '?' runs when the chosen
// digit is among them (without the prefix), every other line always runs.
struct FreedosConfig {
    Lines menu;  // the texts of the MENU lines, in order
    std::optional<MenuDefault> menuDefault;
    std::string offered;  // the digits some prefix names, ascending: the choices
    struct Line {
        std::string digits;  // of its prefix; empty: it always runs
        std::string text;
    };
    std::vector<Line> lines;  // every line but the MENU and MENUDEFAULT lines
    std::string error;
};
FreedosConfig ReadFreedosConfig(const Lines &lines);

// The lines that run when the digit is chosen; %CONFIG% is the digit, or
// what a SET CONFIG= line among them gives it.
Boot BootFreedos(const FreedosConfig &config, char digit);

// A batch file run by COMMAND.COM from its first line to its last. A label
// is a line ":NAME" (white space before and after the ':' allowed); it ends
// at a separator (blank, TAB, ',', ';', '='), only its first 8 characters
// count and case is ignored, and GOTO [:]target goes to the first label
// that agrees. Variables (%NAME%) are expanded in every line, and %% becomes
// %. A command may follow separators and any number of '@'; "IF [NOT]
// ERRORLEVEL n", "IF [NOT] EXIST file" and "IF [NOT] a==b" (operands end
// at a separator, as MS-DOS reads them) run their command when they hold,
// "FOR %%v IN (set) DO command" runs it for each element, and
// "SET name=value" sets a variable. The model runs no program and has no
// file: ERRORLEVEL is 0 and EXIST never holds. A GOTO to a label that is
// not there ends the batch file.
struct BatchRun {
    Lines commands;     // every line that ran, in order, but labels and the lines of a GOTO
    std::string ended;  // "Label not found" when a GOTO ended it; empty when it ran to its end
    std::string error;  // the model gave up: a line it does not know, or a run that never ends
};
BatchRun RunBatch(const Lines &lines, const std::map<std::string, std::string> &environment);

// The label a batch line defines, as GOTO compares it: its first 8
// characters, upper-cased; empty when the line is no label.
std::string LabelOf(const std::string &line);

}  // namespace dosboot
