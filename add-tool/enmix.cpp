#include "add-tool/enmix.h"

#include <cstdio>
#include <cstdlib>

#include "cmdline/toolvoice.h"

std::int16_t Verbose;
const char *CurrentLineFile;

void OutOfMemory(const char *what) {
    std::printf(EnmixNoMemoryLine, what);
    std::exit(1);
}
