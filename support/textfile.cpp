#include "support/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/replacement.h"
#include "support/space.h"

namespace {

constexpr int MaxLinkHops = 40;

// Marks the file as failed, for the reason errno gives; false.
bool Fail(TextFile *file) {
    if (!file->failed) file->error = errno;
    file->failed = true;
    return false;
}

// Refills the read buffer once it is used up; false when no byte is left or
// reading failed.
bool FillBuffer(TextFile *file) {
    if (file->start < file->end) return true;
    if (file->ended || file->failed) return false;
    for (;;) {
        ssize_t count = read(file->fd, file->buffer, sizeof file->buffer);
        if (count > 0) {
            file->start = 0;
            file->end = static_cast<std::size_t>(count);
            return true;
        }
        if (count == 0) {
            file->ended = true;
            return false;
        }
        if (errno != EINTR) return Fail(file);
    }
}

// Writes out what the write buffer holds.
void FlushBuffer(TextFile *file) {
    std::size_t done = 0;
    while (!file->failed && done < file->end) {
        ssize_t count = write(file->fd, file->buffer + done, file->end - done);
        if (count >= 0)
            done += static_cast<std::size_t>(count);
        else if (errno != EINTR)
            Fail(file);
    }
    file->end = 0;
}

// Copies bytes into the write buffer, writing it out whenever it fills.
void PutBytes(const char *bytes, std::size_t count, TextFile *file) {
    while (count > 0) {
        if (file->end == sizeof file->buffer) FlushBuffer(file);
        std::size_t room = sizeof file->buffer - file->end;
        std::size_t part = count < room ? count : room;
        std::memcpy(file->buffer + file->end, bytes, part);
        file->end += part;
        bytes += part;
        count -= part;
    }
}

// The number of bytes at the read position, at most limit, before the end
// of what the buffer holds or the first byte that text mode reads
// differently: the CR of a line end, the LF, the end-of-file mark, and the
// NUL that is reported. The CR comes first, since in a DOS file it stands
// right before the LF, and each search after it covers only the bytes
// before what was found.
constexpr unsigned char SpecialBytes[] = {'\r', '\n', DosEndMark, '\0'};

std::size_t OrdinaryRun(const TextFile *file, std::size_t limit) {
    const unsigned char *bytes = file->buffer + file->start;
    std::size_t run = file->end - file->start;
    if (run > limit) run = limit;
    for (unsigned char special : SpecialBytes)
        if (const void *found = std::memchr(bytes, special, run))
            run = static_cast<std::size_t>(static_cast<const unsigned char *>(found) - bytes);
    return run;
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

}  // namespace

TextFile::~TextFile() { TextClose(this); }

bool TextOpen(TextFile *file, const char *path) {
    file->path = path;
    file->fd = open(path, O_RDONLY | O_CLOEXEC);
    return file->fd >= 0 || Fail(file);
}

char *TextGets(char *buffer, int size, TextFile *file) {
    std::size_t count = 0;
    std::size_t room = size > 0 ? static_cast<std::size_t>(size - 1) : 0;
    file->nulRead = false;
    while (count < room && FillBuffer(file)) {
        // Ordinary bytes are copied as they stand, a run at a time.
        std::size_t run = OrdinaryRun(file, room - count);
        std::memcpy(buffer + count, file->buffer + file->start, run);
        count += run;
        file->start += run;
        if (count == room || file->start == file->end) continue;
        unsigned char c = file->buffer[file->start++];
        if (c == '\r' && FillBuffer(file) && file->buffer[file->start] == '\n') {
            ++file->start;
            c = '\n';
        } else if (c == DosEndMark && !FillBuffer(file) && !file->failed) {
            file->endMark = true;
            break;
        }
        if (c == '\0') file->nulRead = true;
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (file->failed || count == 0) return nullptr;
    buffer[count] = '\0';
    return buffer;
}

char *TextLoad(TextFile *file) {
    struct stat info;
    std::size_t expected = fstat(file->fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
                               ? static_cast<std::size_t>(info.st_size)
                               : sizeof file->buffer;
    char *text = nullptr;
    std::size_t count = 0;
    // One byte more than expected is asked for, so that a file that grew is
    // read on; the block has room behind the text for a NUL.
    for (std::size_t size = expected + 1;; size *= 2) {
        // A file that grew leaves its first block behind, in the space.
        char *larger = SpaceCarveBlock(size + 1);
        if (larger == nullptr) {
            errno = ENOMEM;
            Fail(file);
            break;
        }
        if (count > 0) std::memcpy(larger, text, count);
        text = larger;
        while (count < size) {
            ssize_t got = read(file->fd, text + count, size - count);
            if (got > 0) {
                count += static_cast<std::size_t>(got);
            } else if (got == 0) {
                file->ended = true;
                break;
            } else if (errno != EINTR) {
                Fail(file);
                break;
            }
        }
        if (file->ended || file->failed) break;
    }
    if (file->failed) return nullptr;
    file->endMark = count > 0 && static_cast<unsigned char>(text[count - 1]) == DosEndMark;
    if (file->endMark) --count;
    file->loaded = text;
    file->loadedEnd = text + count;
    file->firstNul = static_cast<const char *>(std::memchr(text, '\0', count));
    return text;
}

bool TextTakeLine(TextFile *file, std::size_t size, TextPiece *piece) {
    char *start = file->loaded, *end = file->loadedEnd;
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
        file->loaded = start + room;
    } else {
        piece->length = length;
        piece->terminated = folded || lineFeed == nullptr;
        if (folded) lineFeed[-1] = '\n';
        if (piece->terminated) start[length] = '\0';
        file->loaded = lineFeed != nullptr ? lineFeed + 1 : end;
    }
    file->nulRead = file->firstNul != nullptr && file->firstNul >= start && file->firstNul < file->loaded;
    return true;
}

bool TextCreate(TextFile *file, const char *path) {

    file->path = path;
    file->writing = true;
    file->targetPath = ResolveLinks(path, &file->error);
    if (file->targetPath == nullptr) {
        file->failed = true;
        return false;
    }
    file->targetExists = stat(file->targetPath, &file->target) == 0;
    file->tempPath = Concat(file->targetPath, DirectoryLength(file->targetPath), ".bootmix-XXXXXX");
    if (file->tempPath == nullptr) return Fail(file);
    file->fd = CreateNewFile(file->tempPath, file->targetExists ? 0600 : 0666);
    if (file->fd >= 0) return true;
    Fail(file);
    std::free(file->tempPath);  // nothing was made, so nothing to remove
    file->tempPath = nullptr;
    return false;
}

void TextPuts(const char *text, TextFile *file) {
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

// Records a failure whose reason is the errno value given, unless it is 0.
void FailWith(TextFile *file, int error) {
    if (error == 0) return;
    errno = error;
    Fail(file);
}

bool TextCommit(TextFile *file) {
    FlushBuffer(file);
    if (!file->failed && file->targetExists)
        FailWith(file, KeepOwnerModeAndAttributes(file->fd, file->targetPath, file->target));
    if (!file->failed && fsync(file->fd) != 0) Fail(file);
    if (close(file->fd) != 0) Fail(file);
    file->fd = -1;
    if (!file->failed) FailWith(file, PutInPlace(file->tempPath, file->targetPath));
    if (!file->failed) {
        std::free(file->tempPath);  // it is the target now
        file->tempPath = nullptr;
        file->replaced = true;
        FailWith(file, SyncDirectoryOf(file->targetPath));
    }
    TextClose(file);
    return !file->failed;
}

void TextClose(TextFile *file) {
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
    if (file->tempPath != nullptr) RemoveNewFile(file->tempPath);
    std::free(file->tempPath);
    std::free(file->targetPath);
    file->tempPath = file->targetPath = nullptr;
}
