// Boot menus made at random from a seed, for the tests of the import: a
// CONFIG.SYS (MS-DOS 6 or FreeDOS) and an AUTOEXEC.BAT that finds the
// choice through CONFIG, with what stock files do and what makes a reader
// stumble: SUBMENU, INCLUDE, several [COMMON] blocks, lines before the
// first block, items whose block is missing, digit prefixes, GOTO %CONFIG%
// and IF "%CONFIG%"== in the forms the shells take, fall-through between
// labels, labels no choice reaches, IF ERRORLEVEL and IF EXIST jumps
// forwards and backwards. Every run of the batch file ends: a backward
// jump waits on an ERRORLEVEL, which the runtime's sequences end.
#pragma once

#include <string>
#include <vector>

#include "harness/dosboot.h"

namespace menugen {

enum class Dialect { Msdos6, Freedos };

struct MenuPair {
    dosboot::Lines config, autoexec;
    // What the runtime conditions of the batch file look at: the files of
    // IF EXIST, the programs whose ERRORLEVEL an IF tests.
    std::vector<std::string> files, programs;
};

// How the pair is made. traced: every command is an ECHO into C:\TRACE.TXT
// and nothing in the batch file reads differently in DOSBox's shell
// (labels of 8 characters at most, no blank after a label's ':', no
// loops: DOSBox runs no program that leaves an ERRORLEVEL).
struct Options {
    bool traced = false;
};

MenuPair MakeMenuPair(unsigned seed, Dialect dialect, const Options &options = {});

// A runtime for the pair, drawn from the seed: each file exists or not,
// each program leaves a short sequence of ERRORLEVELs.
dosboot::Runtime MakeRuntime(const MenuPair &pair, unsigned seed);

// The lines as DOS text: every line ended by CR LF.
std::string DosBytes(const dosboot::Lines &lines);

}  // namespace menugen
