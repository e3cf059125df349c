#include "support/replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The new files while they are not in place: global, since the signal
// handler removes them. The handlers the guard replaced are kept beside
// them, to be put back when the last new file is in place.
NewFileGuard *volatile Guards;
struct sigaction PreviousActions[std::size(EndingSignals)];
struct sigaction PreviousFileSizeAction;

void RemoveAndRaise(int signal) {
    for (const NewFileGuard *guard = Guards; guard != nullptr; guard = guard->next)
        unlinkat(guard->directory, guard->name, 0);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

sigset_t EndingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : EndingSignals) sigaddset(&set, signal);
    return set;
}

// Keeps the ending signals waiting while it lives, so that the new file and
// the name the handler knows change together.
struct SignalsHeld {
    sigset_t previous;
    SignalsHeld() {
        sigset_t set = EndingSet();
        sigprocmask(SIG_BLOCK, &set, &previous);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;
};

// Adds the guard of a new file; the first sets the handlers. The caller
// holds the signals.
void Guard(NewFileGuard *guard) {
    guard->next = Guards;
    Guards = guard;
    if (guard->next != nullptr) return;
    struct sigaction remove {};
    remove.sa_handler = RemoveAndRaise;
    remove.sa_mask = EndingSet();
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
        sigaction(EndingSignals[i], &remove, &PreviousActions[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &PreviousFileSizeAction);
}

// Ends the guard of a new file; the last restores the handlers. The caller
// holds the signals.
void Unguard(NewFileGuard *guard) {
    NewFileGuard *volatile *link = &Guards;
    while (*link != nullptr && *link != guard) link = &(*link)->next;
    if (*link == nullptr) return;
    *link = guard->next;
    if (Guards != nullptr) return;
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
        sigaction(EndingSignals[i], &PreviousActions[i], nullptr);
    sigaction(SIGXFSZ, &PreviousFileSizeAction, nullptr);
}

// Replaces the last six characters with random letters and digits.
void FillRandom(char *pathTemplate) {
    constexpr std::string_view Characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    char *x = pathTemplate + std::strlen(pathTemplate) - 6;
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
        static unsigned counter;
        for (unsigned char &byte : bytes) byte = static_cast<unsigned char>(getpid() + counter++ * 7);
    }
    for (int i = 0; i < 6; ++i) x[i] = Characters[bytes[i] % Characters.size()];
}

// The names of the extended attributes of an open file, each ended by a
// NUL: a heap block in *names, or null with *size 0 when there are none or
// they cannot be listed. False when memory runs out.
bool AttributeNames(int fd, char **names, ssize_t *size) {
    for (;;) {
        *names = nullptr;
        *size = flistxattr(fd, nullptr, 0);
        if (*size <= 0) {
            *size = 0;
            return true;
        }
        *names = static_cast<char *>(std::malloc(static_cast<std::size_t>(*size)));
        if (*names == nullptr) return false;
        ssize_t got = flistxattr(fd, *names, static_cast<std::size_t>(*size));
        if (got >= 0) {
            *size = got;
            return true;
        }
        std::free(*names);
        if (errno != ERANGE) {  // ERANGE: more came meanwhile, ask again
            *names = nullptr;
            *size = 0;
            return true;
        }
    }
}

bool Listed(const char *names, ssize_t size, const char *name) {
    for (const char *at = names; at < names + size; at += std::strlen(at) + 1)
        if (std::strcmp(at, name) == 0) return true;
    return false;
}

// Copies one attribute; false only when memory runs out.
bool CopyAttribute(int oldFd, int fd, const char *name) {
    ssize_t size = fgetxattr(oldFd, name, nullptr, 0);
    if (size < 0) return true;  // gone meanwhile, or not to be read
    auto *value = static_cast<char *>(std::malloc(static_cast<std::size_t>(size) + 1));
    if (value == nullptr) return false;
    ssize_t got = fgetxattr(oldFd, name, value, static_cast<std::size_t>(size));
    if (got >= 0) fsetxattr(fd, name, value, static_cast<std::size_t>(got), 0);  // what cannot be set stays away
    std::free(value);
    return true;
}

// Makes the new file's attributes those of the old one. False with errno
// ENOMEM when memory runs out.
bool CopyAttributes(int fd, int oldFd) {
    ssize_t oldSize = 0, newSize = 0;
    char *oldNames = nullptr, *newNames = nullptr;
    bool copied = AttributeNames(oldFd, &oldNames, &oldSize) && AttributeNames(fd, &newNames, &newSize);
    if (copied) {
        // What the new file got from its directory but the old one lacks.
        for (const char *name = newNames; name < newNames + newSize; name += std::strlen(name) + 1)
            if (!Listed(oldNames, oldSize, name)) fremovexattr(fd, name);
        for (const char *name = oldNames; copied && name < oldNames + oldSize; name += std::strlen(name) + 1)
            copied = CopyAttribute(oldFd, fd, name);
    }
    std::free(oldNames);
    std::free(newNames);
    if (!copied) errno = ENOMEM;
    return copied;
}

}  // namespace

int CreateNewFile(int directory, char *nameTemplate, mode_t mode, NewFileGuard *guard) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        FillRandom(nameTemplate);
        SignalsHeld held;
        int fd = openat(directory, nameTemplate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            guard->directory = directory;
            guard->name = nameTemplate;
            Guard(guard);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    return -1;
}

bool KeepOwnerModeAndAttributes(int fd, int oldFd, const struct stat &old) {
    mode_t mode = old.st_mode & 07777;
    // A file given away with its setuid or setgid bits would run as
    // somebody it does not belong to.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID));
    return fchmod(fd, mode) == 0 && (oldFd < 0 || CopyAttributes(fd, oldFd));
}

bool PutInPlace(NewFileGuard *guard, const char *name, bool replace) {
    SignalsHeld held;
    if (replace) {
        if (renameat(guard->directory, guard->name, guard->directory, name) != 0) return false;
    } else if (renameat2(guard->directory, guard->name, guard->directory, name, RENAME_NOREPLACE) != 0) {
        // A file system without the flag takes a link, which fails just as
        // well on a name that is there; the new file's own name goes after.
        if (errno != EINVAL || linkat(guard->directory, guard->name, guard->directory, name, 0) != 0) return false;
        unlinkat(guard->directory, guard->name, 0);
    }
    Unguard(guard);
    return true;
}

void RemoveNewFile(NewFileGuard *guard) {
    SignalsHeld held;
    unlinkat(guard->directory, guard->name, 0);
    Unguard(guard);
}

bool SyncDirectory(int directory) { return fsync(directory) == 0; }
