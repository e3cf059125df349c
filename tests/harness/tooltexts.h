// What the two tools print at the start of every run and as their help
// listing, byte for byte.
#pragma once

#include <string>

namespace harness {

// The second line feed makes the blank line under the banner. Tests put this text in front of the
// output they expect, so both line feeds count.
inline const std::string kEnmixBanner = "Enmix(tm)  Version 01.500\n\n";
// The columns are aligned with spaces here but with tabs in Unmix's listing. Evening out the white
// space of either would break the comparison with what the tool prints.
inline const std::string kEnmixHelp =
    "Usage: Enmix [options] \"Configuration Name to Add\" file_section=new_file\n"
    "Options summary (see BOOTMIX.DOC for complete documentation):\n"
    "   -C<CFG File>            If not specified then uses ENVIRONMENT\n"
    "                           var 'CFGFILE'. If not set then uses default\n"
    "                           CFG file name 'BOOTMIX.CFG'.\n"
    "   -Q                      Quiet. Suppress progress messages.\n"
    "   -S                      Share. Lines that other configurations have\n"
    "                           already take the new one's ID too.\n"
    "   -R                      Replace. The named configuration's lines\n"
    "                           become the line files' lines, in place.\n"
    "    ?                      Help. Prints this help message.\n"
    "    file_section=new_file  You may list more than one.\n"
    "\n"
    "Enmix is a utility within the Bootmix system.\n";

// Differs from Enmix's banner only in the name, so a test must take the one of the tool it runs.
inline const std::string kUnmixBanner = "Unmix(tm)  Version 01.500\n\n";
// Expected right after the message about a bad positional argument, with nothing between the two.
inline const std::string kUnmixHelp =
    "Usage: Unmix [options] \"Configuration Name to Delete\"\n"
    "Options summary (see BOOTMIX.DOC for complete documentation):\n"
    "\t-C<CFG File>  If not specified then uses ENVIRONMENT\n"
    "\t              var 'CFGFILE'. If not set then uses default\n"
    "\t              CFG file name 'BOOTMIX.CFG'.\n"
    "\t?             Help. Prints this help message.\n"
    "\n"
    "Unmix is a utility within the Bootmix system.\n";

}  // namespace harness
