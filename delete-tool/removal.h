// Removing a configuration from the loaded Document.
//
// A configuration is a record of the MenuList. Its IDs are taken out of the
// flag expression of every file-section line, each with one operator next
// to it, in the record's token copy and in the line text alike; a line whose
// expression becomes empty is dropped, and so is the menu line. The line
// text keeps its length: the characters taken out of an expression come back
// as blanks right after it, so that the line's content keeps its column.
//
// A physical line longer than a piece is several LineList nodes. A later
// piece is the middle of a line and is never edited; dropping a line drops
// every piece of it.
#pragma once

#include "config/document.h"
// How one line's IDs are taken out, by which DeleteConfiguration settles
// every file-section line and StripIdFromLine strips one, is
// config/stripping.h, below the programs so that Enmix can share it.
// CloseGap is declared there, and comes with this header.
#include "config/stripping.h"

// The IDs that only one configuration holds: FindUniqueIds fills it.
struct UniqueIds {
    char text[LineBufferSize];
};

// Strips the IDs that only this configuration holds from every file section,
// drops its menu line and prints "Configuration \"%s\" deleted.\n". The
// record stays in the MenuList with an empty name and token.
void DeleteConfiguration(ConfigType *entry);

// Fills ids with the IDs of the entry's token that no other record of the
// MenuList holds, in token order, and returns its text. Only letters and
// digits are IDs; any other character of a menu token is never stripped.
char *FindUniqueIds(const ConfigType *entry, UniqueIds *ids);

// Takes every id (a letter or digit, never NUL) out of a file-section
// record's expression, in its token copy and its line, and drops the line
// when the expression becomes empty. A line whose token copy does not hold
// the id is not looked at; one that does not begin with the token copy is
// reported and left alone, and a later piece of a long line is never
// touched.
void StripIdFromLine(char id, ConfigType *record);
