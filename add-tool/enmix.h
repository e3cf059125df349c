// What every part of Enmix shares for the whole run: global, as every
// routine of the run reads them.
#pragma once

#include <cstdint>

// 1 unless the quiet option is given: progress messages are printed.
extern std::int16_t Verbose;

// The line file being merged, for the progress message.
extern const char *CurrentLineFile;

// Prints "Out of memory: " with what was being done and ends the run.
[[noreturn]] void OutOfMemory(const char *what);
