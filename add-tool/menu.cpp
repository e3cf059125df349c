#include "add-tool/menu.h"

#include <cstdio>

#include "add-tool/enmix.h"
#include "cmdline/toolvoice.h"

void AddMenuLine(List *menu, const char *name, char id) {
    if (Verbose && ListIsEmpty(menu)) std::printf(NewMenuLine);
    if (Verbose) std::printf(AddingLine, name);
    if (!AddMenuEntry(name, id)) OutOfMemory("menu");
}
