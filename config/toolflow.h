// The stages that both tools go through around their own change: the
// choice of the configuration file, its reading, the pause after warnings.
#pragma once

constexpr char DefaultConfigFile[] = "bootmix.cfg";
#include "cmdline/toolvoice.h"  // for now

// How the configuration file was chosen.
enum ConfigChoice {
    ConfigNamed,      // by -C or CFGFILE, or found as the default name
    ConfigNotFound,   // the default name was found nowhere
    ConfigEmptyName,  // -C was given an empty name
    ConfigNoMemory,   // the search ran out of memory; ErrorText says so
    ConfigFailed,     // ChooseConfigFile: one of the two above, said so
};

// Finds the file, printing nothing: the -C option (may be null; refused
// when empty), else the environment variable CFGFILE when it is set and
// not empty, else the default name in the current directory or along
// PATH. *name is the choice, or the default name when not found.
ConfigChoice FindConfigFile(const char *option, const char **name);

// FindConfigFile for the tools: an empty -C or a search out of memory is
// printed and gives ConfigFailed.
ConfigChoice ChooseConfigFile(const char *option, const char **name);


// Holds the chosen file for the rest of the run, so that no other run
// changes it meanwhile (waiting for one that does, and saying so), and
// checks that it can be replaced: it is a regular file (or not there yet)
// and may be written. False after printing why not.
bool LockConfigFile(const char *path);

// Reads the file into a new Document. False after printing why it could
// not be read.
bool LoadConfigFile(const char *path);

// After reader warnings, asks for a key. False when the user pressed ESC
// (the run stops; this has been said). Without warnings it asks nothing.
bool ContinueAfterWarnings();
