// The boot menu of a CONFIG.SYS read back: the choices that MS-DOS 6 or
// FreeDOS offers at boot, and the lines that DOS runs for each, in the
// order it selects them.
//
// MS-DOS 6 offers the MENUITEM lines of [MENU] (a SUBMENU line stands for
// the items of its block) and runs the lines before the first block, every
// [COMMON] block in its place and the chosen block, INCLUDE=block running
// that block's lines in its place. FreeDOS offers the digits that
// "digits?" prefixes name and runs a line without a prefix for every
// choice, one with a prefix, less the prefix, for the digits it names.
#pragma once

#include "support/lists.h"

enum StartDialect { Msdos6, Freedos };

// A start-up file as read: its name for messages and its lines, as
// NUL-terminated texts without their line ends, wherever they are (what
// is kept of them is copied).
struct StartFile {
    const char *name;
    const char *const *lines;
    int count;
};

// A line that a choice runs: its text as the choice has it (the name) and
// its number in the file, from 1.
struct StartLine : Node {
    int number;
};

// A choice of the menu.
struct StartChoice : Node {
    // name: what the menu calls it, before a clash with another's name.
    const char *value;  // the value of CONFIG for it; null without a menu
    const char *block;  // the block it runs (FreeDOS: its digit), for a clash of names
    int line;           // the line that offers it, or 0 without a menu
    bool named;         // FreeDOS: a MENU line names its digit
    List lines;         // StartLine records, in the order DOS runs them
};

struct StartMenu {
    List *choices;              // StartChoice records, in menu order
    bool *reached;              // for each line of the file (from 0): some choice runs it or reads it
    int menuLine;               // the line that begins the menu, or 0 when the file has none
    const char *defaultChoice;  // MENUDEFAULT's choice (its block or digit), or null
    int countdown;              // MENUDEFAULT's seconds, 0 to 90, or -1
};

// Reads the menu of the file and the lines of each of its choices; a file
// without a menu gives one choice of all its lines, named "MS-DOS" or
// "FreeDOS". A block header, and an INCLUDE line, of a block some choice
// runs counts as reached; blank lines never do. Items DOS does not show are
// reported as they are met. False after saying why the file is refused
// (INCLUDE of a missing block or of itself, a SUBMENU inside itself) or
// that memory ran out.
bool ReadStartMenu(StartDialect dialect, const StartFile &file, StartMenu *menu);

// Whether every character of the text is white space.
bool IsBlankText(const char *text);
