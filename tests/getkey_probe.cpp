// Reads keys with GetKey and prints their codes: "ready" before each key,
// "key N" after it. The argument is how many keys to read.
#include <cstdio>
#include <cstdlib>

#include "support/getkey.h"

int main(int argc, char **argv) {
    int keys = argc > 1 ? std::atoi(argv[1]) : 1;
    for (int i = 0; i < keys; ++i) {
        std::printf("ready\n");
        std::printf("key %d\n", GetKey());
    }
    return 0;
}
