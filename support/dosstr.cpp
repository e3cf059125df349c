/*
 * Compares, trims and splits DOS texts. TrimLine builds on SignificantText, and SameBaseName on
 * BaseName and stricmp.
 */
#include "support/dosstr.h"

#include <cstring>

int strnicmp(const char *left, const char *right, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Compared unsigned, so bytes from 128 up sort after ASCII.
        auto l = static_cast<unsigned char>(ToUpperAscii(left[i]));
        auto r = static_cast<unsigned char>(ToUpperAscii(right[i]));
        if (l != r) return l < r ? -1 : 1;
        // Both texts end here, so nothing past their NULs is read.
        if (l == '\0') break;
    }
    return 0;
}

// The largest count leaves the NUL or a difference to end the comparison.
int stricmp(const char *left, const char *right) { return strnicmp(left, right, static_cast<std::size_t>(-1)); }

std::string_view SignificantText(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    while (!text.empty() && IsWhiteSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return text;
}

std::size_t WordLength(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() && !IsWhiteSpace(static_cast<unsigned char>(text[length]))) ++length;
    return length;
}

char *TrimLine(char *text) {
    std::string_view significant = SignificantText(text);
    // An all-blank text is consumed from its end, so start stays at text and the result is empty.
    char *start = text + (significant.data() - text);
    start[significant.size()] = '\0';
    return start;
}

const char *BaseName(const char *path) {
    const char *separator = std::strrchr(path, '\\');
    // The colon counts only without a backslash: A:FILE.TXT gives FILE.TXT.
    if (separator == nullptr) separator = std::strrchr(path, ':');
    return separator != nullptr ? separator + 1 : path;
}

bool SameBaseName(const char *path, const char *other) { return stricmp(BaseName(path), BaseName(other)) == 0; }
