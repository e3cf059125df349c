#include "cmdline/toolvoice.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/errortext.h"
#include "support/filelock.h"
#include "support/formatted.h"
#include "support/getkey.h"

namespace {

// Prints the line about the file and "Configuration file not changed.".
void SayNotChanged(const char *line, const char *path) {
    std::printf(line, path);
    std::printf(NotChangedMessage);
}

// Whether the held file may not be replaced: it is there, and either its
// owner has no write bit (whoever runs the tool, root included) or this
// user may not write it.
bool IsReadOnly(const HeldFile *held) {
    if (!held->exists) return false;
    return (held->opened.st_mode & S_IWUSR) == 0 || faccessat(held->directory, held->name, W_OK, 0) != 0;
}

// The line of a failed save, with the reason the system gives.
void SaySave(const char *line, const char *path, int error) { std::printf(line, path, std::strerror(error)); }

}  // namespace

void SayFailure(const Failure &failure, const char *path) {
    switch (failure.what) {
    case Failed::EmptyName: return SayNotChanged(EmptyFileNameLine, path);
    case Failed::SearchMemory: std::printf("%s\n", ErrorText); return;
    case Failed::NotRegular: return SayNotChanged(NotRegularLine, path);
    case Failed::ReadOnly: return SayNotChanged(ReadOnlyLine, path);
    case Failed::ForeignLink: std::printf(ForeignLinkLine, path); return;
    case Failed::Replaced: return SayNotChanged(ReplacedLine, path);
    case Failed::Open: std::printf(CantOpenLine, path); return;
    case Failed::NulCharacter: std::printf(NulCharacterLine, failure.line, path); return;
    case Failed::Read: std::printf(CantReadLine, path); return;
    case Failed::Memory: std::printf(NoMemoryLine); return;
    case Failed::LineMemory:
    case Failed::SectionMemory:
        std::printf(
            RecordMemoryLine, failure.line,
            Formatted("FileType '%.*s'", static_cast<int>(failure.subject.size()), failure.subject.data()).text);
        return;
    case Failed::EntryMemory: std::printf(RecordMemoryLine, failure.line, "ConfigType"); return;
    case Failed::Create:
        // Saying only that the file could not be made would send the user
        // looking for a fault of the disk.
        if (failure.error == ENOMEM) std::printf(NoMemoryLine);
        SaySave(CantCreateLine, path, failure.error);
        std::printf(NotChangedMessage);
        return;
    case Failed::Write:
        SaySave(CantWriteLine, path, failure.error);
        std::printf(NotChangedMessage);
        return;
    case Failed::SyncDirectory: SaySave(CantSyncLine, path, failure.error); return;
    case Failed::Nothing:
    case Failed::Busy:
    case Failed::CannotLeave: return;
    }
}

void SayWarning(void *path, std::int32_t line, const char *text) {
    std::printf(ReadWarningLine, line, static_cast<const char *>(path), text);
}

bool LockForChange(const char *path, HeldFile *held) {
    Failure failure;
    bool locked = LockFile(path, LOCK_EX | LOCK_NB, held, &failure);
    if (!locked && failure.what == Failed::Busy) {
        std::printf(WaitingLine, path);
        std::fflush(stdout);
        locked = LockFile(path, LOCK_EX, held, &failure);
    }
    if (!locked) {
        if (failure.what == Failed::Open) return true;
    } else if (!IsReadOnly(held)) {
        return true;
    } else {
        SetFailure(&failure, Failed::ReadOnly);
    }
    SayFailure(failure, path);
    return false;
}

void SayReadFailure(const Failure &failure, const char *path) {
    SayFailure(failure, path);
    std::printf(CouldntReadLine);
}

bool ContinueAfterWarnings(std::int32_t warnings) {
    if (warnings == 0) return true;
    std::printf(KeyPromptLine);
    if (GetKey() != KeyEscape) return true;
    std::printf(NotChangedMessage);
    return false;
}
