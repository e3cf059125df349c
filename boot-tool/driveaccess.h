// Everything a run of write or export does to the drive goes through one
// record of operations, so that the same run can work on a directory or on
// a disk image. Paths are below the root of the drive, folders separated by
// '/'; a folder is given as such a path, "" for the root, and a name is one
// component in it. Folders are spelled as the drive spells them (as look
// gives their names). Every operation that fails returns false with errno
// set.
#pragma once

#include <limits.h>

#include <cstddef>
#include <cstdint>

// The pattern of the names of the new files a run makes beside their
// places: its last six characters vary. A run removes what runs cut short
// left of it anywhere on the drive.
constexpr char DriveTempPattern[] = ".bootmix-drive-XXXXXX";

// The drive's record of the files Bootmix wrote, in the root, and the new
// record while a run puts its files in place. The lock is on the record.
constexpr char DriveRecordName[] = "BOOTMIX.SUM";
constexpr char DriveNewRecordName[] = "BOOTMIX.NEW";

// What stands on the drive under a name.
enum class EntryKind : std::uint8_t { Missing, File, Folder, Link, Other };

struct DriveEntry {
    EntryKind kind = EntryKind::Missing;
    char name[NAME_MAX + 1] = {};  // the name as the drive spells it
    char twin[NAME_MAX + 1] = {};  // another entry of the folder, the same name in another case; else empty
    std::uint64_t size = 0;
    bool readOnly = false;  // no write bit for its owner (DOS's read-only attribute)
    // The file on the device, to tell the configuration file; both 0 where
    // the drive cannot tell.
    std::uint64_t device = 0, inode = 0;
};

struct DriveAccess {
    void *state;
    // Looks up the name in the folder, ignoring case as DOS does. A folder
    // that is not there gives a missing entry; one that is not a folder
    // (a link included) fails with ENOTDIR.
    bool (*look)(void *state, const char *folder, const char *name, DriveEntry *entry);
    // Reads the regular file at the path into a new block of malloc (*bytes,
    // which the caller frees; of *size bytes).
    bool (*read)(void *state, const char *path, char **bytes, std::size_t *size);
    // Makes a new file of the bytes in the folder under a name of
    // DriveTempPattern, given in name (NAME_MAX + 1 characters), and syncs
    // it. Until it is renamed or removed, a signal that ends the program
    // removes it. like: the name of the file of the folder it is to
    // replace, whose owner, mode and attributes it takes; null for none.
    bool (*create)(void *state, const char *folder, const char *like, const char *bytes, std::size_t size, char *name);
    // Renames an entry of the folder, over what has the new name.
    bool (*rename)(void *state, const char *folder, const char *from, const char *to);
    // Removes a file of the folder.
    bool (*remove)(void *state, const char *folder, const char *name);
    bool (*makeFolder)(void *state, const char *folder, const char *name);
    // Removes an empty folder of the folder.
    bool (*removeFolder)(void *state, const char *folder, const char *name);
    // Removes the files of DriveTempPattern in the folder and in every
    // folder below it.
    bool (*removeLeftovers)(void *state, const char *folder);
    // Makes every rename and removal so far last, in every folder looked
    // at or written in.
    bool (*sync)(void *state);
    // Takes the drive's lock: exclusive for a run that changes the drive,
    // shared for one that only looks. Without wait, fails with EWOULDBLOCK
    // while another run holds it.
    bool (*lock)(void *state, bool exclusive, bool wait);
    // Ends the run's work on the drive: releases the lock and what was open.
    // changed: whether the run put anything in place; when not, what the
    // lock itself made is taken away again. The record is used no more.
    void (*close)(void *state, bool changed);
    // The name of what the lock is on, for the notice that the run waits.
    const char *lockName;
};

// The drive of a directory: every path is opened from the directory's own
// descriptor, component by component, without following a link. False
// with errno: ELOOP when the directory is a symbolic link, ENOTDIR when it
// is not a directory, ENOMEM.
bool OpenDirectoryDrive(const char *directory, DriveAccess *access);
