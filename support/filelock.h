// The file a run works on, held from the moment it is first opened: its
// symbolic links are resolved once, the directory that holds it is opened,
// and the file is opened in that directory without following a link. What
// takes its name later changes nothing of what the run reads and replaces.
//
// A lock on it keeps two runs from changing one file at the same time: the
// second waits until the first has replaced it, and then reads what the
// first wrote, so no change is lost.
#pragma once

#include <limits.h>
#include <sys/stat.h>

#include "support/failure.h"

struct HeldFile {
    int directory = -1;            // the directory that holds the file
    char name[NAME_MAX + 1] = {};  // the file's name there
    bool exists = false;           // there was a file of that name; opened tells what it was
    int fd = -1;                   // the file, open for reading; -1 when there is none or it cannot be opened
    int openError = 0;             // why the file, or its directory, cannot be opened, or 0
    struct stat opened {};

    HeldFile() = default;
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    ~HeldFile();
};

// Resolves the symbolic links of path once and holds what they lead to:
// the directory, and the file in it when there is one. A link in a sticky
// directory that everyone may write, owned neither by this user nor by the
// directory's owner, is not followed (Failed::ForeignLink), as the
// kernel's rule for such links has it whatever its setting. A device, FIFO
// or socket is refused (Failed::NotRegular), and nothing ever blocks on
// opening one. A directory that cannot be opened fails with Failed::Open,
// and a file that is there but cannot be opened is held; both keep the
// reason in openError, for the reader or the save to say it.
bool OpenHeldFile(const char *path, HeldFile *held, Failure *failure);

// OpenHeldFile, then a lock (LOCK_EX or LOCK_SH, with LOCK_NB not to wait)
// for as long as the held file is open: on the file, or on its directory
// while there is none. Once it holds the lock, it checks that the name
// still is what it locked, and holds anew when it is not. When another
// program holds the lock it waits, or with LOCK_NB fails with
// Failed::Busy.
bool LockFile(const char *path, int operation, HeldFile *held, Failure *failure);

// Whether there is no file of the name: none was found where the links
// lead, or the directory itself is not there.
bool HeldFileIsMissing(const HeldFile *held);

// Whether the name in the directory still is the file that was held, or,
// when there was none, still names nothing.
bool StillHeld(const HeldFile *held);
