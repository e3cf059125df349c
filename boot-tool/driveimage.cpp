// The drive of a FAT disk image: each operation is one or two runs of the
// mtools on the image that was opened and locked. A new file is copied in
// under a name of DriveTempPattern and the image synced; no signal handler
// can run a tool, so a new file that a killed run left behind is one of
// the leftovers the next run removes.
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "boot-tool/bootmix.h"
#include "boot-tool/driveaccess.h"
#include "boot-tool/image.h"
#include "boot-tool/messages.h"
#include "support/dosstr.h"
#include "support/lists.h"

namespace {

struct ImageDrive {
    FatImage image;
    char *lockName;  // the image's path, for the waiting notice
};

ImageDrive &Of(void *state) { return *static_cast<ImageDrive *>(state); }

// The path of the name in the folder ("" for the root); false with
// errno ENAMETOOLONG when it does not fit.
bool Join(const char *folder, const char *name, char (&path)[ImagePathSize]) {
    int length = std::snprintf(path, sizeof path, "%s%s%s", folder, *folder != '\0' ? "/" : "", name);
    if (length < static_cast<int>(sizeof path)) return true;
    errno = ENAMETOOLONG;
    return false;
}

bool Look(void *state, const char *folder, const char *name, DriveEntry *entry) {
    *entry = DriveEntry{};
    ImageEntry found;
    if (!LookUpImageEntry(&Of(state).image, folder, name, &found)) return false;
    if (found.kind == ImageMissing) return true;
    if (std::strlen(found.name) >= sizeof entry->name) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::strcpy(entry->name, found.name);
    // FAT holds no two names of a folder that differ in case, and no links.
    entry->kind = found.kind == ImageFolder ? EntryKind::Folder : EntryKind::File;
    entry->size = found.size;
    entry->readOnly = found.readOnly;
    return true;
}

bool Read(void *state, const char *path, char **bytes, std::size_t *size) {
    return ReadImageFile(&Of(state).image, path, bytes, size);
}

// Fills the varying end of the pattern in name with letters and digits.
bool MakeTempName(char (&name)[NAME_MAX + 1]) {
    constexpr char Signs[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
    std::memcpy(name, DriveTempPattern, sizeof DriveTempPattern);
    for (std::size_t i = 0; i < sizeof random; ++i)
        name[DriveTempPrefixLength + i] = Signs[random[i] % (sizeof Signs - 1)];
    return true;
}

// A file on FAT has no owner or mode to keep, and the tools give a new file
// the attributes of one: like changes nothing.
bool Create(void *state, const char *folder, const char *, const char *bytes, std::size_t size, char *name) {
    const FatImage &image = Of(state).image;
    char temp[NAME_MAX + 1];
    char path[ImagePathSize];
    ImageEntry there;
    do
        if (!MakeTempName(temp) || !Join(folder, temp, path) || !LookUpImageEntry(&image, folder, temp, &there))
            return false;
    while (there.kind != ImageMissing);
    if (!PutImageFile(&image, path, bytes, size) || !SyncImage(&image)) return false;
    std::strcpy(name, temp);
    return true;
}

bool Rename(void *state, const char *folder, const char *from, const char *to) {
    char path[ImagePathSize];
    return Join(folder, from, path) && RenameImageEntry(&Of(state).image, path, to);
}

bool Remove(void *state, const char *folder, const char *name) {
    char path[ImagePathSize];
    return Join(folder, name, path) && RemoveImageFile(&Of(state).image, path);
}

bool MakeFolder(void *state, const char *folder, const char *name) {
    const FatImage &image = Of(state).image;
    char path[ImagePathSize];
    ImageEntry there;
    if (!Join(folder, name, path) || !LookUpImageEntry(&image, folder, name, &there)) return false;
    if (there.kind == ImageMissing) return MakeImageFolder(&image, path);
    errno = EEXIST;
    return false;
}

bool RemoveFolder(void *state, const char *folder, const char *name) {
    char path[ImagePathSize];
    return Join(folder, name, path) && RemoveImageFolder(&Of(state).image, path);
}

// The leftovers of the pattern in a folder, and the folders in it.
struct FolderEntries {
    List *leftovers;
    List *folders;
};

void NoteEntry(const ImageEntry *entry, void *context) {
    auto *entries = static_cast<FolderEntries *>(context);
    List *list = entry->kind == ImageFolder     ? entries->folders
                 : IsDriveTempName(entry->name) ? entries->leftovers
                                                : nullptr;
    if (list == nullptr) return;
    if (Node *node = NodeCreate(sizeof(Node), entry->name)) ListAddTail(list, node);
}

bool RemoveLeftovers(void *state, const char *folder) {
    FolderEntries entries{ListCreate(nullptr), ListCreate(nullptr)};
    if (entries.leftovers == nullptr || entries.folders == nullptr) {
        errno = ENOMEM;
        return false;
    }
    bool removed = ListImageFolder(&Of(state).image, folder, "", NoteEntry, &entries);
    for (const Node *leftover : ListRecords(entries.leftovers))
        removed = Remove(state, folder, leftover->name) && removed;
    for (const Node *below : ListRecords(entries.folders)) {
        char path[ImagePathSize];
        removed = Join(folder, below->name, path) && RemoveLeftovers(state, path) && removed;
    }
    ListFree(entries.leftovers);
    ListFree(entries.folders);
    return removed;
}

bool Sync(void *state) { return SyncImage(&Of(state).image); }

bool Lock(void *state, bool exclusive, bool wait) { return LockImage(&Of(state).image, exclusive, wait); }

void Close(void *state, bool) {
    ImageDrive &drive = Of(state);
    CloseImage(&drive.image);
    std::free(drive.lockName);
    std::free(&drive);
}

}  // namespace

bool OpenImageDrive(const char *path, int partition, DriveAccess *access) {
    auto *drive = static_cast<ImageDrive *>(std::malloc(sizeof(ImageDrive)));
    char *lockName = strdup(path);
    if (drive == nullptr || lockName == nullptr) {
        std::free(drive);
        std::free(lockName);
        Complain(NoMemory);
        errno = ENOMEM;
        return false;
    }
    new (drive) ImageDrive{FatImage{}, lockName};
    if (!OpenImage(drive->lockName, partition, &drive->image)) {
        int error = errno;
        Close(drive, false);
        errno = error;
        return false;
    }
    *access = {drive,           Look, Read, Create, Rename,  Remove, MakeFolder, RemoveFolder,
               RemoveLeftovers, Sync, Lock, Close,  lockName};
    return true;
}
