// The stages that both tools go through around their own change: the help
// request, the choice of the configuration file, the pause after warnings.
#pragma once

#include "cmdline/argparse.h"

constexpr char VersionText[] = "01.500";
constexpr char DefaultConfigFile[] = "bootmix.cfg";
constexpr char NotChangedMessage[] = "Configuration file not changed.\n";

// Prints the tool's banner and parses its command line. Null when the run
// ends here with exit code 1: help was asked for, by "--help" anywhere (as
// users of this platform type it) or by the table's help entry, or the
// command line does not fit the table, when the parser's error comes first.
// Both print the help listing.
ArgResults StartRun(const char *tool, int argc, char **argv, const ArgTemplate *table, const char *usage,
                    int helpSlot);

// How the configuration file was chosen.
enum ConfigChoice {
    ConfigNamed,     // by -C or CFGFILE, or found as the default name
    ConfigNotFound,  // the default name was found nowhere
    ConfigFailed,    // the search ran out of memory: ErrorText has been printed
};

// Chooses the file: the -C option (may be null), else the environment
// variable CFGFILE, else the default name in the current directory or
// along PATH. *name is the choice, or the default name when not found.
ConfigChoice ChooseConfigFile(const char *option, const char **name);

// Makes the LineList empty and reads the file into the Document. 0 after
// printing why it could not be read.
int LoadConfigFile(const char *path);

// After reader warnings, asks for a key. 0 when the user pressed ESC (the
// run stops; this has been said), else 1. Without warnings it asks nothing.
int ContinueAfterWarnings();
