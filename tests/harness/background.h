// Programs left to run while the test does something else: two runs at
// once, or a run held until the test lets it go on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "harness/harness.h"

namespace harness {

// A program started and not yet waited for: its process and the read ends
// of its standard output and standard error. Standard input is closed at
// its end.
struct Started {
    pid_t pid = -1;
    int output = -1;
    int errors = -1;
    std::string errorsRead;  // what ErrorsUntilItWaits took from standard error
};

// Starts the program (argv[0] is its path) in the working directory, with
// an empty environment.
Started Start(const std::vector<std::string> &argv, const std::string &workdir);

// Reads standard error until the program waits for a file lock (as
// /proc/locks shows it) or closes standard error; what it read. What a
// program prints before it waits is all there then.
std::string ErrorsUntilItWaits(Started *started);

// Waits for the program to end; everything it printed, on standard error
// also the part ErrorsUntilItWaits took, and how it ended.
Outcome Finish(Started *started);

}  // namespace harness
