#include "support/pathsearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "support/dosstr.h"
#include "support/errortext.h"
#include "support/lists.h"

namespace {

constexpr char PathSeparators[] = ";!";

std::size_t Length(const char *text) { return text != nullptr ? std::strlen(text) : 0; }

// A directory being read, closed when it goes.
struct OpenDirectory {
    DIR *handle;
    explicit OpenDirectory(const char *path) : handle(opendir(path)) {}
    ~OpenDirectory() {
        if (handle != nullptr) closedir(handle);
    }
    OpenDirectory(const OpenDirectory &) = delete;
    OpenDirectory &operator=(const OpenDirectory &) = delete;
};

// Whether the file can be opened for reading.
bool CanOpen(const char *path) {
    // Without waiting for a writer, should the name be a FIFO.
    int handle = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) return false;
    close(handle);
    return true;
}

// Whether the file at path can be opened, looked for as DOS finds a name:
// the name as it is, else a case variant of its last component, which then
// replaces it in path.
bool FoundAt(char *path) { return FileExists(path) != 0 || (TakeCaseVariant(path) && FileExists(path) != 0); }

}  // namespace

bool TakeCaseVariant(char *path) {
    char *slash = std::strrchr(path, '/');
    char *name = slash != nullptr ? slash + 1 : path;
    char first = *name;
    *name = '\0';  // the directory part alone, for a moment
    OpenDirectory directory(slash != nullptr ? path : ".");
    *name = first;
    if (directory.handle == nullptr) return false;
    const char *best = nullptr;
    std::size_t length = std::strlen(name);
    char chosen[NAME_MAX + 1];
    while (const dirent *entry = readdir(directory.handle)) {
        if (stricmp(entry->d_name, name) != 0 || (best != nullptr && std::strcmp(entry->d_name, best) >= 0)) continue;
        std::memcpy(chosen, entry->d_name, length + 1);
        best = chosen;
    }
    if (best == nullptr) return false;
    std::memcpy(name, best, length);
    return true;
}

int FileExists(const char *path) { return CanOpen(path) ? 1 : 0; }

void JoinPath(char *output, const char *dir, const char *name) {
    std::size_t length = Length(dir);
    std::memcpy(output, dir != nullptr ? dir : "", length);
    if (length > 0 && std::strchr(":/\\", dir[length - 1]) == nullptr) output[length++] = '\\';
    std::size_t nameLength = Length(name);
    std::memcpy(output + length, name != nullptr ? name : "", nameLength);
    output[length + nameLength] = '\0';
}

// The tracker and its two texts are one block, so FreeMem releases all.
DirTracker *XIO_GetFirstPath() {
    const char *path = std::getenv("PATH");
    std::size_t size = Length(path) + 1;
    auto *tracker = static_cast<DirTracker *>(std::calloc(1, sizeof(DirTracker) + 2 * size));
    if (tracker == nullptr) {
        ErrorCode = ErrorNoMemory;
        SetErrorText(0, "Couldn't allocate DirTracker XIO_GetFirstPath()");
        return nullptr;
    }
    tracker->pathCopy = reinterpret_cast<char *>(tracker + 1);
    tracker->dir = tracker->pathCopy + size;
    if (path != nullptr) {
        std::memcpy(tracker->pathCopy, path, size);
        tracker->next = tracker->pathCopy;
    }
    XIO_GetNextPath(tracker);
    return tracker;
}

int XIO_GetNextPath(DirTracker *tracker) {
    if (tracker->next == nullptr || *tracker->next == '\0') {
        tracker->hasDir = 0;
        return 1;
    }
    std::size_t length = std::strcspn(tracker->next, PathSeparators);
    std::memcpy(tracker->dir, tracker->next, length);
    tracker->dir[length] = '\0';
    tracker->next += length;
    if (*tracker->next != '\0') ++tracker->next;
    tracker->hasDir = 1;
    return 1;
}

int FindFileOnPath(const char *name, const char *marker, char **found) {
    // Room for the longest join: a whole PATH as one directory, a
    // backslash, and the longer of the two names.
    std::size_t size = Length(std::getenv("PATH")) + 1 + std::max(Length(name), Length(marker)) + 1;
    auto *output = static_cast<char *>(std::malloc(size));
    if (output == nullptr) {
        ErrorCode = ErrorNoMemory;
        SetErrorText(0, "Couldn't allocate path buffer FindFileOnPath()");
        return 0;
    }
    JoinPath(output, nullptr, name);
    bool hit = FoundAt(output);
    if (!hit) {
        if (DirTracker *tracker = XIO_GetFirstPath()) {
            while (tracker->hasDir && !hit) {
                if (marker != nullptr) JoinPath(output, tracker->dir, marker);
                if (marker == nullptr || FoundAt(output)) {
                    JoinPath(output, tracker->dir, name);
                    hit = FoundAt(output);
                }
                if (!hit) XIO_GetNextPath(tracker);
            }
            FreeMem(tracker);
        }
    }
    if (!hit) std::free(output);
    *found = hit ? output : nullptr;
    return hit;
}
