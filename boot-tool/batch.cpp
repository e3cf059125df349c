#include "boot-tool/batch.h"

#include <cstring>

#include "support/dosstr.h"

bool IsSeparator(char c) { return IsWhiteSpace(static_cast<unsigned char>(c)) || c == ',' || c == ';' || c == '='; }

const char *SkipSeparators(const char *text) {
    while (IsSeparator(*text)) ++text;
    return text;
}

bool EndsWord(char c) { return c == '\0' || IsSeparator(c) || std::strchr(":.\"/\\+<>|[]", c) != nullptr; }

const char *WordEnd(const char *text) {
    while (!EndsWord(*text)) ++text;
    return text;
}

bool IsWord(const char *text, const char *word) {
    std::size_t length = std::strlen(word);
    return strnicmp(text, word, length) == 0 && EndsWord(text[length]);
}

const char *CommandStart(const char *text) {
    while (IsSeparator(*text) || *text == '@') ++text;
    return text;
}

bool SetsConfig(const char *operands) {
    const char *name = SkipSeparators(operands);
    while (*name == '/') name = SkipSeparators(SkipWord(name));
    return strnicmp(name, "CONFIG", 6) == 0 && *SkipWhiteSpace(name + 6) == '=';
}
