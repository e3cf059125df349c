#include "delete-tool/removal.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "cmdline/toolvoice.h"
#include "config/flagexpr.h"
#include "support/dosstr.h"

namespace {

// Whether an id is held by a menu record other than the entry itself.
bool HeldByAnother(const ConfigType *entry, char id) {
    for (ConfigType *other : ListRecords<ConfigType>(Document.MenuList))
        if (other != entry && std::strchr(other->token, id) != nullptr) return true;
    return false;
}

// Removes count characters at the same offset from the token copy and from
// the word of the line text that begins with it, if there is one.
void RemoveAt(char *token, char *word, std::size_t offset, std::uint16_t count) {
    CloseGap(token + offset, count, '\0');
    if (word != nullptr) CloseGap(word + offset, count, ' ');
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

// Takes every id out of the token copy and the word alike.
void StripIdFromWord(char id, char *token, char *word) {
    while (char *found = std::strchr(token, id)) StripOnce(token, word, static_cast<std::size_t>(found - token));
}

// The word of the record's line that begins with its token copy, case
// ignored; null when the line does not begin with it.
char *ExpressionWord(const ConfigType *record) {
    char *word = SkipWhiteSpace(record->line->name);
    return strnicmp(record->token, word, std::strlen(record->token)) == 0 ? word : nullptr;
}

// The characters of a text, for a lookup per character: every line's
// expression is searched for the IDs being deleted.
struct CharacterSet {
    bool holds[256];
};

constexpr CharacterSet SetOf(const char *text) {
    CharacterSet set{};
    for (const char *c = text; *c != '\0'; ++c) set.holds[static_cast<unsigned char>(*c)] = true;
    return set;
}

bool HoldsAny(const char *text, const CharacterSet &set) {
    for (const char *c = text; *c != '\0'; ++c)
        if (set.holds[static_cast<unsigned char>(*c)]) return true;
    return false;
}

// Collects the IDs other than the stripped ones that the expression names,
// each once, in the order they first stand. False when there are more than
// a truth table covers.
bool OtherIds(const char *expression, const CharacterSet &stripped, char (&others)[TruthTableIds + 1]) {
    int count = 0;
    others[0] = '\0';
    for (const char *c = expression; *c != '\0'; ++c) {
        if (!IsLetterOrDigit(static_cast<unsigned char>(*c)) || stripped.holds[static_cast<unsigned char>(*c)] ||
            IndexOf(others, *c) >= 0)
            continue;
        if (count == TruthTableIds) return false;
        others[count++] = *c;
        others[count] = '\0';
    }
    return true;
}

// What deleting the ids does to a line that names one of them.
enum Settlement {
    StripText,   // the textual rules: the line keeps its meaning for every other configuration
    DropWhole,   // no configuration that stays takes part in the line
    KeepAsItIs,  // the rules would change its meaning; as it stands it still holds for the same ones
};

// Compares the textual result with the expression as it stands, the
// stripped IDs false, for every assignment to the other IDs it names. An
// expression that draws a reader warning, like an empty one, takes part in
// no configuration: one that stays so keeps the textual rules as they
// stand, and one whose result would take part in some is kept as it is. An
// expression that names more other IDs than a truth table covers is kept.
Settlement SettleLine(const char *ids, const CharacterSet &idSet, const ConfigType *record) {
    static constexpr CharacterSet AndOrNot = SetOf("&-");
    FlagStatus status, strippedStatus;
    // Under ORs and parentheses alone the textual result always agrees.
    if (!HoldsAny(record->token, AndOrNot) && FlagExpressionStatus(record->token) == FlagExpressionOk) return StripText;
    char stripped[LineBufferSize];
    std::size_t length = std::strlen(record->token);
    if (length >= sizeof stripped) return KeepAsItIs;  // a token comes from one piece: never so
    std::memcpy(stripped, record->token, length + 1);
    for (const char *id = ids; *id != '\0'; ++id) StripIdFromWord(*id, stripped, nullptr);
    char others[TruthTableIds + 1];
    bool fits = OtherIds(record->token, idSet, others);
    TruthTable before = TabulateFlagExpression(record->token, fits ? others : "", &status);
    TruthTable after = TabulateFlagExpression(stripped, fits ? others : "", &strippedStatus);
    if (status != FlagExpressionOk && strippedStatus != FlagExpressionOk) return StripText;
    if (!fits) return KeepAsItIs;
    if (after == before) return StripText;
    return status == FlagExpressionOk && before == AlwaysFalse ? DropWhole : KeepAsItIs;
}

// Takes the ids out of the token copy and the word, and drops the line
// when the expression becomes empty.
void StripIdsFromEntry(const char *ids, ConfigType *record, char *word) {
    for (const char *id = ids; *id != '\0'; ++id) StripIdFromWord(*id, record->token, word);
    if (record->token[0] == '\0') DropLine(record->line);
}

// Strips the ids from one file-section line, or drops or keeps it whole
// where the textual rules would change what it means for a configuration
// that stays.
void StripIdsFromLine(const char *ids, const CharacterSet &idSet, ConfigType *record) {
    // A later piece of a long line is the middle of that line, not an entry.
    if (record->continued || !HoldsAny(record->token, idSet)) return;
    char *word = ExpressionWord(record);
    if (word == nullptr) {
        for (const char *id = ids; *id != '\0'; ++id) StripIdFromLine(*id, record);  // each reports it
        return;
    }
    switch (SettleLine(ids, idSet, record)) {
    case KeepAsItIs: return;
    case DropWhole:
        record->token[0] = '\0';
        DropLine(record->line);
        return;
    case StripText: StripIdsFromEntry(ids, record, word); return;
    }
}

}  // namespace

void CloseGap(char *position, std::uint16_t count, char fill) {
    char *end = SkipWord(position);
    std::size_t left = static_cast<std::size_t>(end - position);
    std::size_t removed = count < left ? count : left;
    std::memmove(position, position + removed, left - removed);
    std::memset(end - removed, fill, removed);
}

char *FindUniqueIds(const ConfigType *entry, UniqueIds *ids) {
    std::size_t length = 0;
    // A token is shorter than the text, since it comes from one piece of a
    // line; the bound holds whatever made the record.
    for (const char *id = entry->token; *id != '\0' && length < sizeof ids->text - 1; ++id)
        if (IsLetterOrDigit(static_cast<unsigned char>(*id)) && !HeldByAnother(entry, *id)) ids->text[length++] = *id;
    ids->text[length] = '\0';
    return ids->text;
}

void StripIdFromLine(char id, ConfigType *record) {
    // A later piece of a long line is the middle of that line, not an entry.
    if (record->continued || std::strchr(record->token, id) == nullptr) return;

    char *word = ExpressionWord(record);
    if (word == nullptr) {
        std::printf(IdsDontMatchLine, SkipWhiteSpace(record->line->name));
        return;
    }
    const char ids[] = {id, '\0'};
    StripIdsFromEntry(ids, record, word);
}

void DeleteConfiguration(ConfigType *entry) {
    UniqueIds unique;
    const char *ids = FindUniqueIds(entry, &unique);
    CharacterSet idSet = SetOf(ids);
    for (FileType *section : ListRecords<FileType>(Document.SectionList))
        for (ConfigType *record : ListRecords<ConfigType>(&section->entries)) StripIdsFromLine(ids, idSet, record);
    std::printf(DeletedLine, entry->name.get());
    entry->token[0] = '\0';
    entry->name[0] = '\0';
    // A later piece is the middle of another line, which stays.
    if (!entry->continued) DropLine(entry->line);
}
