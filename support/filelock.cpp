#include "support/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// The descriptor that holds the lock, open until the program ends: the
// lock lasts as long as it is open.
int LockHolder = -1;

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Locks the descriptor, waiting for another holder unless the operation
// has LOCK_NB; false with the failure.
bool Lock(int fd, int operation, Failure *failure) {
    int result;
    do result = flock(fd, operation);
    while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    return SetFailure(failure, errno == EWOULDBLOCK ? Failed::Busy : Failed::Open, errno);
}

// Opens the directory that holds path (the part up to its last '/', else
// the current directory); -1 when it cannot be opened. A longer directory
// than the system takes could not be opened anyway.
int OpenDirectoryOf(const char *path) {
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    char directory[PATH_MAX];
    if (length >= sizeof directory) {
        errno = ENAMETOOLONG;
        return -1;
    }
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

bool LockFile(const char *path, int operation, Failure *failure) {
    for (;;) {
        struct stat named;
        if (stat(path, &named) != 0) {
            if (errno != ENOENT) return SetFailure(failure, Failed::Open, errno);
            // No file yet: its directory stands for it until it exists.
            int directory = OpenDirectoryOf(path);
            if (directory < 0) return SetFailure(failure, Failed::Open, errno);
            if (!Lock(directory, operation, failure)) {
                close(directory);
                return false;
            }
            if (stat(path, &named) != 0 && errno == ENOENT) {
                Hold(directory);
                return true;
            }
            close(directory);  // made meanwhile: lock the file itself
            continue;
        }
        if (!S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) return SetFailure(failure, Failed::NotRegular);
        int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return SetFailure(failure, Failed::Open, errno);
        struct stat locked, now;
        if (!Lock(fd, operation, failure)) {
            close(fd);
            return false;
        }
        if (fstat(fd, &locked) != 0) {
            SetFailure(failure, Failed::Open, errno);
            close(fd);
            return false;
        }
        if (!S_ISREG(locked.st_mode) && !S_ISDIR(locked.st_mode)) {
            close(fd);
            return SetFailure(failure, Failed::NotRegular);
        }
        // Another program may have replaced the file while this one waited.
        if (stat(path, &now) == 0 && SameFile(now, locked)) {
            Hold(fd);
            return true;
        }
        close(fd);
    }
}
