#include "boot-tool/drive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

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
    bool onDrive = true;  // every folder so far is there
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

// Makes the folders of the path that are not there. False after saying why
// one cannot be made.
bool MakeFolders(const char *path) {
    for (const char *slash = std::strchr(path, '/'); slash != nullptr; slash = std::strchr(slash + 1, '/')) {
        std::size_t end = Drive.base + (slash - path);
        std::memcpy(Drive.full + Drive.base, path, slash - path);
        Drive.full[end] = '\0';
        if (mkdir(Drive.full, 0777) != 0 && errno != EEXIST) {
            Complain(CantMakeFolder, Drive.full, std::strerror(errno));
            return false;
        }
    }
    std::strcpy(Drive.full + Drive.base, path);
    return true;
}

// Saves the file's lines as the tools save theirs, each as a line of DOS
// text. False after saying why it failed.
bool SaveLines(const char *full, const List *lines) {
    TextWriter text;
    Failure failure;
    if (!TextCreate(&text, full, &failure)) {
        Complain("can't write '%s': %s", full, std::strerror(failure.error));
        return false;
    }
    for (const Node *line : ListRecords(lines)) {
        TextPuts(line->name, &text);
        TextPuts("\n", &text);
    }
    if (TextCommit(&text, &failure)) return true;
    Complain(failure.what == Failed::SyncDirectory ? "can't sync the directory of '%s': %s" : "can't write '%s': %s", full,
             std::strerror(failure.error));
    return false;
}

}  // namespace

bool DrivePath(const char *sectionName, char *path) {
    const char *name = sectionName;
    if (IsLetter(static_cast<unsigned char>(name[0])) && name[1] == ':') name += 2;
    char *end = path;
    while (*name != '\0') {
        std::string_view component(name, std::strcspn(name, "\\/"));
        name += component.size();
        if (*name != '\0') ++name;
        if (component.empty() || component == ".") continue;
        if (component == "..") return false;
        if (end != path) *end++ = '/';
        end = std::copy(component.begin(), component.end(), end);
    }
    *end = '\0';
    return end != path;
}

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
    if (!DrivePath(dosName, path)) {
        Complain(PointsOutside, dosName);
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
    for (const DriveFile *file : ListRecords<DriveFile>(Drive.files)) {
        if (!MakeFolders(file->name) || !SaveLines(Drive.full, &file->lines)) return false;
        if (verbose) std::printf("%s\n", Drive.full);
    }
    return true;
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
