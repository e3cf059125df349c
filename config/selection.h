// What a configuration takes part in: the lines of a file section that its
// IDs make true.
#pragma once

#include <cstring>
#include <string_view>

#include "config/document.h"

// The text a line gives its file, from the text of its first piece: what
// follows the expression and its separator. The separator is the white
// space after the expression up to and including its first TAB, or all of
// it when it holds no TAB: "\tN\t   BUFFERS=20" gives "   BUFFERS=20",
// "A  \tx" gives "x".
const char *EntryText(const Node *line);

// Whether the entry line takes part in the configuration whose IDs are the
// characters of ids and moreIds (either may be null): its expression is
// well-formed and holds. A later piece of a physical line longer than a
// piece is the middle of that line and takes part in nothing of its own.
bool TakesPart(const ConfigType *entry, const char *ids, const char *moreIds);

// Calls visit with each part of the text of the physical line that begins
// at the entry's line, in order, as string views: EntryText of the first
// piece, then every later piece as it stands, without the line feed that
// ends the line.
// The text without the line feed that ends it, if any.
inline std::string_view WithoutLineEnd(const char *text) {
    std::string_view part(text);
    if (!part.empty() && part.back() == '\n') part.remove_suffix(1);
    return part;
}

template <typename Visit>
void ForEachLinePart(const Node *line, Visit visit) {
    visit(WithoutLineEnd(EntryText(line)));
    for (const Node *piece = NextPiece(line); piece != nullptr; piece = NextPiece(piece))
        visit(WithoutLineEnd(piece->name));
}

// A line of a file section as a configuration has it: its text (the name),
// and the entry line it comes from.
struct SelectedLine : Node {
    const ConfigType *entry;
};

// A new record of the entry whose name is the text of the physical line
// that begins at the entry's line (EntryText, then the later pieces as
// they stand), without its line end. Null when memory runs out.
SelectedLine *SelectLine(const ConfigType *entry);

// The lines of the section that take part in the configuration whose IDs
// are the characters of ids and moreIds (either may be null), in file
// order, as a new list of SelectedLine records whose names are the lines'
// texts without their line ends: every entry line that TakesPart.
// A physical line longer than a piece is one line: the expression of
// its first piece decides, and its text goes on with the later pieces as
// they stand. Null when memory runs out. The list and its lines live in
// the space until ReleaseDocument; ListFree only empties the list.
List *SectionLines(const FileType *section, const char *ids, const char *moreIds);
