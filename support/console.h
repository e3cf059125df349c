// Answers typed at the console.
#pragma once

#include "support/limits.h"

// Flushes standard output, so that the question shows, then reads one line
// of standard input of any length. The first size - 1 characters are kept,
// without the line feed; the rest of the line is consumed. At the end of
// input the answer is empty.
char *ReadAnswer(char *buffer, int size);

// Reads an answer: true when, trimmed, it begins with 'y' or 'Y'.
bool AnswerIsYes();
