// The verbs that print what the file holds: list and show.
#pragma once

#include "boot-tool/commandline.h"
#include "config/document.h"

// Prints one line per menu record, in file order: its token, TAB, its name.
void PrintConfigurations();

// list: PrintConfigurations of the file.
int ListConfigurations(const BootmixRequest *request);

// show "Configuration" [section]: the lines the configuration takes part
// in, one per line. With a section, those of the sections of that name (or,
// when there is none, of its base name), else those of every file section,
// each after its header line.
int ShowConfiguration(const BootmixRequest *request);

// The sections that a name given on the command line stands for, in file
// order: those of that name, ignoring case; when there is none, those
// whose base name is the name's, as Enmix matches C:\CONFIG.SYS to
// CONFIG.SYS. The routine is called with each; false when there is none.
bool ForSectionsNamed(const char *name, void (*routine)(const FileType *section, void *context), void *context);
