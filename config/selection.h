// What a configuration takes part in: the lines of a file section that its
// IDs make true.
#pragma once

#include "config/document.h"

// The text a line gives its file, from the text of its first piece: what
// follows the expression and its separator. The separator is the white
// space after the expression up to and including its first TAB, or all of
// it when it holds no TAB: "\tN\t   BUFFERS=20" gives "   BUFFERS=20",
// "A  \tx" gives "x".
const char *EntryText(const Node *line);

// The lines of the section that take part in the configuration whose IDs
// are the characters of ids and moreIds (either may be null), in file
// order, as a new list of nodes whose names are the lines' texts without
// their line ends: every entry line whose expression is well-formed and
// holds. A physical line longer than a piece is one line: the expression of
// its first piece decides, and its text goes on with the later pieces as
// they stand. Null when memory runs out; ListFree releases the list.
List *SectionLines(const FileType *section, const char *ids, const char *moreIds);
