// Sharing lines between configurations: a configuration's lines in a file
// section become exactly the lines of a line file, taking part in the lines
// that are there already where it can, so that the fewest lines are added.
//
// The line file's lines are paired with the section's candidate lines, in
// order on both sides, as many as can be, then as many of those the
// configuration takes part in already, then the earliest in the file. A
// candidate is an entry line of one piece whose expression draws no reader
// warning and whose text (as a configuration has it) is byte for byte that
// of a line of the line file. A paired line gets the configuration's ID
// (its expression e becomes e|X); a line of the line file without a pair
// becomes a new tagged line right after the configuration's line before it;
// a line of the configuration that is not paired leaves it (e becomes
// e&-X, or (e)&-X when e has an OR outside parentheses; a line of its ID
// alone, such as one an earlier line file of the run added, goes). The ID
// is the configuration's alone, so every other configuration keeps its
// lines.
#pragma once

#include "config/document.h"

// The configuration whose lines are shared.
struct ShareTarget {
    const char *ids;    // its IDs (its menu token): it takes part in a line they make true
    char tag;           // the ID that paired and new lines get: one that it alone has
    const char *strip;  // when its lines are replaced: the IDs it alone has; null for a new one
};

// What a sharing did to the section.
struct ShareCount {
    int shared;    // lines of the line file that a line already there stands for
    int added;     // new tagged lines
    int takenOut;  // lines of the configuration that no longer take part in it
};

// Makes the lines of the section that the configuration takes part in
// exactly the lines of the list, in order: nodes whose names are a line
// file's non-blank lines, with their line feeds (the last may have none).
// The nodes are used for the new lines. A line of a configuration being
// replaced that is not paired first loses the IDs the configuration alone
// has, as a deletion takes them out (config/stripping.h); one that still
// takes part in it then leaves it as above. False when memory runs out
// (Failed::Memory), or when a line of the configuration cannot leave it
// (Failed::CannotLeave at its line): its expression would draw a reader
// warning or no longer fit in one piece; the run must stop then. Prints
// nothing.
bool ShareLines(FileType *section, const ShareTarget &target, List *lines, ShareCount *count, Failure *failure);
