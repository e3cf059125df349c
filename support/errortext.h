// The shared error text and error code of the library routines that do not
// print. A routine that fails stores a code in ErrorCode, formats its message
// with SetErrorText and returns null or 0; the tool prints ErrorText.
#pragma once

#include <cstdint>

// Values of ErrorCode.
enum : std::int16_t {
    ErrorNone = 0,      // no error recorded
    ErrorNoMemory = 1,  // an allocation failed
    ErrorFailed = 6,    // any other failure
};

// Set by the failing routine itself, never by SetErrorText. 0 at start.
extern std::int16_t ErrorCode;

// Null until the first SetErrorText, then the text: at most 1023 characters.
extern const char *ErrorText;

// With append 0 the text becomes "ERROR: " and the formatted message;
// otherwise the message is added to the present text. The format knows
// %d %i %o %u %x %X %c (an int, or a long after 'l') and %s, with flags,
// width and precision; '%%' gives '%', an unknown letter is copied without
// its '%', and a floating conversion adds nothing but prints a notice on
// standard output. A text that does not fit is cut at 1023 characters.
void SetErrorText(int append, const char *format, ...);
