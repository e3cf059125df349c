#include "config/stripping.h"

#include <cstddef>
#include <cstring>

#include "config/flagexpr.h"
#include "support/dosstr.h"

namespace {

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

// What taking the ids out comes to for a line that names one of them:
// LineStripped where the textual rules keep its meaning for every other
// configuration, LineDropped where no configuration that stays takes part
// in it, LineKept where the rules would change its meaning and as it
// stands it still holds for the same ones. Compares the textual result
// with the expression as it stands, the stripped IDs false, for every
// assignment to the other IDs it names. An expression that draws a reader
// warning, like an empty one, takes part in no configuration: one that
// stays so keeps the textual rules as they stand, and one whose result
// would take part in some is kept as it is. An expression that names more
// other IDs than a truth table covers is kept. Inline in SettleNamingLine,
// which the compiler would not do for its large frame: a call for every
// line that names an ID costs half a percent of an Unmix run.
[[gnu::always_inline]] inline LineSettlement ChooseSettlement(const IdsToStrip &ids, const ConfigType *record) {
    static constexpr CharacterSet AndOrNot = SetOf("&-");
    FlagStatus status, strippedStatus;
    // Under ORs and parentheses alone the textual result always agrees.
    if (!HoldsAny(record->token, AndOrNot) && FlagExpressionStatus(record->token) == FlagExpressionOk)
        return LineStripped;
    char stripped[LineBufferSize];
    std::size_t length = std::strlen(record->token);
    if (length >= sizeof stripped) return LineKept;  // a token comes from one piece: never so
    std::memcpy(stripped, record->token, length + 1);
    for (const char *id = ids.text; *id != '\0'; ++id) StripIdFromWord(*id, stripped, nullptr);
    char others[TruthTableIds + 1];
    bool fits = OtherIds(record->token, ids.set, others);
    TruthTable before = TabulateFlagExpression(record->token, fits ? others : "", &status);
    TruthTable after = TabulateFlagExpression(stripped, fits ? others : "", &strippedStatus);
    if (status != FlagExpressionOk && strippedStatus != FlagExpressionOk) return LineStripped;
    if (!fits) return LineKept;
    if (after == before) return LineStripped;
    return status == FlagExpressionOk && before == AlwaysFalse ? LineDropped : LineKept;
}

// Takes the ids out of the token copy and the word, and drops the line
// when the expression becomes empty.
LineSettlement StripIdsFromEntry(const char *ids, ConfigType *record, char *word) {
    for (const char *id = ids; *id != '\0'; ++id) StripIdFromWord(*id, record->token, word);
    if (record->token[0] != '\0') return LineStripped;
    DropLine(record->line);
    return LineDropped;
}

}  // namespace

LineSettlement SettleNamingLine(const IdsToStrip &ids, ConfigType *record) {
    char *word = ExpressionWord(record);
    if (word == nullptr) return LineMismatched;
    LineSettlement settlement = ChooseSettlement(ids, record);
    if (settlement == LineStripped) return StripIdsFromEntry(ids.text, record, word);
    if (settlement == LineDropped) {
        record->token[0] = '\0';
        DropLine(record->line);
    }
    return settlement;
}

LineSettlement StripIdByText(char id, ConfigType *record) {
    // A later piece of a long line is the middle of that line, not an entry.
    if (record->continued || std::strchr(record->token, id) == nullptr) return LineUntouched;
    char *word = ExpressionWord(record);
    if (word == nullptr) return LineMismatched;
    const char ids[] = {id, '\0'};
    return StripIdsFromEntry(ids, record, word);
}

void CloseGap(char *position, std::uint16_t count, char fill) {
    char *end = SkipWord(position);
    std::size_t left = static_cast<std::size_t>(end - position);
    std::size_t removed = count < left ? count : left;
    std::memmove(position, position + removed, left - removed);
    std::memset(end - removed, fill, removed);
}

void OwnIds(const ConfigType *entry, char *ids, std::size_t size) {
    std::size_t length = 0;
    for (const char *id = entry->token; *id != '\0' && length + 1 < size; ++id) {
        if (!IsLetterOrDigit(static_cast<unsigned char>(*id))) continue;
        bool another = false;
        for (const ConfigType *other : ListRecords<ConfigType>(Document.MenuList))
            if (other != entry && std::strchr(other->token, *id) != nullptr) {
                another = true;
                break;
            }
        if (!another) ids[length++] = *id;
    }
    ids[length] = '\0';
}
