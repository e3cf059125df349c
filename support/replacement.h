// How a new file takes the place of an old one: it is made beside it under
// a name of its own, gets the old file's owner, mode and extended
// attributes, and is renamed over it; the directory is synced afterwards.
// While new files exist, a signal that ends the program removes them
// first, and a file grown past the size limit fails its write instead of
// ending the program.
#pragma once

#include <sys/stat.h>

// A new file that is not in place yet: its name in the open directory, for
// the signal handler, which walks the guards of every such file.
struct NewFileGuard {
    int directory;
    const char *name;
    NewFileGuard *next;
};

// Makes the file of the name template (its last six characters are
// replaced) in the open directory with O_CREAT | O_EXCL and the mode, which
// the umask and a default ACL of the directory then shape, and guards it
// with the guard, which must live until the file is put in place or
// removed. The descriptor, or -1 with errno set.
int CreateNewFile(int directory, char *nameTemplate, mode_t mode, NewFileGuard *guard);

// Gives the new file the old file's owner and group, then its mode (without
// setuid and setgid when the owner or group cannot be kept), then every
// extended attribute of the old file (open as oldFd, or -1 when it cannot
// be read) that can be read and set again, ACLs included; attributes the
// old file lacks are taken away. False with errno set when the mode cannot
// be set or memory runs out.
bool KeepOwnerModeAndAttributes(int fd, int oldFd, const struct stat &old);

// Renames the guarded new file over the name in its directory, or, unless
// replace, to the name only while nothing has it (EEXIST when something
// took it); from then on it is no longer removed by a signal. False with
// errno set.
bool PutInPlace(NewFileGuard *guard, const char *name, bool replace);

// Removes the guarded new file, for a save that failed, and ends its guard.
void RemoveNewFile(NewFileGuard *guard);

// Syncs the open directory, so that a rename in it lasts. False with errno
// set.
bool SyncDirectory(int directory);
