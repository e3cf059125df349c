// How a new file takes the place of an old one: it is made beside it under
// a name of its own, gets the old file's owner, mode and extended
// attributes, and is renamed over it; the directory is synced afterwards.
// While the new file exists, a signal that ends the program removes it
// first, and a file grown past the size limit fails its write instead of
// ending the program.
#pragma once

#include <sys/stat.h>

// Makes the file of the template (its last six characters are replaced)
// with O_CREAT | O_EXCL and the mode, which the umask and a default ACL of
// the directory then shape, and guards it. The descriptor, or -1 with
// errno set.
int CreateNewFile(char *pathTemplate, mode_t mode);

// Gives the new file the old file's owner and group, then its mode (without
// setuid and setgid when the owner or group cannot be kept), then every
// extended attribute of the old file that can be read and set again, ACLs
// included; attributes the old file lacks are taken away. False with errno
// set when the mode cannot be set or memory runs out.
bool KeepOwnerModeAndAttributes(int fd, const char *oldPath, const struct stat &old);

// Renames the new file over the target; from then on it is no longer
// removed by a signal. False with errno set.
bool PutInPlace(const char *newPath, const char *target);

// Removes the new file, for a save that failed, and ends its guard.
void RemoveNewFile(const char *newPath);

// Syncs the directory that holds the path, so that a rename in it lasts.
// False with errno set.
bool SyncDirectoryOf(char *path);
