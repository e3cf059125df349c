// Locks that keep two runs from changing one file at the same time: the
// second waits until the first has replaced it, and then reads what the
// first wrote, so no change is lost.
#pragma once

// How taking a lock ended.
enum LockResult {
    LockHeld,        // held on the file, or on its directory while there is no file yet
    LockNotRegular,  // the name is a device, FIFO or socket: nothing was opened
    LockUnavailable, // it cannot be opened to lock: the reader will say why
};

// Takes a lock (LOCK_EX or LOCK_SH) for the rest of the run on the file at
// path (the real file behind symbolic links) when there is one, else on its
// directory; checks, once it holds the lock, that the name still leads to
// what it locked, and locks again when it does not. When another program
// holds the lock, prints "Waiting for another program to release '%s'...\n"
// with waitName (once a run; nothing when waitName is null) and waits. A
// directory is locked like a file; only a device, FIFO or socket is refused,
// and nothing ever blocks on opening one.
LockResult LockFile(const char *path, int operation, const char *waitName);
