// The command line of Enmix: its argument table and usage text.
#pragma once

#include "cmdline/argparse.h"

constexpr ArgTemplate EnmixArgs[] = {
    {ARG_STRING | ARG_REQUIRED, "CFG", ""},
    {ARG_SWITCH | ARG_ATTACHED, "C",
     "   -C<CFG File>            If not specified then uses ENVIRONMENT\n"
     "                           var 'CFGFILE'. If not set then uses default\n"
     "                           CFG file name 'BOOTMIX.CFG'.\n"},
    {ARG_SWITCH | ARG_BOOL, "Q", "   -Q                      Quiet. Suppress progress messages.\n"},
    {ARG_SWITCH | ARG_BOOL, "S",
     "   -S                      Share. Lines that other configurations have\n"
     "                           already take the new one's ID too.\n"},
    {ARG_SWITCH | ARG_BOOL, "R",
     "   -R                      Replace. The named configuration's lines\n"
     "                           become the line files' lines, in place.\n"},
    {ARG_BOOL, "?", "    ?                      Help. Prints this help message.\n"},
    {ARG_MULTI | ARG_STRING, "",
     "    file_section=new_file  You may list more than one.\n\nEnmix is a utility within the Bootmix system.\n"},
    {0, nullptr, nullptr},
};

constexpr char EnmixUsage[] =
    "Usage: Enmix [options] \"Configuration Name to Add\" file_section=new_file\n"
    "Options summary (see BOOTMIX.DOC for complete documentation):\n";
