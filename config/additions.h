// What the tools add to a document: a configuration's ID and menu line, and
// a file section at the end of the file. The records follow the lines, so
// that a second addition of a run sees the first.
#pragma once

#include "config/document.h"

// The ID for a new configuration: the upper-cased first letter of its name
// if no menu record uses it, else the first free letter from 'A' on; 0 when
// all 26 are in use. Digits are never chosen.
char ChooseId(const char *name);

// Links the menu line TAB, ID, TAB, name, LF into the LineList after the
// last menu entry's line, or after a new "[menu]" line at the top of the
// file when the menu has no entries, and adds its record to the MenuList.
// The name must fit the line (LongestConfigName). False when memory runs
// out.
bool AddMenuEntry(const char *name, char id);

// Makes a file section of the name at the end of the file, its header
// "[file=name]" the last line. Null when memory runs out.
FileType *AddSectionAtEnd(const char *name);
