// import msdos6|freedos <directory>: the boot menu of stock DOS brought in
// as a new configuration file, one configuration per menu choice, so that
// show of each gives the CONFIG.SYS lines DOS runs for that choice and an
// AUTOEXEC.BAT that runs as the original does with it.
//
// The lines are shared as Enmix -S shares them, choice after choice in
// menu order, in the sections [file=CONFIG.SYS] and [file=AUTOEXEC.BAT];
// a line no choice runs stays in its section as a ';' comment line.
#pragma once

#include "boot-tool/commandline.h"
#include "boot-tool/startmenu.h"
#include "support/limits.h"

// The longest line of a start-up file, so that a configuration's line of
// it, TAB, ID, TAB, the line and its line feed, is one piece: a file with
// a longer line is refused as it is read.
constexpr int LongestStartLine = LongestLineFileLine - 1;

// Makes the configurations of the start-up files in the Document, which
// must be new and empty (NewDocument): the menu and the CONFIG.SYS
// section from config, the AUTOEXEC.BAT section from autoexec (null when
// there is none), whose lines are at most LongestStartLine characters.
// What DOS does not show, the lines no choice runs and the menu's default
// are reported on standard error. False after saying why the files are
// refused or that memory ran out.
bool ImportStartFiles(StartDialect dialect, const StartFile &config, const StartFile *autoexec);

int ImportConfigurations(const BootmixRequest *request);
