// How a routine tells its caller why it failed. A routine that only
// succeeds or not returns a bool. One whose caller must know why returns
// false and fills a Failure: what failed, the system's errno value and the
// line of the file it concerns. The program turns it into its own message;
// nothing below the programs prints.
//
//     Failure failure;
//     if (!LockFile(path, LOCK_SH, &failure)) return SayFailure(failure, path);
#pragma once

#include <cstdint>
#include <string_view>

// What failed.
enum class Failed : std::uint8_t {
    Nothing,
    Open,           // a file cannot be opened
    Read,           // reading a file failed
    NulCharacter,   // a line of the file holds a NUL byte
    Memory,         // memory ran out
    LineMemory,     // memory ran out for the record of a line; subject: its text
    SectionMemory,  // memory ran out for the record of a section; subject: its name
    EntryMemory,    // memory ran out for the record of an entry line
    Create,         // the new file that is to replace a file cannot be made
    Write,          // writing, syncing or renaming the new file failed: the old file is as it was
    SyncDirectory,  // the new file is in place, but its directory could not be synced
    NotRegular,     // a device, FIFO or socket, where a file is wanted
    ReadOnly,       // a file that may not be written
    Busy,           // another program holds the lock
    ForeignLink,    // a link in a shared directory that another user owns
    Replaced,       // the file was replaced while the run held it
    CannotLeave,    // a line cannot stop taking part in a configuration
    EmptyName,      // a file name that is empty
    SearchMemory,   // the search along PATH ran out of memory: ErrorText says so
};

struct Failure {
    Failed what = Failed::Nothing;
    int error = 0;             // the errno value that says why, or 0
    std::int32_t line = 0;     // the number of the line of the file, or 0
    std::string_view subject;  // the name or text it concerns, where the message shows one
};

// Fills the record; false, for the caller to return.
inline bool SetFailure(Failure *failure, Failed what, int error = 0, std::int32_t line = 0,
                       std::string_view subject = {}) {
    *failure = {what, error, line, subject};
    return false;
}
