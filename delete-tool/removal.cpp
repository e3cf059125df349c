#include "delete-tool/removal.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "support/dosstr.h"

char UniqueIds[256];

namespace {

char *SkipWhiteSpace(char *text) {
    while (IsWhiteSpace(static_cast<unsigned char>(*text))) ++text;
    return text;
}

// Whether an id is held by a menu record other than the entry itself.
bool HeldByAnother(const ConfigType *entry, char id) {
    for (ConfigType *other : ListRecords<ConfigType>(Document.MenuList))
        if (other != entry && std::strchr(other->token, id) != nullptr) return true;
    return false;
}

// Removes count characters at the same offset from the token copy and from
// the word of the line text that begins with it.
void RemoveAt(char *token, char *word, std::size_t offset, std::uint16_t count) {
    CloseGap(token + offset, count, '\0');
    CloseGap(word + offset, count, ' ');
}

// Takes out the id at offset at of the token copy, or one operator next to
// it: the first rule that fits wins. Removing a '-' or a pair of parentheses
// leaves the id where it is, for the next round to find with its new
// neighbours.
void StripOnce(char *token, char *word, std::size_t at) {
    char before = at > 0 ? token[at - 1] : '\0';
    char after = token[at + 1];
    if (before == '-') {
        RemoveAt(token, word, at - 1, 1);
    } else if (before == '(' && after == ')') {
        RemoveAt(token, word, at + 1, 1);
        RemoveAt(token, word, at - 1, 1);
    } else if (before == '&') {
        RemoveAt(token, word, at - 1, 2);
    } else if (after == '&') {
        RemoveAt(token, word, at, 2);
    } else if (before == '|') {
        RemoveAt(token, word, at - 1, 2);
    } else if (after == '|') {
        RemoveAt(token, word, at, 2);
    } else {
        RemoveAt(token, word, at, 1);
    }
}

// Strips an id from every line of every file section, in file order.
void StripIdFromSections(char id) {
    for (FileType *section : ListRecords<FileType>(Document.SectionList))
        for (ConfigType *record : ListRecords<ConfigType>(&section->entries)) StripIdFromLine(id, record);
}

}  // namespace

void CloseGap(char *position, std::uint16_t count, char fill) {
    char *end = position;
    while (*end != '\0' && !IsWhiteSpace(static_cast<unsigned char>(*end))) ++end;
    std::size_t left = static_cast<std::size_t>(end - position);
    std::size_t removed = count < left ? count : left;
    std::memmove(position, position + removed, left - removed);
    std::memset(end - removed, fill, removed);
}

char *FindUniqueIds(const ConfigType *entry) {
    std::size_t length = 0;
    // A token is shorter than the buffer, since it comes from one piece of a
    // line; the bound holds whatever made the record.
    for (const char *id = entry->token; *id != '\0' && length < sizeof UniqueIds - 1; ++id)
        if (IsLetterOrDigit(static_cast<unsigned char>(*id)) && !HeldByAnother(entry, *id)) UniqueIds[length++] = *id;
    UniqueIds[length] = '\0';
    return UniqueIds;
}

void StripIdFromLine(char id, ConfigType *record) {
    // A later piece of a long line is the middle of that line, not an entry.
    if (record->continued) return;
    char *word = SkipWhiteSpace(record->line->name);
    if (strnicmp(record->token, word, std::strlen(record->token)) != 0) {
        std::printf("Error: IDs don't match!?! %s\n", word);
        return;
    }
    while (char *found = std::strchr(record->token, id))
        StripOnce(record->token, word, static_cast<std::size_t>(found - record->token));
    if (record->token[0] == '\0') DropLine(record->line);
}

void DeleteConfiguration(ConfigType *entry) {
    for (const char *id = FindUniqueIds(entry); *id != '\0'; ++id) StripIdFromSections(*id);
    std::printf("Configuration \"%s\" deleted.\n", entry->name);
    entry->token[0] = '\0';
    entry->name[0] = '\0';
    // A later piece is the middle of another line, which stays.
    if (!entry->continued) DropLine(entry->line);
}
