#include "support/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The descriptor that holds the lock, open until the program ends.
int LockHolder = -1;
bool WaitShown = false;

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Locks the descriptor, waiting for another holder; says so once.
bool Lock(int fd, int operation, const char *waitName) {
    if (flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    if (waitName != nullptr && !WaitShown) {
        std::printf("Waiting for another program to release '%s'...\n", waitName);
        std::fflush(stdout);
        WaitShown = true;
    }
    int result;
    do result = flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// Opens the directory that holds path (the part up to its last '/', else
// the current directory); -1 when it cannot be opened. A longer directory
// than the system takes could not be opened anyway.
int OpenDirectoryOf(const char *path) {
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    char directory[PATH_MAX];
    if (length >= sizeof directory) return -1;
    std::memcpy(directory, path, length);
    directory[length] = '\0';
    return open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Keeps fd as the holder of the run's lock, above the standard descriptors,
// so that one closed at the start is never taken by it.
void Hold(int fd) {
    if (fd <= STDERR_FILENO) {
        int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(fd);
        fd = moved;
    }
    if (LockHolder >= 0) close(LockHolder);
    LockHolder = fd;
}

}  // namespace

LockResult LockFile(const char *path, int operation, const char *waitName) {
    for (;;) {
        struct stat named;
        if (stat(path, &named) != 0) {
            if (errno != ENOENT) return LockUnavailable;
            // No file yet: its directory stands for it until it exists.
            int directory = OpenDirectoryOf(path);
            if (directory < 0) return LockUnavailable;
            if (!Lock(directory, operation, waitName)) {
                close(directory);
                return LockUnavailable;
            }
            if (stat(path, &named) != 0 && errno == ENOENT) {
                Hold(directory);
                return LockHeld;
            }
            close(directory);  // made meanwhile: lock the file itself
            continue;
        }
        if (!S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) return LockNotRegular;
        int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return LockUnavailable;
        struct stat locked, now;
        if (!Lock(fd, operation, waitName) || fstat(fd, &locked) != 0) {
            close(fd);
            return LockUnavailable;
        }
        if (!S_ISREG(locked.st_mode) && !S_ISDIR(locked.st_mode)) {
            close(fd);
            return LockNotRegular;
        }
        // Another program may have replaced the file while this one waited.
        if (stat(path, &now) == 0 && SameFile(now, locked)) {
            Hold(fd);
            return LockHeld;
        }
        close(fd);
    }
}
