// A FAT disk image as the drive: a floppy or superfloppy (a FAT boot
// sector at its start), or a hard disk image whose MBR names the FAT
// partition. The mtools do the work on the file system, each run with an
// argument vector (never a shell) in an environment of Bootmix's own, so
// that no setting of the user's changes what they do; what one of them
// says when it fails becomes part of Bootmix's message. The image is
// opened once and locked for the run, and the mtools work on that very
// file, whatever its name leads to meanwhile.
//
// A path on the image is a path below its root, folders separated by '/',
// as DrivePath makes it. A routine that fails returns false with errno
// telling why as near as it can: ENOENT for a name that is not there and
// ENOTEMPTY for a folder that is not empty, said by nobody, as for a
// directory; ENOSPC when the image is full, EINVAL for a name the tools
// cannot take, EIO for any other failure of a tool, each said first, the
// tool's words kept. LockImage says nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// Room for a path on the image, its NUL included.
constexpr std::size_t ImagePathSize = 1024;

struct FatImage {
    const char *path = nullptr;  // as the user named it, for messages
    int fd = -1;                 // the image, open and locked
    std::uint64_t offset = 0;    // of the file system in the image, in bytes
};

// Whether the file open at fd is a disk image: its first sector ends in
// the boot signature, as a FAT boot sector and an MBR do. Says nothing.
bool LooksLikeDiskImage(int fd);

// Opens the regular file at path as a FAT image, for the rest of the run.
// A partition of 1 to 4 is the one to use, 0 the first FAT partition; a
// floppy image has none to name. False when it is no FAT image, or not
// that partition of one.
bool OpenImage(const char *path, int partition, FatImage *image);

// Locks the image (flock): exclusive for a run that changes it, shared
// for one that only looks, until CloseImage. Without wait, fails with
// EWOULDBLOCK while another run holds it. Says nothing; false with errno.
bool LockImage(const FatImage *image, bool exclusive, bool wait);

// Lets go of the image and its lock.
void CloseImage(FatImage *image);

// What stands at a name on the image.
enum ImageEntryKind { ImageMissing, ImageFile, ImageFolder };

struct ImageEntry {
    ImageEntryKind kind = ImageMissing;
    char name[ImagePathSize] = {};  // the entry's name in its folder, as the image spells it
    std::uint64_t size = 0;         // of a file
    bool readOnly = false;          // DOS's read-only attribute
};

// Finds the entry of the folder (a path, or "" for the root) whose name is
// the name, ignoring case as DOS does. An entry ImageMissing when there is
// none, or when the folder itself is not there.
bool LookUpImageEntry(const FatImage *image, const char *folder, const char *name, ImageEntry *entry);

// Calls found for each entry of the folder whose name begins with prefix,
// ignoring case; "." and ".." are no entries.
bool ListImageFolder(const FatImage *image, const char *folder, const char *prefix,
                     void (*found)(const ImageEntry *entry, void *context), void *context);

// Reads the file at the path: *bytes is a block of malloc that the caller
// frees (null for an empty file), *size its bytes.
bool ReadImageFile(const FatImage *image, const char *path, char **bytes, std::size_t *size);

// Makes the file at the path, or replaces the one there, with the bytes.
bool PutImageFile(const FatImage *image, const char *path, const char *bytes, std::size_t size);

// Gives the file or folder at the path another name in its folder.
bool RenameImageEntry(const FatImage *image, const char *path, const char *newName);

// Removes the file at the path, read-only or not.
bool RemoveImageFile(const FatImage *image, const char *path);

// Makes the folder at the path; its own folder is there.
bool MakeImageFolder(const FatImage *image, const char *path);

// Removes the empty folder at the path.
bool RemoveImageFolder(const FatImage *image, const char *path);

// Writes what the mtools changed in the image through to the disk.
bool SyncImage(const FatImage *image);

struct DriveAccess;

// The drive of the FAT image at path (boot-tool/driveaccess.h), on the
// partition as OpenImage takes it; its lock is on the image. False after
// saying why it cannot be used.
bool OpenImageDrive(const char *path, int partition, DriveAccess *access);
