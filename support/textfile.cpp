#include "support/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/replacement.h"
#include "support/space.h"

namespace {

// What TextLoad reads at first when the size of the file is not known.
constexpr std::size_t UnknownSize = 65536;

// Writes out what the write buffer holds; a write that fails is kept for
// TextCommit, and nothing more is written.
void FlushBuffer(TextWriter *file) {
    std::size_t done = 0;
    while (file->writeError == 0 && done < file->used) {
        ssize_t count = write(file->fd, file->buffer + done, file->used - done);
        if (count >= 0)
            done += static_cast<std::size_t>(count);
        else if (errno != EINTR)
            file->writeError = errno;
    }
    file->used = 0;
}

// Copies bytes into the write buffer, writing it out whenever it fills.
void PutBytes(const char *bytes, std::size_t count, TextWriter *file) {
    while (count > 0) {
        if (file->used == sizeof file->buffer) FlushBuffer(file);
        std::size_t room = sizeof file->buffer - file->used;
        std::size_t part = count < room ? count : room;
        std::memcpy(file->buffer + file->used, bytes, part);
        file->used += part;
        bytes += part;
        count -= part;
    }
}

// Reads into the block until it is full or the file ends; false when
// reading fails, with errno saying why.
bool ReadInto(int fd, char *block, std::size_t size, std::size_t *count, bool *ended) {
    while (*count < size) {
        ssize_t got = read(fd, block + *count, size - *count);
        if (got > 0) {
            *count += static_cast<std::size_t>(got);
        } else if (got == 0) {
            *ended = true;
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The failure of the commit, once the new file is no longer needed.
bool CommitFailed(TextWriter *file, Failure *failure, Failed what, int error) {
    TextClose(file);
    return SetFailure(failure, what, error);
}

}  // namespace

TextReader::~TextReader() { TextClose(this); }

TextWriter::~TextWriter() { TextClose(this); }

bool TextOpen(TextReader *file, const char *path, Failure *failure) {
    file->fd = open(path, O_RDONLY | O_CLOEXEC);
    return file->fd >= 0 || SetFailure(failure, Failed::Open, errno);
}

bool TextOpenHeld(TextReader *file, const HeldFile *held, Failure *failure) {
    if (held->fd < 0) return SetFailure(failure, Failed::Open, held->exists ? held->openError : ENOENT);
    file->fd = fcntl(held->fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    return file->fd >= 0 || SetFailure(failure, Failed::Open, errno);
}

bool TextLoad(TextReader *file, Failure *failure) {
    struct stat info;
    std::size_t expected = fstat(file->fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
                               ? static_cast<std::size_t>(info.st_size)
                               : UnknownSize;
    char *text = nullptr;
    std::size_t count = 0;
    bool ended = false;
    // One byte more than expected is asked for, so that a file that grew is
    // read on; the block has room behind the text for a NUL.
    for (std::size_t size = expected + 1; !ended; size *= 2) {
        // A file that grew leaves its first block behind, in the space.
        char *larger = SpaceCarveBlock(size + 1);
        if (larger == nullptr) return SetFailure(failure, Failed::Memory, ENOMEM);
        if (count > 0) std::memcpy(larger, text, count);
        text = larger;
        if (!ReadInto(file->fd, text, size, &count, &ended)) return SetFailure(failure, Failed::Read, errno);
    }
    file->endMark = count > 0 && static_cast<unsigned char>(text[count - 1]) == DosEndMark;
    if (file->endMark) --count;
    file->next = text;
    file->end = text + count;
    file->firstNul = static_cast<const char *>(std::memchr(text, '\0', count));
    return true;
}

bool TextTakeLine(TextReader *file, std::size_t size, TextPiece *piece) {
    char *start = file->next, *end = file->end;
    if (start == end) return false;
    std::size_t room = size - 1;
    std::size_t left = static_cast<std::size_t>(end - start);
    // A line feed further on than room characters ends a later piece.
    auto *lineFeed = static_cast<char *>(std::memchr(start, '\n', left < room + 1 ? left : room + 1));
    bool folded = lineFeed != nullptr && lineFeed > start && lineFeed[-1] == '\r';
    std::size_t length = lineFeed != nullptr ? static_cast<std::size_t>(lineFeed + 1 - start) - folded : left;
    piece->text = start;
    if (length > room) {
        piece->length = room;
        piece->terminated = false;
        file->next = start + room;
    } else {
        piece->length = length;
        piece->terminated = folded || lineFeed == nullptr;
        if (folded) lineFeed[-1] = '\n';
        if (piece->terminated) start[length] = '\0';
        file->next = lineFeed != nullptr ? lineFeed + 1 : end;
    }
    piece->nul = file->firstNul != nullptr && file->firstNul >= start && file->firstNul < file->next;
    return true;
}

void TextClose(TextReader *file) {
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
}

bool TextCreateFor(TextWriter *file, const HeldFile *target, Failure *failure) {
    constexpr char NameTemplate[] = ".bootmix-XXXXXX";
    if (target->directory < 0) return SetFailure(failure, Failed::Create, target->openError);
    file->target = target;
    file->tempName = static_cast<char *>(std::malloc(sizeof NameTemplate));
    if (file->tempName == nullptr) return SetFailure(failure, Failed::Create, ENOMEM);
    std::memcpy(file->tempName, NameTemplate, sizeof NameTemplate);
    file->fd = CreateNewFile(target->directory, file->tempName, target->exists ? 0600 : 0666, &file->guard);
    if (file->fd >= 0) return true;
    int error = errno;
    std::free(file->tempName);  // nothing was made, so nothing to remove
    file->tempName = nullptr;
    return SetFailure(failure, Failed::Create, error);
}

bool TextCreate(TextWriter *file, const char *path, Failure *failure) {
    if (!OpenHeldFile(path, &file->own, failure)) return SetFailure(failure, Failed::Create, failure->error);
    return TextCreateFor(file, &file->own, failure);
}

void TextPuts(const char *text, TextWriter *file) {
    // One search finds the line feed or the end of the text; a line's text
    // ends right after its line feed.
    while (*text != '\0') {
        const char *lineFeed = std::strchr(text, '\n');
        std::size_t part = lineFeed != nullptr ? static_cast<std::size_t>(lineFeed - text) : std::strlen(text);
        PutBytes(text, part, file);
        if (lineFeed == nullptr) return;
        PutBytes("\r\n", 2, file);
        text = lineFeed + 1;
    }
}

bool TextFinish(TextWriter *file, Failure *failure) {
    FlushBuffer(file);
    int error = file->writeError;
    const HeldFile *target = file->target;
    if (error == 0 && target->exists && !KeepOwnerModeAndAttributes(file->fd, target->fd, target->opened))
        error = errno;
    if (error == 0 && fsync(file->fd) != 0) error = errno;
    if (close(file->fd) != 0 && error == 0) error = errno;
    file->fd = -1;
    if (error != 0) return CommitFailed(file, failure, Failed::Write, error);
    file->finished = true;
    return true;
}

bool TextCommit(TextWriter *file, Failure *failure) {
    if (!file->finished && !TextFinish(file, failure)) return false;
    // What takes the held file's name meanwhile is no file of this run's.
    if (!StillHeld(file->target)) return CommitFailed(file, failure, Failed::Replaced, 0);
    // A file that was not there is made only where nothing took its name.
    if (!PutInPlace(&file->guard, file->target->name, file->target->exists))
        return CommitFailed(file, failure, errno == EEXIST && !file->target->exists ? Failed::Replaced : Failed::Write,
                            errno);
    std::free(file->tempName);  // it is the target now
    file->tempName = nullptr;
    if (!SyncDirectory(file->target->directory)) return CommitFailed(file, failure, Failed::SyncDirectory, errno);
    TextClose(file);
    return true;
}

void TextClose(TextWriter *file) {
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
    if (file->tempName != nullptr) RemoveNewFile(&file->guard);
    std::free(file->tempName);
    file->tempName = nullptr;
}
