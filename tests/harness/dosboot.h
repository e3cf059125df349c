// Models of how stock DOS boots from a menu, for the tests of the export
// and the import: which lines of CONFIG.SYS MS-DOS 6 runs for a menu item,
// which lines of FDCONFIG.SYS FreeDOS runs for a digit, and which lines of
// a batch file COMMAND.COM or FreeCOM runs. Each is a small reading of the
// documented rules of those systems, written on its own, and strict: a
// file that uses what the model does not know is reported as an error, not
// guessed at.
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

// MS-DOS 6: the [MENU] block's MENUITEM=block[,text] lines (blanks may
// stand for the '='; the block name is the text when there is none),
// SUBMENU=block[,text] lines whose block is a menu of its own, nested, and
// MENUDEFAULT=block[,seconds], MENUCOLOR and NUMLOCK, among blank lines and
// comments; blocks begin with a line [name]; block names are compared
// ignoring case. An item or submenu whose block is not in the file is not
// shown. A file without a [MENU] block must have no block at all: then
// every line runs and CONFIG is not set.
struct Msdos6Item {
    std::string block, text;
    bool operator==(const Msdos6Item &) const = default;
};
inline std::ostream &operator<<(std::ostream &os, const Msdos6Item &item) {
    return os << item.block << "," << item.text;
}
struct Msdos6Config {
    // The choices: the items of [MENU] in menu order, each shown SUBMENU
    // standing for its own items in its place.
    std::vector<Msdos6Item> items;
    std::optional<MenuDefault> menuDefault;  // of [MENU]
    Lines preamble;                          // the lines before the first block
    struct Block {
        std::string name;
        Lines lines;
        bool menu = false;  // [MENU] or a shown submenu: its lines run for no choice
    };
    std::vector<Block> blocks;  // in file order, [MENU] left out
    bool hasMenu = false;
    std::string error;  // why MS-DOS 6 could not boot from the file as a menu
};
Msdos6Config ReadMsdos6Config(const Lines &lines);

// The lines that run when the item (counted from 0) is chosen: those
// before the first block, every [COMMON] block and the chosen block, in
// file order, each INCLUDE=block line replaced by the lines that block
// runs (a block that includes itself, directly or not, or is not there is
// an error); %CONFIG% is the chosen block's name as the item writes it, or
// what a SET CONFIG= line among them gives it. A file without a menu boots
// with item 0: all its lines, CONFIG empty (not set).
Boot BootMsdos6(const Msdos6Config &config, std::size_t item);

// FreeDOS, as its kernel reads a line: after leading blanks, a prefix of
// digits followed at once by '?' names the choices the line runs for (it
// runs without the prefix, the blanks after it kept); digits, blanks and '?' (1 ?DEVICE=) make a
// line that runs for no choice; digits without '?' (12DEVICE=) belong to
// a line that runs for every choice, as it stands. "MENU text" lines are
// shown, MENUDEFAULT=digit[,seconds] names the default and MENUCOLOR sets
// colours, whatever their prefix (and a '!' before the word); none of
// them runs.
struct FreedosConfig {
    Lines menu;  // the texts of the MENU lines, in order
    std::optional<MenuDefault> menuDefault;
    std::string offered;     // the digits some prefix names, ascending: the choices
    bool menuColor = false;  // a MENUCOLOR line: 0 is not offered unless a prefix names it
    struct Line {
        std::string digits;  // of its prefix; empty: it always runs
        std::string text;
    };
    std::vector<Line> lines;  // every line that runs for some choice
    std::string error;
};
FreedosConfig ReadFreedosConfig(const Lines &lines);

// The lines that run when the digit is chosen; %CONFIG% is the digit, or
// what a SET CONFIG= line among them gives it. 0 is a choice too when no
// MENUCOLOR line is there. Without a prefix in the file there is no menu:
// the digit is '\0', every line runs and CONFIG is empty (not set).
Boot BootFreedos(const FreedosConfig &config, char digit);

// The shell that runs a batch file. COMMAND.COM: a label ends at a
// separator (blank, TAB, ',', ';', '='), only its first 8 characters count,
// blanks may stand around the ':' of a label line; an IF operand ends at a
// separator. FreeCOM: the whole label counts, its name follows the ':' at
// once and ends at a blank; quotes group the words of an IF operand.
enum class Shell { CommandCom, FreeCom };

// What the world a batch file runs in answers: the files that exist (IF
// EXIST compares the names ignoring case), and the ERRORLEVEL each program
// leaves, by the program's first word upper-cased, one value per run of
// it in order (0 past the last). Another command leaves ERRORLEVEL as it
// was; it starts at 0.
struct Runtime {
    std::vector<std::string> existing;
    std::map<std::string, std::vector<int>> levels;
};

// A batch file run by the shell from its first line to its last. A label
// is a line ":NAME", and GOTO [:]target goes to the first label that
// agrees, case ignored. Variables (%NAME%) are expanded in every line, and
// %% becomes %. A command may follow separators and any number of '@';
// "IF [NOT] ERRORLEVEL n", "IF [NOT] EXIST file" and "IF [NOT] a==b" run
// their command when they hold, "FOR %%v IN (set) DO command" runs it for
// each element, and "SET name=value" sets a variable. A GOTO to a label
// that is not there ends the batch file.
struct BatchRun {
    Lines commands;     // every line that ran, in order, but labels and the lines of a GOTO
    Lines executed;     // every command that ran, expanded, after its IFs held and its '@' went: no GOTO, no blank
    std::string ended;  // "Label not found" when a GOTO ended it; empty when it ran to its end
    std::string error;  // the model gave up: a line it does not know, or a run that never ends
};
BatchRun RunBatch(const Lines &lines, const std::map<std::string, std::string> &environment,
                  Shell shell = Shell::CommandCom, const Runtime &runtime = {});

// The label a batch line defines, as GOTO compares it: upper-cased, its
// first 8 characters for COMMAND.COM; empty when the line is no label.
std::string LabelOf(const std::string &line, Shell shell = Shell::CommandCom);

}  // namespace dosboot
