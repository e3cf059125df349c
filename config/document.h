// The configuration file in memory.
//
// Every physical line of the file is a Node of the LineList, in file order,
// whose text is the line exactly as read (its line feed included). On top of
// it the reader builds the parsed records: a ConfigType for every entry line
// of the menu section (in the MenuList) and of each file section (in that
// FileType's entries), and a FileType for every file section (in the
// SectionList); each record points at its line. The tools change the file
// only through the LineList, and the writer writes the LineList alone: a
// null or emptied text writes nothing.
//
// The file is read at once into one block of the space (support/space.h),
// and the lines stay there: a line's text is NUL-terminated in place where
// the CR of its CR LF left room, and only a line without that room is
// copied. The nodes, the records and every other text of the document are
// carved from the space after it and go with the document as a whole:
// nothing of it is freed on its own.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/failure.h"
#include "support/limits.h"
#include "support/lists.h"
#include "support/textfile.h"

// An entry line: a configuration of the menu, or a line of a file section.
struct ConfigType : Node {
    // name: for a menu entry a copy of its content, the configuration's
    // name. A file-section entry has none: its content, the text of the
    // target file's line after its expression, stays in its line
    // (EntryContent), and no tool changes it on its own.
    Ref<char> token;          // the first word, upper-cased: IDs or a flag expression
    Ref<Node> line;           // the LineList node of the entry's line
    std::int32_t lineNumber;  // the number of that line, as the reader counts lines
    // The line is a later piece of a physical line longer than a piece: the
    // piece before it, as read, had no line feed.
    bool continued;
};

// A file section, opened by a "[file=" line.
struct FileType : Node {
    // name: the section name as read.
    List entries;             // ConfigType records of the section's entry lines
    Ref<Node> headerLine;     // the LineList node of the "[file=" line
    std::int32_t lineNumber;  // the number of that line
};

struct ConfigDocument {
    List *LineList;  // made empty by NewDocument and ReleaseDocument
    List *MenuList;
    List *SectionList;
    std::int32_t lineNumber;    // lines read so far
    std::int32_t warningCount;  // warnings the reader printed
    Node *currentLine;          // the LineList node of the line read last
    bool endMark;               // the file ended in the DOS end-of-file mark
    std::size_t start;          // the space's mark where the document begins
};

// The one document of a run, which the tools read into and change: global,
// as the tools' routines share it for the whole run.
extern ConfigDocument Document;

// Makes the Document a new, empty one, carved from the space from here on:
// no lines, an empty menu and no file sections. False when memory runs
// out, with Failed::Memory.
bool NewDocument(Failure *failure);

// Releases everything the Document holds, and all else carved from the
// space after it began, and leaves an empty LineList. The programs keep
// their document to the end; tests and fuzzers read many.
void ReleaseDocument();

// An unlinked file section named with a copy of the name, its entries
// empty. Null when memory runs out.
FileType *NewSection(std::string_view name);

// The one menu record whose whole token is the ID, a letter in either case
// or a digit; null when no record's is, or more than one record's.
ConfigType *OnlyConfigurationWithId(char id);

// A physical line longer than a piece of LineBufferSize characters is
// several LineList nodes: each piece but the last has no line feed.

// The content of an entry as the reader found it in the entry's line: what
// follows the token and the white space after it, less the white space at
// its end.
std::string_view EntryContent(const ConfigType *entry);

// True when the text ends in a line feed, so that it ends its physical line.
bool EndsLine(const char *text);

// The next piece of the physical line that holds the piece, or null when
// the piece ends that line: it ends in a line feed, it was emptied (its line
// was dropped), or it is the file's last line.
Node *NextPiece(const Node *piece);

// The node after which a new line can be linked as a line of its own: the
// last piece of the physical line that holds anchor, which gets a line feed
// when it is the file's last line and has none (unless it was dropped).
// Null when memory runs out.
Node *LineEnd(Node *anchor);

// Empties every piece of the physical line that begins at the node, so that
// the writer drops the whole line.
void DropLine(Node *line);

// Where the reader's warnings go as it finds them: the routine is called
// with the context, the number of the malformed line as the reader counts
// lines, and the text of its warning ("Malformed Config Line\n").
struct ReaderReport {
    void (*warning)(void *context, std::int32_t line, const char *text);
    void *context;
};

// Reads the whole held file (support/filelock.h) into a new Document: the
// file that was held, whatever its name leads to now, reporting a numbered
// warning
// for every malformed line. 0 on success; 1 when it failed, with the
// failure: Failed::Open, Failed::Read, Failed::NulCharacter at its line, or
// when memory ran out Failed::Memory for the document, Failed::LineMemory,
// Failed::SectionMemory (with the line's text or the section's name) or
// Failed::EntryMemory for the record of a line.
int ReadConfigFile(const HeldFile *file, const ReaderReport *report, Failure *failure);

// Replaces the held file with the LineList, in its directory: where its
// name no longer leads to the file that was held, nothing is written
// (Failed::Replaced). 0 on success; 1 with the failure of the save
// (support/textfile.h), the file as it was unless the failure is
// Failed::SyncDirectory.
int WriteConfigFile(const HeldFile *file, Failure *failure);
