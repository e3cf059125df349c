// Merging line files into the file sections of the configuration file.
//
// A line file is a plain text file; its non-blank lines are linked into the
// LineList after the last entry line of a file section, each tagged with
// the new configuration's ID as its flag expression: TAB, ID, TAB, then the
// line as read.
#pragma once

#include <cstdint>

#include "config/document.h"
#include "config/sharing.h"

// Whether Enmix can make a section of the name: its header must be one
// piece of a line.
bool FitsNewSection(const char *name);

// Merges the line file at path into the named section, which is made at the
// end of the file when there is none. 1 when merged; 0 with ErrorText and
// ErrorCode set when the line file cannot be used or the new section's name
// cannot be written. Nothing in the document changes on failure.
int AddFileSection(const char *section, const char *path, char id);

// AddFileSection, sharing: the configuration's lines in the section become
// exactly the line file's, taking part in the lines that are there already
// where it can (config/sharing.h). 0 with ErrorText and ErrorCode set as
// AddFileSection, or with *refusedLine set to the number of a line that
// cannot leave the configuration (as the reader counted lines); nothing is
// saved then.
int ShareFileSection(const char *section, const char *path, const ShareTarget &target, std::int32_t *refusedLine);
