// The lines of an AUTOEXEC.BAT that one menu choice runs. The shell runs
// the file with CONFIG set to the choice's value; every jump that depends
// on CONFIG alone is decided for it (GOTO %CONFIG%, IF [NOT]
// "%CONFIG%"=="x"), every jump that depends on what happens at boot (IF
// ERRORLEVEL, IF EXIST, FOR) is followed both ways. The lines kept, run by
// the shell with that choice, run the same commands in the same order as
// the whole file does, and hold no line the choice never reaches.
#pragma once

#include <string_view>

#include "support/failure.h"
#include "support/lists.h"

// The shell that runs the file: COMMAND.COM of MS-DOS 6, FreeCOM of FreeDOS.
enum BatchShell { CommandCom, FreeCom };

// A remark about a line the choice runs, for the caller to print (each
// line's remark once, over all the choices).
enum BatchRemarkKind {
    ComparesInCase,  // IF compares CONFIG with compared, which differs from config only in case
    UsesConfig,      // the line keeps a use of CONFIG whose value an export may change
};
struct BatchRemark {
    int line;  // counted from 1
    BatchRemarkKind kind;
    std::string_view compared, config;  // ComparesInCase: the text compared with, and the choice's value
};
struct BatchReport {
    void (*remark)(void *context, const BatchRemark &remark);
    void *context;
};

// A line the choice keeps: its kept text and a line feed, and its line
// number in the file.
struct BatchLine : Node {
    int line;  // counted from 1
};

// The lines of a batch file (count texts without line ends; line numbers
// from 1) as the choice whose CONFIG is config (null: CONFIG unset) runs
// them: appends to kept one BatchLine per line it keeps, in file order;
// sets reached[i] for every line i the choice reaches, kept or left out,
// and leaves the others as they are (the caller ORs them over the choices
// to find the lines no choice runs). Blank lines are never kept. A decided
// test that holds leaves its command alone on the line. A decided GOTO is
// left out when it goes to a label further on past lines the choice never
// reaches; a kept GOTO %CONFIG% names the label it goes to (or, when there
// is none, the label it looks for: the file still ends there with "Label
// not found"). report may be null. False when memory runs out
// (Failed::Memory in failure).
bool ChoiceBatchLines(const char *const *lines, int count, BatchShell shell, const char *config, List *kept,
                      bool *reached, const BatchReport *report, Failure *failure);
