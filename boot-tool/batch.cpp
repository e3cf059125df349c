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

void ReadLabel(const char *text, char label[LabelLength + 1]) {
    int length = 0;
    for (const char *c = SkipWhiteSpace(text); length < LabelLength && *c != '\0' && !IsSeparator(*c); ++c)
        label[length++] = ToUpperAscii(*c);
    label[length] = '\0';
}

void LabelOf(const char *text, char label[LabelLength + 1]) {
    text = SkipWhiteSpace(text);
    label[0] = '\0';
    if (text[0] == ':' && text[1] != ':') ReadLabel(text + 1, label);
}

void GotoTargetOf(const char *operands, char label[LabelLength + 1]) {
    const char *target = SkipSeparators(operands);
    ReadLabel(target + (*target == ':' ? 1 : 0), label);
}
