// export msdos6|freedos <directory>: the configurations as the boot menu
// of stock DOS, so that a menu choice at boot runs exactly the chosen
// configuration's CONFIG.SYS and AUTOEXEC.BAT lines, in order.
//
// MS-DOS 6 reads a [MENU] block of MENUITEM= lines and runs the [COMMON]
// blocks and the chosen block of CONFIG.SYS, and AUTOEXEC.BAT finds the
// choice in %CONFIG%, the block's name. FreeDOS runs the lines of
// FDCONFIG.SYS whose digit prefix ("12?") holds the chosen digit, and every
// line without one; %CONFIG% is the digit. In both AUTOEXEC.BAT jumps to a
// label of the configuration's own lines. COMMAND.COM compares the first 8
// characters of a label, FreeCOM all of them; a label of the
// configurations' lines that a GOTO could find in the wrong place gets a
// name of its own, BMX and a number, and the lines all configurations have
// stay each configuration's own where a GOTO among them would need another
// target in each.
#pragma once

#include "boot-tool/commandline.h"

// A boot menu holds at most this many configurations.
constexpr int MostMenuItems = 9;

// The longest countdown of a menu, in seconds.
constexpr int LongestCountdown = 90;

int ExportConfigurations(const BootmixRequest *request);
