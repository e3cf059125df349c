// Taking IDs out of the flag expression of a file-section line, as deleting
// a configuration takes out the IDs that no other configuration has.
//
// An ID is taken out of the record's token copy and of the line text alike,
// with one operator next to it (the textual rules). The line text keeps its
// length: the characters taken out of the expression come back as blanks
// right after it, so that the line's content keeps its column. A line whose
// expression becomes empty is dropped. Settling a line applies the textual
// rules only where they keep what the line means for every configuration
// that stays (the sound rules); elsewhere the line is dropped whole when no
// configuration that stays takes part in it, and kept as it is otherwise.
//
// A later piece of a long line is the middle of that line and is never
// looked at. Nothing here prints.
#pragma once

#include <cstdint>

#include "config/document.h"

// The characters of a text, for a lookup per character.
struct CharacterSet {
    bool holds[256];
};

constexpr CharacterSet SetOf(const char *text) {
    CharacterSet set{};
    for (const char *c = text; *c != '\0'; ++c) set.holds[static_cast<unsigned char>(*c)] = true;
    return set;
}

// Whether the text holds a character of the set.
inline bool HoldsAny(const char *text, const CharacterSet &set) {
    for (const char *c = text; *c != '\0'; ++c)
        if (set.holds[static_cast<unsigned char>(*c)]) return true;
    return false;
}

// The IDs to take out, letters or digits, in the order of the text, with
// the set of them, made once for all the lines they are taken out of.
struct IdsToStrip {
    const char *text;  // the caller's, which must outlive the record
    CharacterSet set;
};

constexpr IdsToStrip IdsOf(const char *ids) { return {ids, SetOf(ids)}; }

// What taking IDs out of a line did to it.
enum LineSettlement {
    LineUntouched,   // a later piece of a long line, or a line that names none of the IDs
    LineMismatched,  // the line does not begin with its token copy, case ignored: left alone
    LineStripped,    // the IDs are out of its expression, and something of it is left
    LineDropped,     // its token copy is empty and every piece of its physical line dropped
    LineKept,        // the textual rules would change what it means: kept as it is
};

// The IDs of the menu record's token that no other menu record holds, in
// token order, in the text ids of the given size: letters and digits only,
// the IDs a deletion takes out.
void OwnIds(const ConfigType *entry, char *ids, std::size_t size);

// SettleLine for the first piece of a line that names one of the IDs.
LineSettlement SettleNamingLine(const IdsToStrip &ids, ConfigType *record);

// Settles one file-section record for the IDs as Unmix does when it deletes
// the configuration that alone has them: the textual rules where they keep
// every other configuration's lines as they were, else the line dropped
// whole when no configuration that stays takes part in it, else kept as it
// is. Inline, so that the many lines that name none of the IDs cost no call.
inline LineSettlement SettleLine(const IdsToStrip &ids, ConfigType *record) {
    // A later piece of a long line is the middle of that line, not an entry.
    if (record->continued || !HoldsAny(record->token, ids.set)) return LineUntouched;
    return SettleNamingLine(ids, record);
}

// Takes one id out of a file-section record by the textual rules alone,
// whatever that does to what the line means.
LineSettlement StripIdByText(char id, ConfigType *record);

// Removes count characters at position from the word holding them (up to
// the first white space or the end of the text): the rest of the word moves
// left and count fill characters follow it, so nothing behind the word
// moves. The count is cut to the characters left in the word.
void CloseGap(char *position, std::uint16_t count, char fill);
