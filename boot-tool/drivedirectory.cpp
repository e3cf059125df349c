// The drive of a directory. Nothing is opened by a path from the current
// directory after the directory itself: every folder is opened from the
// directory's descriptor one component at a time with O_NOFOLLOW and
// O_DIRECTORY, and every file from its folder's, so that a link planted at
// any moment is refused or has no effect.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "boot-tool/driveaccess.h"
#include "support/dosstr.h"
#include "support/replacement.h"

namespace {

// A new file not in place yet, with its folder held open for its guard.
struct PendingFile {
    NewFileGuard guard;
    int folder;
    char *folderPath;
    char name[NAME_MAX + 1];
    PendingFile *next;
};

// A folder a rename or removal changed, to be synced.
struct TouchedFolder {
    TouchedFolder *next;
    char *path;
};

struct DirectoryDrive {
    int root = -1;
    int lock = -1;            // the record, locked; -1 before the lock
    bool madeRecord = false;  // the lock made the record, empty
    PendingFile *pending = nullptr;
    TouchedFolder *touched = nullptr;
    char *lockName = nullptr;  // the directory and the record's name, for the waiting notice
};

// A descriptor closed when it goes.
struct Descriptor {
    int fd;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
};

DirectoryDrive &Of(void *state) { return *static_cast<DirectoryDrive *>(state); }

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens the folder from the root one component at a time. A new
// descriptor, or -1 with errno set.
int OpenFolder(const DirectoryDrive &drive, const char *folder) {
    int fd = openat(drive.root, ".", FolderFlags);
    while (fd >= 0 && *folder != '\0') {
        std::size_t length = std::strcspn(folder, "/");
        char component[NAME_MAX + 1];
        if (length > NAME_MAX) {
            close(fd);
            errno = ENAMETOOLONG;
            return -1;
        }
        std::memcpy(component, folder, length);
        component[length] = '\0';
        int next = openat(fd, component, FolderFlags);
        int error = errno;
        close(fd);
        errno = error;
        fd = next;
        folder += length;
        if (*folder == '/') ++folder;
    }
    return fd;
}

// Notes a folder whose entries changed, once.
bool Touch(DirectoryDrive &drive, const char *folder) {
    for (const TouchedFolder *touched = drive.touched; touched != nullptr; touched = touched->next)
        if (std::strcmp(touched->path, folder) == 0) return true;
    auto *touched = static_cast<TouchedFolder *>(std::malloc(sizeof(TouchedFolder)));
    if (touched == nullptr || (touched->path = strdup(folder)) == nullptr) {
        std::free(touched);
        errno = ENOMEM;
        return false;
    }
    touched->next = drive.touched;
    drive.touched = touched;
    return true;
}

// The pending new file of the name in the folder, as a link to it in the
// list; null when there is none.
PendingFile **FindPending(DirectoryDrive &drive, const char *folder, const char *name) {
    for (PendingFile **link = &drive.pending; *link != nullptr; link = &(*link)->next)
        if (std::strcmp((*link)->folderPath, folder) == 0 && std::strcmp((*link)->name, name) == 0) return link;
    return nullptr;
}

// Takes the pending file off the list and frees it.
void DropPending(PendingFile **link) {
    PendingFile *file = *link;
    *link = file->next;
    close(file->folder);
    std::free(file->folderPath);
    std::free(file);
}

bool IsTempName(const char *name) {
    constexpr std::size_t Prefix = sizeof DriveTempPattern - 1 - 6;
    if (std::strlen(name) != sizeof DriveTempPattern - 1 || std::strncmp(name, DriveTempPattern, Prefix) != 0)
        return false;
    for (const char *at = name + Prefix; *at != '\0'; ++at)
        if (!IsLetter(static_cast<unsigned char>(*at)) && !(*at >= '0' && *at <= '9')) return false;
    return true;
}

bool Look(void *state, const char *folder, const char *name, DriveEntry *entry) {
    *entry = DriveEntry{};
    Descriptor fd(OpenFolder(Of(state), folder));
    if (fd.fd < 0) return errno == ENOENT;
    // A folder looked at is one the run may change: sync takes it too, and
    // no operation that changes the drive needs memory.
    if (!Touch(Of(state), folder)) return false;
    DIR *directory = fdopendir(dup(fd.fd));
    if (directory == nullptr) return false;
    // The very spelling when the folder has it, else the first in byte order.
    while (const dirent *found = readdir(directory)) {
        if (stricmp(found->d_name, name) != 0) continue;
        bool better = entry->name[0] == '\0' ||
                      (std::strcmp(entry->name, name) != 0 &&
                       (std::strcmp(found->d_name, name) == 0 || std::strcmp(found->d_name, entry->name) < 0));
        if (better && entry->name[0] != '\0') std::strcpy(entry->twin, entry->name);
        if (better)
            std::strcpy(entry->name, found->d_name);
        else if (entry->twin[0] == '\0')
            std::strcpy(entry->twin, found->d_name);
    }
    closedir(directory);
    if (entry->name[0] == '\0') return true;
    struct stat status;
    if (fstatat(fd.fd, entry->name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    entry->kind = S_ISLNK(status.st_mode)   ? EntryKind::Link
                  : S_ISREG(status.st_mode) ? EntryKind::File
                  : S_ISDIR(status.st_mode) ? EntryKind::Folder
                                            : EntryKind::Other;
    entry->size = static_cast<std::uint64_t>(status.st_size);
    entry->readOnly = (status.st_mode & S_IWUSR) == 0;
    entry->device = status.st_dev;
    entry->inode = status.st_ino;
    return true;
}

// Splits the path into its folder, copied to folder (NAME_MAX + PATH_MAX
// room is not needed: a path of the drive is shorter than PATH_MAX), and
// its last component.
const char *SplitPath(const char *path, char *folder, std::size_t size) {
    const char *slash = std::strrchr(path, '/');
    std::size_t length = slash != nullptr ? static_cast<std::size_t>(slash - path) : 0;
    if (length >= size) length = size - 1;
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return slash != nullptr ? slash + 1 : path;
}

bool Read(void *state, const char *path, char **bytes, std::size_t *size) {
    char folder[PATH_MAX];
    const char *name = SplitPath(path, folder, sizeof folder);
    Descriptor parent(OpenFolder(Of(state), folder));
    if (parent.fd < 0) return false;
    Descriptor fd(openat(parent.fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (fd.fd < 0 || fstat(fd.fd, &status) != 0) return false;
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return false;
    }
    std::size_t room = static_cast<std::size_t>(status.st_size) + 1, used = 0;
    char *block = static_cast<char *>(std::malloc(room));
    for (;;) {
        if (block == nullptr) {
            errno = ENOMEM;
            return false;
        }
        ssize_t got = read(fd.fd, block + used, room - used);
        if (got < 0) {
            std::free(block);
            return false;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
        if (used < room) continue;
        room *= 2;  // it grew meanwhile
        char *larger = static_cast<char *>(std::realloc(block, room));
        if (larger == nullptr) std::free(block);
        block = larger;
    }
    *bytes = block;
    *size = used;
    return true;
}

bool WriteAll(int fd, const char *bytes, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Gives the new file the owner, mode and attributes of the file of the
// name in its folder, when it is a regular file there.
bool KeepLike(int fd, int folder, const char *like) {
    if (like == nullptr) return true;
    Descriptor old(openat(folder, like, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (old.fd < 0 || fstat(old.fd, &status) != 0 || !S_ISREG(status.st_mode)) return true;
    return KeepOwnerModeAndAttributes(fd, old.fd, status);
}

bool Create(void *state, const char *folder, const char *like, const char *bytes, std::size_t size, char *name) {
    DirectoryDrive &drive = Of(state);
    auto *file = static_cast<PendingFile *>(std::calloc(1, sizeof(PendingFile)));
    if (file == nullptr || (file->folderPath = strdup(folder)) == nullptr || !Touch(drive, folder)) {
        if (file != nullptr) std::free(file->folderPath);
        std::free(file);
        errno = ENOMEM;
        return false;
    }
    file->folder = OpenFolder(drive, folder);
    std::memcpy(file->name, DriveTempPattern, sizeof DriveTempPattern);
    int fd = file->folder < 0 ? -1
                              : CreateNewFile(file->folder, file->name, like != nullptr ? 0600 : 0666, &file->guard);
    if (fd < 0) {
        int error = errno;
        if (file->folder >= 0) close(file->folder);
        std::free(file->folderPath);
        std::free(file);
        errno = error;
        return false;
    }
    file->next = drive.pending;
    drive.pending = file;
    bool written = WriteAll(fd, bytes, size) && KeepLike(fd, file->folder, like) && fsync(fd) == 0;
    int error = errno;
    close(fd);
    if (!written) {
        RemoveNewFile(&file->guard);
        DropPending(&drive.pending);
        errno = error;
        return false;
    }
    std::strcpy(name, file->name);
    return true;
}

bool Rename(void *state, const char *folder, const char *from, const char *to) {
    DirectoryDrive &drive = Of(state);
    if (PendingFile **pending = FindPending(drive, folder, from)) {
        if (!PutInPlace(&(*pending)->guard, to)) return false;
        DropPending(pending);
        return true;
    }
    Descriptor fd(OpenFolder(drive, folder));
    return fd.fd >= 0 && renameat(fd.fd, from, fd.fd, to) == 0;
}

bool Remove(void *state, const char *folder, const char *name) {
    DirectoryDrive &drive = Of(state);
    if (PendingFile **pending = FindPending(drive, folder, name)) {
        RemoveNewFile(&(*pending)->guard);
        DropPending(pending);
        return true;
    }
    Descriptor fd(OpenFolder(drive, folder));
    return fd.fd >= 0 && unlinkat(fd.fd, name, 0) == 0;
}

bool MakeFolder(void *state, const char *folder, const char *name) {
    Descriptor fd(OpenFolder(Of(state), folder));
    return fd.fd >= 0 && mkdirat(fd.fd, name, 0777) == 0;
}

bool RemoveFolder(void *state, const char *folder, const char *name) {
    Descriptor fd(OpenFolder(Of(state), folder));
    return fd.fd >= 0 && unlinkat(fd.fd, name, AT_REMOVEDIR) == 0;
}

// How deep below the folder the sweep for leftovers goes: further than a
// DOS path of 64 characters can reach.
constexpr int SweepDepth = 40;

// Removes the files of DriveTempPattern in the open folder, whose path
// below the root is in path (PATH_MAX characters), and in the folders
// below it; a link is never followed. False when one could not be read or
// removed.
bool Sweep(DirectoryDrive &drive, int fd, char *path, int depth) {
    DIR *directory = fdopendir(dup(fd));
    if (directory == nullptr) return false;
    bool removed = true;
    std::size_t length = std::strlen(path);
    while (const dirent *found = readdir(directory)) {
        const char *name = found->d_name;
        if (IsTempName(name)) {
            if (FindPending(drive, path, name) == nullptr)
                removed = (unlinkat(fd, name, 0) == 0 || errno == ENOENT) && removed;
            continue;
        }
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || depth == 0 ||
            (found->d_type != DT_DIR && found->d_type != DT_UNKNOWN) || length + 1 + std::strlen(name) >= PATH_MAX)
            continue;
        Descriptor folder(openat(fd, name, FolderFlags));
        if (folder.fd < 0) continue;  // not a folder, or a link
        std::sprintf(path + length, length > 0 ? "/%s" : "%s", name);
        removed = Sweep(drive, folder.fd, path, depth - 1) && removed;
        path[length] = '\0';
    }
    closedir(directory);
    return removed;
}

bool RemoveLeftovers(void *state, const char *folder) {
    DirectoryDrive &drive = Of(state);
    Descriptor fd(OpenFolder(drive, folder));
    if (fd.fd < 0) return errno == ENOENT;
    char path[PATH_MAX];
    std::snprintf(path, sizeof path, "%s", folder);
    return Sweep(drive, fd.fd, path, SweepDepth);
}

bool Sync(void *state) {
    DirectoryDrive &drive = Of(state);
    for (const TouchedFolder *touched = drive.touched; touched != nullptr; touched = touched->next) {
        Descriptor fd(OpenFolder(drive, touched->path));
        if (fd.fd < 0 && errno == ENOENT) continue;  // removed, as the run emptied it
        if (fd.fd < 0 || fsync(fd.fd) != 0) return false;
    }
    return true;
}

// Whether the record's name still is the file open as fd.
bool StillTheRecord(const DirectoryDrive &drive, int fd) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && fstatat(drive.root, DriveRecordName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool Lock(void *state, bool exclusive, bool wait) {
    DirectoryDrive &drive = Of(state);
    constexpr int Flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (;;) {
        bool made = false;
        int fd = openat(drive.root, DriveRecordName, Flags);
        if (fd < 0 && errno == ENOENT) {
            if (!exclusive) return true;  // a look at a drive without a record changes nothing
            fd = openat(drive.root, DriveRecordName, Flags | O_CREAT | O_EXCL, 0666);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST) continue;
        }
        if (fd < 0) return false;
        struct stat status {};
        if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            int error = S_ISREG(status.st_mode) ? errno : EINVAL;
            close(fd);
            errno = error;
            return false;
        }
        if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB)) != 0) {
            int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        // The run before may have put a new record in its place meanwhile.
        if (StillTheRecord(drive, fd)) {
            drive.lock = fd;
            drive.madeRecord = made;
            return true;
        }
        close(fd);
    }
}

void Close(void *state, bool changed) {
    DirectoryDrive &drive = Of(state);
    while (drive.pending != nullptr) {
        RemoveNewFile(&drive.pending->guard);
        DropPending(&drive.pending);
    }
    if (drive.lock >= 0) {
        if (drive.madeRecord && !changed && StillTheRecord(drive, drive.lock)) unlinkat(drive.root, DriveRecordName, 0);
        close(drive.lock);
        drive.lock = -1;
    }
    while (TouchedFolder *touched = drive.touched) {
        drive.touched = touched->next;
        std::free(touched->path);
        std::free(touched);
    }
    if (drive.root >= 0) close(drive.root);
    std::free(drive.lockName);
    drive.~DirectoryDrive();
    std::free(&drive);
}

}  // namespace

bool OpenDirectoryDrive(const char *directory, DriveAccess *access) {
    std::size_t length = std::strlen(directory);
    auto *drive = static_cast<DirectoryDrive *>(std::malloc(sizeof(DirectoryDrive)));
    char *lockName = static_cast<char *>(std::malloc(length + 1 + sizeof DriveRecordName));
    if (drive == nullptr || lockName == nullptr) {
        std::free(drive);
        std::free(lockName);
        errno = ENOMEM;
        return false;
    }
    new (drive) DirectoryDrive;
    std::memcpy(lockName, directory, length);
    lockName[length] = '/';
    std::memcpy(lockName + length + 1, DriveRecordName, sizeof DriveRecordName);
    drive->lockName = lockName;
    drive->root = open(directory, FolderFlags);
    if (drive->root < 0) {
        struct stat status;
        int error = errno == ENOTDIR && lstat(directory, &status) == 0 && S_ISLNK(status.st_mode) ? ELOOP : errno;
        std::free(lockName);
        std::free(drive);
        errno = error;
        return false;
    }
    *access = {drive,           Look, Read, Create, Rename,  Remove, MakeFolder, RemoveFolder,
               RemoveLeftovers, Sync, Lock, Close,  lockName};
    return true;
}
