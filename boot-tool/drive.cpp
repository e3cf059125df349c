#include "boot-tool/drive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "boot-tool/bootmix.h"
#include "boot-tool/messages.h"
#include "config/selection.h"
#include "support/dosstr.h"
#include "support/pathsearch.h"

namespace {

// A file for the drive: its path below the directory (the name), spelled
// as the drive has it where it is there, and its lines.
struct DriveFile : Node {
    List lines;           // nodes whose names are the lines' texts, without line ends
    const char *section;  // the first section planned into it; null for a file the export makes
    TextWriter *writer;   // while it is saved: its new file, beside it
};

// The directory that stands for the root of the drive, and the files
// planned for it; one for the run.
struct {
    char *full;        // the directory, '/', and a path below it
    std::size_t base;  // where the path begins in full
    List *files;       // DriveFile records, in the order they are planned
} Drive;

// How an entry that a path goes through stands on the drive.
enum EntryState { EntryMissing, EntryUsable, EntryRefused };

// Whether the entry at the full path can be used as a folder (or, for the
// last component, as the file); says why not.
EntryState CheckEntry(const char *full, bool last) {
    struct stat status;
    if (lstat(full, &status) != 0) {
        if (errno == ENOENT) return EntryMissing;
        Complain(CantUseEntry, full, std::strerror(errno));
        return EntryRefused;
    }
    const char *refusal = S_ISLNK(status.st_mode)             ? IsSymbolicLink
                          : !last && !S_ISDIR(status.st_mode) ? IsNotDirectory
                          : last && !S_ISREG(status.st_mode)  ? NotRegularFile
                                                              : nullptr;
    if (refusal == nullptr) return EntryUsable;
    Complain(refusal, full);
    return EntryRefused;
}

// Gives the first length characters of the path the spelling of a file
// planned before whose path begins with the same folders (or is the same
// file), ignoring case. False when there is none; refused when one needs
// the entry as a file and the other as a folder.
bool TakePlannedSpelling(const List *files, char *path, std::size_t length, bool last, bool *refused) {
    for (const DriveFile *file : ListRecords<DriveFile>(files)) {
        // A shorter name differs at its end, before the character after it is read.
        if (strnicmp(file->name, path, length) != 0) continue;
        char after = file->name[length];
        if (after != '/' && after != '\0') continue;

        std::memcpy(path, file->name, length);
        *refused = (after == '\0') != last;
        return true;
    }
    return false;
}

// Spells the path as the drive and the files planned before spell it,
// component by component, and checks every entry it goes through that is
// there. False after saying why it cannot be used.
bool ResolvePath(char *path) {
    bool onDrive = true;     // every folder so far is there
    std::size_t length = 0;  // of the path up to the end of the component
    do {
        if (length > 0) ++length;  // the '/' before the component
        length += std::strcspn(path + length, "/");
        bool last = path[length] == '\0';
        std::memcpy(Drive.full + Drive.base, path, length);
        Drive.full[Drive.base + length] = '\0';
        bool refused = false;
        if (TakePlannedSpelling(Drive.files, path, length, last, &refused)) {
            if (refused) {
                Complain(FileAndFolder, Drive.full);
                return false;
            }
            continue;
        }
        if (!onDrive) continue;
        EntryState state = CheckEntry(Drive.full, last);
        if (state == EntryMissing && TakeCaseVariant(Drive.full)) {
            std::memcpy(path, Drive.full + Drive.base, length);
            state = CheckEntry(Drive.full, last);
        }
        if (state == EntryRefused) return false;
        onDrive = state == EntryUsable;
    } while (path[length] != '\0');
    return true;
}

// Sets the full path of the drive to that of the path below it.
void SetFullPath(const char *path) { std::strcpy(Drive.full + Drive.base, path); }

// Makes the folders of the path that are not there, each noted at the head
// of made, and leaves the full path at the path's. False after saying why
// one cannot be made.
bool MakeFolders(const char *path, List *made) {
    for (const char *slash = std::strchr(path, '/'); slash != nullptr; slash = std::strchr(slash + 1, '/')) {
        std::size_t end = Drive.base + (slash - path);
        std::memcpy(Drive.full + Drive.base, path, slash - path);
        Drive.full[end] = '\0';
        // Noted before it is made, so that no folder is made that is not noted.
        Node *folder = NodeCreate(sizeof(Node), Drive.full);
        if (folder == nullptr) {
            Complain(NoMemory);
            return false;
        }
        if (mkdir(Drive.full, 0777) == 0) {
            ListAddHead(made, folder);
        } else if (errno != EEXIST) {
            Complain(CantMakeFolder, Drive.full, std::strerror(errno));
            return false;
        }
    }
    SetFullPath(path);
    return true;
}

// Says why the save of the file at the full path failed; false.
bool SaveFailed(const Failure &failure, const char *full) {
    if (failure.what == Failed::Replaced)
        Complain(ReplacedMeanwhile, full);
    else
        Complain(failure.what == Failed::SyncDirectory ? CantSyncDirectory : CantWriteFile, full,
                 std::strerror(failure.error));
    return false;
}

// Writes the file's lines, each as a line of DOS text, into a new file
// beside the file at the full path, and syncs it, as the tools save
// theirs; it is not in place yet. False after saying why it failed.
bool WriteNewFile(DriveFile *file, const char *full) {
    void *memory = std::calloc(1, sizeof(TextWriter));
    if (memory == nullptr) {
        Complain(NoMemory);
        return false;
    }
    file->writer = new (memory) TextWriter;
    Failure failure;
    if (!TextCreate(file->writer, full, &failure)) return SaveFailed(failure, full);
    for (const Node *line : ListRecords(&file->lines)) {
        TextPuts(line->name, file->writer);
        TextPuts("\n", file->writer);
    }
    return TextFinish(file->writer, &failure) || SaveFailed(failure, full);
}

// Ends the save: every new file not in place is removed, and every folder
// the save made is taken away again, the newest first, when the save
// failed.
void EndSave(const List *made, bool failed) {
    for (DriveFile *file : ListRecords<DriveFile>(Drive.files)) {
        if (file->writer == nullptr) continue;
        file->writer->~TextWriter();
        std::free(file->writer);
        file->writer = nullptr;
    }
    if (failed)
        for (const Node *folder : ListRecords(made)) rmdir(folder->name);
}

}  // namespace

