// Locks that keep two runs from changing one file at the same time: the
// second waits until the first has replaced it, and then reads what the
// first wrote, so no change is lost.
#pragma once

#include "support/failure.h"

// Takes a lock (LOCK_EX or LOCK_SH, with LOCK_NB not to wait) for the rest
// of the run on the file at path (the real file behind symbolic links) when
// there is one, else on its directory; checks, once it holds the lock, that
// the name still leads to what it locked, and locks again when it does not.
// When another program holds the lock, it waits for it, or with LOCK_NB
// fails with Failed::Busy. A directory is locked like a file; a device,
// FIFO or socket is refused (Failed::NotRegular), and nothing ever blocks
// on opening one. A file that cannot be opened to lock fails with
// Failed::Open and the errno value: the reader will say why.
bool LockFile(const char *path, int operation, Failure *failure);
