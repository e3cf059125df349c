#include "add-tool/enmix.h"

#include <cstdio>
#include <cstdlib>

std::int16_t Verbose;
const char *CurrentLineFile;

void OutOfMemory(const char *what) {
    std::printf("Out of memory: %s\n", what);
    std::exit(1);
}