bool OpenDrive(const char *directory) {
    std::size_t length = std::strlen(directory);
    while (length > 1 && directory[length - 1] == '/') --length;
    Drive.full = static_cast<char *>(std::malloc(length + 1 + DrivePathSize));
    if (Drive.full == nullptr) {
        Complain(NoMemory);
        return false;
    }
    Drive.files = ListCreate(nullptr);
    if (Drive.files == nullptr) {
        Complain(NoMemory);
        return false;
    }
    std::memcpy(Drive.full, directory, length);
    Drive.full[length] = '\0';
    struct stat status;
    if (lstat(Drive.full, &status) != 0) {
        Complain(CantUseDirectory, Drive.full, std::strerror(errno));
    } else if (S_ISLNK(status.st_mode)) {
        Complain(IsSymbolicLink, Drive.full);
    } else if (!S_ISDIR(status.st_mode)) {
        Complain(IsNotDirectory, Drive.full);
    } else {
        Drive.base = length;
        if (Drive.full[length - 1] != '/') Drive.full[Drive.base++] = '/';
        return true;
    }
    return false;
}

bool AddToDrive(const char *dosName, List *lines, const char *section) {
    char path[DrivePathSize];
    if (!DrivePath(dosName, path, sizeof path)) {
        Complain(PointsOutside, dosName);
        return false;
    }
    if (DriveRefuses(JudgeDosName(dosName).fault)) {
        Complain(NotDosName, dosName);
        return false;
    }
    if (!ResolvePath(path)) return false;
    DriveFile *file = nullptr;
    for (DriveFile *planned : ListRecords<DriveFile>(Drive.files))
        if (std::strcmp(planned->name, path) == 0) file = planned;
    if (file != nullptr && (file->section == nullptr || section == nullptr)) {
        Complain(SameFileAsExport, file->section != nullptr ? file->section : section, dosName);
        return false;
    }
    if (file == nullptr) {
        file = NodeCreateAs<DriveFile>(path);
        if (file == nullptr) {
            Complain(NoMemory);
            return false;
        }
        ListInit(&file->lines);
        file->section = section;
        ListAddTail(Drive.files, file);
    }
    ListAppendAll(&file->lines, lines);
    return true;
}

bool SaveDrive(bool verbose) {
    List *made = ListCreate(nullptr);
    if (made == nullptr) {
        Complain(NoMemory);
        return false;
    }
    // Every file is written beside its place before the first one takes
    // it, so that a failure on the way leaves the drive as it was.
    for (DriveFile *file : ListRecords<DriveFile>(Drive.files)) {
        if (MakeFolders(file->name, made) && WriteNewFile(file, Drive.full)) continue;
        EndSave(made, true);
        return false;
    }
    bool saved = true;
    for (DriveFile *file : ListRecords<DriveFile>(Drive.files)) {
        SetFullPath(file->name);
        Failure failure;
        saved = TextCommit(file->writer, &failure) || SaveFailed(failure, Drive.full);
        if (!saved) break;
        if (verbose) PrintLine(stdout, "%s", Drive.full);
    }
    EndSave(made, false);
    return saved;
}

int WriteConfiguration(const BootmixRequest *request) {
    if (!LoadConfigForReading(request->configFile, nullptr)) return ExitFailure;
    const ConfigType *configuration = FindConfiguration(request->operands[0]);
    if (configuration == nullptr || !OpenDrive(request->operands[1])) return ExitFailure;
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        List *lines = SectionLines(section, configuration->token, request->moreIds);
        if (lines == nullptr) {
            Complain(NoMemory);
            return ExitFailure;
        }
        bool added = AddToDrive(section->name, lines, section->name);
        ListFree(lines);
        if (!added) return ExitFailure;
    }
    return SaveDrive(request->verbose) ? ExitSuccess : ExitFailure;
}
