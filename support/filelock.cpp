#include "support/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int MaxLinkHops = 40;

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The descriptor moved above the standard ones, so that one closed at the
// start of the run is never taken by a file that output could then reach.
int AboveStandard(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

void Close(int *fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

// Lets go of what the record holds.
void Release(HeldFile *held) {
    Close(&held->fd);
    Close(&held->directory);
    held->exists = false;
    held->openError = 0;
}

// Fails the holding: the file or its directory cannot be opened, for the
// reason that the held file keeps.
bool CannotOpen(HeldFile *held, int error, Failure *failure) {
    held->openError = error;
    return SetFailure(failure, Failed::Open, error);
}

// Locks the descriptor, waiting for another holder unless the operation
// has LOCK_NB; false with the failure.
bool Lock(int fd, int operation, Failure *failure) {
    int result;
    do result = flock(fd, operation);
    while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    return SetFailure(failure, errno == EWOULDBLOCK ? Failed::Busy : Failed::Open, errno);
}

// A link that the kernel's rule for sticky directories would not follow:
// in a sticky directory that everyone may write, owned by neither this
// user nor the directory's owner.
bool IsForeignLink(int directory, const struct stat &link) {
    struct stat holder;
    if (fstat(directory, &holder) != 0) return true;
    bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
    return shared && link.st_uid != geteuid() && link.st_uid != holder.st_uid;
}

// Opens the directory part of path (up to its last '/', else the current
// directory) and copies the name after it; -1 with errno set.
int OpenDirectoryPart(const char *path, char (&name)[NAME_MAX + 1]) {
    const char *slash = std::strrchr(path, '/');
    const char *last = slash != nullptr ? slash + 1 : path;
    if (std::strlen(last) > NAME_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::strcpy(name, *last != '\0' ? last : ".");
    if (slash == nullptr) return AboveStandard(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    char directory[PATH_MAX];
    std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    std::memcpy(directory, path, length);
    directory[length] = '\0';
    return AboveStandard(open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The path that the link named in the directory leads to, made from the
// path that named it: its target, or the target after the directory part
// of the path when it is relative. False with errno set.
bool FollowLink(int directory, const char *name, char (&path)[PATH_MAX]) {
    char target[PATH_MAX];
    ssize_t length = readlinkat(directory, name, target, sizeof target);
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) == sizeof target) {
        errno = ENAMETOOLONG;
        return false;
    }
    target[length] = '\0';
    const char *slash = std::strrchr(path, '/');
    std::size_t kept = target[0] == '/' || slash == nullptr ? 0 : static_cast<std::size_t>(slash - path + 1);
    if (kept + static_cast<std::size_t>(length) >= sizeof path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(path + kept, target, static_cast<std::size_t>(length) + 1);
    return true;
}

// Holds the entry of the name in the open directory when it is no link:
// true when it is held, false with *follow set when it is a link, else
// false with the failure.
bool HoldEntry(HeldFile *held, bool *follow, Failure *failure) {
    *follow = false;
    struct stat entry;
    if (fstatat(held->directory, held->name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true;  // no file yet: its directory is held
        return CannotOpen(held, errno, failure);
    }
    if (S_ISLNK(entry.st_mode)) {
        if (IsForeignLink(held->directory, entry)) return SetFailure(failure, Failed::ForeignLink, EACCES);
        *follow = true;
        return false;
    }
    if (!S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode)) return SetFailure(failure, Failed::NotRegular);
    held->exists = true;
    held->opened = entry;
    held->fd = AboveStandard(openat(held->directory, held->name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (held->fd < 0) {
        if (errno == ELOOP) *follow = true;  // made a link meanwhile: look at it anew
        held->openError = errno;
        return !*follow;
    }
    // What was opened, whatever the name showed a moment before.
    if (fstat(held->fd, &held->opened) != 0) return CannotOpen(held, errno, failure);
    if (!S_ISREG(held->opened.st_mode) && !S_ISDIR(held->opened.st_mode))
        return SetFailure(failure, Failed::NotRegular);
    return true;
}

}  // namespace

HeldFile::~HeldFile() { Release(this); }

bool OpenHeldFile(const char *path, HeldFile *held, Failure *failure) {
    Release(held);
    char current[PATH_MAX];
    if (std::strlen(path) >= sizeof current) return CannotOpen(held, ENAMETOOLONG, failure);
    std::strcpy(current, path);
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        Release(held);
        held->directory = OpenDirectoryPart(current, held->name);
        if (held->directory < 0) return CannotOpen(held, errno, failure);
        bool follow;
        if (HoldEntry(held, &follow, failure)) return true;
        if (!follow) return false;
        if (!FollowLink(held->directory, held->name, current)) return CannotOpen(held, errno, failure);
    }
    return CannotOpen(held, ELOOP, failure);
}

bool LockFile(const char *path, int operation, HeldFile *held, Failure *failure) {
    for (;;) {
        if (!OpenHeldFile(path, held, failure)) return false;
        if (!Lock(held->fd >= 0 ? held->fd : held->directory, operation, failure)) return false;
        // Another program may have replaced the file while this one waited.
        if (StillHeld(held)) return true;
    }
}

bool HeldFileIsMissing(const HeldFile *held) {
    return !held->exists && (held->directory >= 0 || held->openError == ENOENT);
}

bool StillHeld(const HeldFile *held) {
    struct stat now;
    if (fstatat(held->directory, held->name, &now, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT && !held->exists;
    return held->exists && SameFile(now, held->opened);
}
