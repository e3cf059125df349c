// What every part of Bootmix shares for the whole run: its messages, the
// configuration file it reads and the configuration a verb works on.
#pragma once

#include "config/document.h"

// How a run of Bootmix ends.
enum ExitCode {
    ExitSuccess = 0,
    ExitFailure = 1,  // a failure, or findings of check
    ExitUsage = 2,    // the command line is not one the program takes
};

// Prints "Bootmix: ", the message and a line feed on standard error.
[[gnu::format(printf, 1, 2)]] void Complain(const char *format, ...);

// The configuration file of the run, as chosen, for messages; null before
// it is chosen. Global beside the Document it names, for every verb's
// messages.
extern const char *ConfigPath;

// Chooses the file as the tools choose theirs (option: -C, or null), takes
// a shared lock on it and reads it. Every reader warning goes to the
// report, or is printed on standard error when it is null. False after
// saying why the file cannot be read.
bool LoadConfigForReading(const char *option, const ReaderReport *report);

// The menu record of the configuration the user named: a menu name,
// matched ignoring case and the white space at its ends; else a single
// character that is the whole token of exactly one configuration. Null
// after saying that there is none.
const ConfigType *FindConfiguration(char *name);
