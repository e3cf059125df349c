// The command line of Unmix: its argument table and usage text.
#pragma once

#include "cmdline/argparse.h"

// Entry order matters: UnmixSlot in main.cpp indexes the parsed results by it, so change both
// together. The entry with flags 0 ends the table.
constexpr ArgTemplate UnmixArgs[] = {
    {ARG_STRING | ARG_REQUIRED, "CFG", ""},
    {ARG_SWITCH | ARG_ATTACHED, "C",
     "\t-C<CFG File>  If not specified then uses ENVIRONMENT\n"
     "\t              var 'CFGFILE'. If not set then uses default\n"
     "\t              CFG file name 'BOOTMIX.CFG'.\n"},
    {ARG_BOOL, "?",
     "\t?             Help. Prints this help message.\n\nUnmix is a utility within the Bootmix system.\n"},
    {0, nullptr, nullptr},
};

// Stops at the options heading; the option texts themselves stand in UnmixArgs.
constexpr char UnmixUsage[] =
    "Usage: Unmix [options] \"Configuration Name to Delete\"\n"
    "Options summary (see BOOTMIX.DOC for complete documentation):\n";
