// How both tools start: the banner, the help request and the command line.
#pragma once

#include "cmdline/argparse.h"

constexpr char VersionText[] = "01.500";

// Prints the tool's banner and parses its command line. Null when the run
// ends here with exit code 1: help was asked for, by "--help" anywhere (as
// users of this platform type it) or by the table's help entry, or the
// command line does not fit the table, when the parser's error comes first.
// Both print the help listing. The results are kept for the whole run.
ArgResults StartRun(const char *tool, int argc, char **argv, const ArgTemplate *table, const char *usage,
                    int helpSlot);
