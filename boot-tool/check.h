// check: the mistakes of a configuration file, as findings on standard
// output, "FILE:LINE: message", sorted by line.
#pragma once

#include "boot-tool/commandline.h"

// ExitSuccess when there is no finding, ExitFailure when there is one or
// the file cannot be read.
int CheckConfigFile(const BootmixRequest *request);
