// A message formatted once, at the edge where it is made, for routines
// that keep or pass on a text rather than print it.
#pragma once

#include <cstdarg>
#include <cstdio>

// Room for a message: the longest names it holds come from one piece of a
// line, with words around them.
struct FormattedText {
    char text[1024];
};

// The text as snprintf makes it, cut to fit.
[[gnu::format(printf, 1, 2)]] inline FormattedText Formatted(const char *format, ...) {
    FormattedText formatted;
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(formatted.text, sizeof formatted.text, format, arguments);
    va_end(arguments);
    return formatted;
}
