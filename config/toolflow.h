// The choice of the configuration file, as all three programs make it.
#pragma once

#include "support/failure.h"

constexpr char DefaultConfigFile[] = "bootmix.cfg";

// How the configuration file was chosen.
enum ConfigChoice {
    ConfigNamed,     // by -C or CFGFILE, or found as the default name
    ConfigNotFound,  // the default name was found nowhere
    ConfigFailed,    // no file can be chosen: the failure says why
};

// Finds the file: the -C option (may be null), else the environment
// variable CFGFILE when it is set and not empty, else the default name in
// the current directory or along PATH. *name is the choice, or the default
// name when it is not found. An empty -C fails with Failed::EmptyName, a
// search out of memory with Failed::SearchMemory.
ConfigChoice FindConfigFile(const char *option, const char **name, Failure *failure);
