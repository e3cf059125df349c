// How both tools start: the banner, the requests for help and for the
// version, options the tool does not know, and the command line.
#pragma once

#include "cmdline/argparse.h"

// The version the banners show, "01.500" for 1.5.
extern const char VersionText[];

// Prints the tool's banner and parses its command line. Null when the run
// ends here, with its exit code in *exitCode:
//   - "--version" before any "--" prints the banner line alone: 0;
//   - "--help", "-h" or "-?" anywhere before "--" (as users of this
//     platform type them), or the table's help entry, print the help
//     listing: 1;
//   - an argument before "--" that begins with '-' and that the table does
//     not take as an option (or as an option's value) prints "Error: unknown
//     option" and the help listing: 1; a lone "-" is a name;
//   - a command line that does not fit the table prints the parser's error
//     and the help listing: 1.
// The first of the version and help requests counts. The results belong to
// the caller (FreeArgResults); the tools keep them for the whole run.
ArgResults StartRun(const char *tool, int argc, char **argv, const ArgTemplate *table, const char *usage, int helpSlot,
                    int *exitCode);
