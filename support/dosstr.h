// The string and character routines of the DOS run-time that the tools rely
// on. Case folding and every character class cover ASCII only: bytes 128 to
// 255 belong to no class and are never folded, whatever the locale.
#pragma once

#include <cstddef>
#include <string_view>

// White space is TAB, LF, VT, FF, CR (codes 9 to 13) and the blank.
constexpr bool IsWhiteSpace(unsigned char c) { return (c >= 9 && c <= 13) || c == ' '; }
constexpr bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetterOrDigit(unsigned char c) { return IsLetter(c) || IsDigit(c); }
constexpr char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The first character of the text that is not white space, and the first
// after its word (the white space or the NUL that ends it).
inline const char *SkipWhiteSpace(const char *text) {
    while (IsWhiteSpace(static_cast<unsigned char>(*text))) ++text;
    return text;
}
inline const char *SkipWord(const char *text) {
    while (*text != '\0' && !IsWhiteSpace(static_cast<unsigned char>(*text))) ++text;
    return text;
}
inline char *SkipWhiteSpace(char *text) { return const_cast<char *>(SkipWhiteSpace(static_cast<const char *>(text))); }
inline char *SkipWord(char *text) { return const_cast<char *>(SkipWord(static_cast<const char *>(text))); }

// The place of c in the text, or -1 when it is not there; a search in line
// for the short texts of IDs, looked up for every operand of an expression.
inline int IndexOf(const char *text, char c) {
    for (int i = 0; text[i] != '\0'; ++i)
        if (text[i] == c) return i;
    return -1;
}

// Compare as strcmp and strncmp do, with 'a'..'z' folded to upper case.
int stricmp(const char *left, const char *right);
int strnicmp(const char *left, const char *right, std::size_t count);

// The text less the white space at both of its ends.
std::string_view SignificantText(std::string_view text);

// The length of the text's first word: up to its first white space, or all
// of it.
std::size_t WordLength(std::string_view text);

// Cuts the trailing white space in place and returns the first character
// that is not white space: the SignificantText, NUL-terminated.
char *TrimLine(char *text);

// The file name of a DOS path: the text after the last backslash, else
// after the last ':', else all of it.
const char *BaseName(const char *path);

// Whether the two DOS paths have the same file name, case ignored:
// C:\CONFIG.SYS and config.sys do.
bool SameBaseName(const char *path, const char *other);
