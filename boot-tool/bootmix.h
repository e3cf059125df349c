// What every part of Bootmix shares for the whole run: its messages, the
// configuration file it reads and the configuration a verb works on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "config/document.h"

// How a run of Bootmix ends.
enum ExitCode {
    ExitSuccess = 0,
    ExitFailure = 1,  // a failure, or findings of check
    ExitUsage = 2,    // the command line is not one the program takes
};

// Prints a text from the file, the command line or a path on standard
// output or standard error. When that stream is a terminal, a control
// character other than TAB is shown as '^' and a sign, as ls and cat -v
// show it (^[ for ESC, ^M for CR, ^? for DEL), so that a shared file sends
// no escape sequence to the terminal of whoever reads it; elsewhere the
// bytes go as they are.
void PrintText(std::FILE *stream, std::string_view text);

// Prints what printf makes of the format and the arguments as PrintText
// does, and a line feed.
[[gnu::format(printf, 2, 3)]] void PrintLine(std::FILE *stream, const char *format, ...);

// Prints "Bootmix: ", the message and a line feed on standard error, the
// message as PrintLine prints it.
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

// Whether the file of the device and inode is the configuration file the
// run read.
bool IsTheConfigFile(std::uint64_t device, std::uint64_t inode);

// The menu record of the configuration the user named: a menu name,
// matched ignoring case and the white space at its ends; else a single
// character that is the whole token of exactly one configuration. Null
// after saying that there is none.
const ConfigType *FindConfiguration(char *name);
