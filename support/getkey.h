// One key from the console, read without echo.
#pragma once

constexpr int KeyEscape = 27;

// Offset of the keys that have no character of their own (function and
// cursor keys): such a key reads as KeyExtended plus the final byte of its
// escape sequence, so that it never reads as KeyEscape.
constexpr int KeyExtended = 256;

// Flushes standard output, then reads one key. On a terminal the key is read
// without echo and the terminal's mode is restored afterwards, also when a
// signal such as Ctrl-C ends the program meanwhile. Otherwise one byte is
// read from standard input; the end of input reads as KeyEscape, so that a
// run fed from a file or pipe stops rather than goes on unasked.
int GetKey();
