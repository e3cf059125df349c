// Text files as DOS writes them. On disk a line ends in CR LF; in memory in
// LF alone.
//
// Reading: each CR LF pair becomes LF, also when the CR ends one piece and
// the LF begins the next read; a lone CR is an ordinary character. A byte 26
// that is the very last byte of the file is the DOS end-of-file mark: it is
// not text, and the file remembers that it was there. Every other byte is
// kept, a byte 26 elsewhere included.
//
// Writing goes to a new file beside the target that replaces the target
// only when everything has been written and synced, so that the target is
// either as it was or completely rewritten (support/replacement.h). Every
// LF is written as CR LF.
#pragma once

#include <sys/stat.h>

#include <cstddef>

constexpr unsigned char DosEndMark = 26;

struct TextFile {
    int fd = -1;
    const char *path = nullptr;  // as given to open, for messages
    bool writing = false;
    bool failed = false;   // a read or write of the file failed
    bool ended = false;    // reading: no byte is left in the file
    bool endMark = false;  // reading: the file ended in the end-of-file mark
    bool nulRead = false;  // reading: the last piece held a NUL byte
    int error = 0;         // why the file failed: the errno value of the first failure
    char *tempPath = nullptr;    // writing: the new file
    char *targetPath = nullptr;  // writing: the file it replaces, links resolved
    bool targetExists = false;   // writing: there is such a file, as target tells
    struct stat target {};
    bool replaced = false;       // writing: the new file is in the target's place
    char *loaded = nullptr;      // reading at once: the next byte TextTakeLine takes
    char *loadedEnd = nullptr;   // reading at once: the end of the text
    const char *firstNul = nullptr;  // reading at once: the first NUL of the text, or null
    std::size_t start = 0, end = 0;
    unsigned char buffer[65536];

    TextFile() = default;
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;
    ~TextFile();
};

// Opens a file for reading in text mode ("r" or "rt"). False when it
// cannot be opened; file->error says why.
bool TextOpen(TextFile *file, const char *path);

// Reads the next piece of a line as fgets does: up to size - 1 characters,
// ending after the first LF. Null at the end of the file and when reading
// fails (then file->failed is set and file->error says why).
char *TextGets(char *buffer, int size, TextFile *file);

// Reads the rest of the file at once into a new block of the space
// (support/space.h), the end-of-file mark left out, for TextTakeLine. Null
// when reading fails or memory runs out; file->error says why.
char *TextLoad(TextFile *file);

// A piece of a line taken from the text TextLoad read.
struct TextPiece {
    char *text;          // where it stands in the text
    std::size_t length;  // its characters
    // The piece is NUL-terminated where it stands: the CR of its CR LF, or
    // the end of the text, left room for the NUL. Otherwise the byte after
    // it is the next piece's first.
    bool terminated;
};

// Takes the next piece of a line of the loaded text, as TextGets reads it
// with a buffer of size characters: at most size - 1 characters, ending
// after the first LF, each CR LF folded into LF where it stands. Sets
// file->nulRead for the piece that holds the text's first NUL, where a
// reader stops. False at the end of the text.

bool TextTakeLine(TextFile *file, std::size_t size, TextPiece *piece);

// Starts the replacement of the file at path (a symbolic link is followed to
// the file it names). The new file is made with the mode 0600 beside a file
// that is there, else with 0666 less what the umask or the directory's
// default ACL take away. False when the new file cannot be made;
// file->error says why (ENOMEM when memory ran out).
bool TextCreate(TextFile *file, const char *path);

// Writes a text, every LF as CR LF. Failures show in TextCommit.
void TextPuts(const char *text, TextFile *file);

// Gives the new file the target's owner, mode and extended attributes,
// syncs it, renames it over the target and syncs the directory. False on
// any failure, with file->error saying why: before the rename with the new
// file removed and the target untouched; after it (file->replaced) when
// the directory could not be synced.
bool TextCommit(TextFile *file);

// Closes the file. A replacement that was not committed is removed.
void TextClose(TextFile *file);
