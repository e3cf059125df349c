// Text files as DOS writes them. On disk a line ends in CR LF; in memory in
// LF alone.
//
// Reading takes the whole file at once (TextLoad) and then a piece of a
// line at a time (TextTakeLine): each CR LF pair becomes LF; a lone CR is
// an ordinary character. A byte 26 that is the very last byte of the file
// is the DOS end-of-file mark: it is not text, and the reader remembers
// that it was there. Every other byte is kept, a byte 26 elsewhere
// included.
//
// Writing goes to a new file beside the target that replaces the target
// only when everything has been written and synced, so that the target is
// either as it was or completely rewritten (support/replacement.h). Every
// LF is written as CR LF.
//
// A routine that fails fills a Failure (support/failure.h) and returns
// false; none of them prints.
#pragma once

#include <sys/stat.h>

#include <cstddef>

#include "support/failure.h"
#include "support/filelock.h"
#include "support/replacement.h"

constexpr unsigned char DosEndMark = 26;

struct TextReader {
    int fd = -1;
    char *next = nullptr;            // the next byte TextTakeLine takes
    char *end = nullptr;             // the end of the loaded text
    const char *firstNul = nullptr;  // the first NUL of the text, or null
    bool endMark = false;            // the file ended in the end-of-file mark

    TextReader() = default;
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;
    ~TextReader();
};

struct TextWriter {
    int fd = -1;                       // the new file
    char *tempName = nullptr;          // its name in the target's directory
    const HeldFile *target = nullptr;  // the file it replaces: its directory, its name and what it was
    HeldFile own;                      // the target, for a writer made for a path
    NewFileGuard guard{};              // removes the new file when a signal ends the program
    bool finished = false;             // the new file is written, synced and closed
    int writeError = 0;                // the errno value of the first write that failed, for TextCommit
    std::size_t used = 0;              // the bytes of the buffer not yet written
    unsigned char buffer[65536];

    TextWriter() = default;
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;
    ~TextWriter();
};

// Opens a file for reading. False when it cannot be opened (Failed::Open).
bool TextOpen(TextReader *file, const char *path, Failure *failure);

// Opens the held file for reading: the very file that was held, whatever
// its name leads to now. False when there was none or it could not be
// opened (Failed::Open, ENOENT or why not).
bool TextOpenHeld(TextReader *file, const HeldFile *held, Failure *failure);

// Reads the rest of the file at once into a new block of the space
// (support/space.h), the end-of-file mark left out, for TextTakeLine. False
// when reading fails (Failed::Read) or memory runs out (Failed::Memory,
// ENOMEM).
bool TextLoad(TextReader *file, Failure *failure);

// A piece of a line taken from the text TextLoad read.
struct TextPiece {
    char *text;          // where it stands in the text
    std::size_t length;  // its characters
    // The piece is NUL-terminated where it stands: the CR of its CR LF, or
    // the end of the text, left room for the NUL. Otherwise the byte after
    // it is the next piece's first.
    bool terminated;
    bool nul;  // it holds the text's first NUL, where a reader stops
};

// Takes the next piece of a line of the loaded text, as fgets reads a file
// in text mode with a buffer of size characters: at most size - 1
// characters, ending after the first LF, each CR LF folded into LF where it
// stands. False at the end of the text.
bool TextTakeLine(TextReader *file, std::size_t size, TextPiece *piece);

// Closes the file.
void TextClose(TextReader *file);

// Starts the replacement of the held file: a new file in its directory,
// made with the mode 0600 beside a file that is there, else with 0666 less
// what the umask or the directory's default ACL take away. False when the
// new file cannot be made (Failed::Create; ENOMEM when memory ran out).
bool TextCreateFor(TextWriter *file, const HeldFile *target, Failure *failure);

// TextCreateFor the file at path, held for the writer (a symbolic link is
// followed to the file it names, as OpenHeldFile follows it).
bool TextCreate(TextWriter *file, const char *path, Failure *failure);

// Writes a text, every LF as CR LF. A write that fails shows in TextCommit.
void TextPuts(const char *text, TextWriter *file);

// Ends the writing of the new file: gives it the target's owner, mode and
// extended attributes, syncs it and closes it, so that TextCommit only has
// to put it in place. False when that fails (Failed::Write), with the new
// file removed.
bool TextFinish(TextWriter *file, Failure *failure);

// Finishes the new file if that is not done, renames it over the target
// (or, where there was none, to its name, which nothing may have taken by
// then) and syncs the directory. False on any failure: before the rename
// with the new file removed and the target untouched, Failed::Write, or
// Failed::Replaced when the name no longer is the file that was held;
// after it Failed::SyncDirectory, when the directory could not be synced.
bool TextCommit(TextWriter *file, Failure *failure);

// Closes the new file. A replacement that was not committed is removed.
void TextClose(TextWriter *file);
