// The new configuration's ID and its line in the menu section.
#pragma once

#include "support/limits.h"
#include "support/lists.h"

// The ID for a new configuration: the upper-cased first letter of its name
// if no menu record uses it, else the first free letter from 'A' on; 0 when
// all 26 are in use. Digits are never chosen.
char ChooseId(const char *name);

// Links the menu line TAB, ID, TAB, name, LF into the LineList after the
// last menu entry's line, or after a new "[menu]" line at the top of the
// file when the menu has no entries.
void AddMenuLine(List *menu, const char *name, char id);
