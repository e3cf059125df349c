/*
 * Reads console answers into fixed buffers.
 */
#include "support/console.h"

#include <cstdio>

#include "support/dosstr.h"

char *ReadAnswer(char *buffer, int size) {
    std::fflush(stdout);
    int length = 0;
    // Reading goes on past a full buffer, so leftovers can't answer the next question: size 4
    // keeps "yes" of "yes please".
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        if (length < size - 1) buffer[length++] = static_cast<char>(c);
    buffer[length] = '\0';
    return buffer;
}

bool AnswerIsYes() {
    char buffer[AnswerBufferSize];
    char first = *TrimLine(ReadAnswer(buffer, sizeof buffer));
    return first == 'y' || first == 'Y';
}
