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

constexpr int MaxLinkHops = 40;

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

// A heap text of the first length characters of head followed by tail.
char *Concat(const char *head, std::size_t length, const char *tail) {
    std::size_t tailLength = std::strlen(tail);
    auto *text = static_cast<char *>(std::malloc(length + tailLength + 1));
    if (text != nullptr) {
        std::memcpy(text, head, length);
        std::memcpy(text + length, tail, tailLength + 1);
    }
    return text;
}

// The length of the directory part of a path, its last '/' included.
std::size_t DirectoryLength(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? static_cast<std::size_t>(slash - path + 1) : 0;
}

// The heap text of the link's target, or null with *error saying why.
char *ReadLink(const char *path, std::size_t size, int *error) {
    auto *target = static_cast<char *>(std::malloc(size + 1));
    if (target == nullptr) {
        *error = ENOMEM;
        return nullptr;
    }
    ssize_t count = readlink(path, target, size + 1);
    if (count < 0 || static_cast<std::size_t>(count) > size) {
        *error = count < 0 ? errno : EAGAIN;  // too long: the link changed under us
        std::free(target);
        return nullptr;
    }
    target[count] = '\0';
    return target;
}

// The file that path names once symbolic links are followed, as a heap
// text, so that replacing it keeps the links. Null when a link cannot be
// read or memory runs out, with *error saying why.
char *ResolveLinks(const char *path, int *error) {
    *error = ENOMEM;
    char *current = Concat(path, std::strlen(path), "");
    for (int hop = 0; current != nullptr; ++hop) {
        struct stat info;
        if (lstat(current, &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        *error = ELOOP;
        char *target = hop < MaxLinkHops ? ReadLink(current, static_cast<std::size_t>(info.st_size), error) : nullptr;
        char *next = nullptr;
        if (target != nullptr) {
            *error = ENOMEM;
            next = target[0] == '/' ? Concat(target, std::strlen(target), "")
                                    : Concat(current, DirectoryLength(current), target);
        }
        std::free(target);
        std::free(current);
        current = next;
    }
    return nullptr;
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

bool TextCreate(TextWriter *file, const char *path, Failure *failure) {
    int error = 0;
    file->targetPath = ResolveLinks(path, &error);
    if (file->targetPath == nullptr) return SetFailure(failure, Failed::Create, error);
    file->targetExists = stat(file->targetPath, &file->target) == 0;
    file->tempPath = Concat(file->targetPath, DirectoryLength(file->targetPath), ".bootmix-XXXXXX");
    if (file->tempPath == nullptr) return SetFailure(failure, Failed::Create, ENOMEM);
    file->fd = CreateNewFile(file->tempPath, file->targetExists ? 0600 : 0666, &file->guard);
    if (file->fd >= 0) return true;
    error = errno;
    std::free(file->tempPath);  // nothing was made, so nothing to remove
    file->tempPath = nullptr;
    return SetFailure(failure, Failed::Create, error);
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
    if (error == 0 && file->targetExists && !KeepOwnerModeAndAttributes(file->fd, file->targetPath, file->target))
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
    if (!PutInPlace(&file->guard, file->targetPath)) return CommitFailed(file, failure, Failed::Write, errno);
    std::free(file->tempPath);  // it is the target now
    file->tempPath = nullptr;
    if (!SyncDirectoryOf(file->targetPath)) return CommitFailed(file, failure, Failed::SyncDirectory, errno);
    TextClose(file);
    return true;
}

void TextClose(TextWriter *file) {
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
    if (file->tempPath != nullptr) RemoveNewFile(&file->guard);
    std::free(file->tempPath);
    std::free(file->targetPath);
    file->tempPath = file->targetPath = nullptr;
}
