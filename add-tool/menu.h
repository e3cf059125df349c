// The new configuration's ID (config/additions.h ChooseId) and its line in
// the menu section, as Enmix adds them.
#pragma once

#include "config/additions.h"
#include "support/lists.h"

// AddMenuEntry, saying so when verbose; the run ends when memory runs out.
void AddMenuLine(List *menu, const char *name, char id);
