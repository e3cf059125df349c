#include "boot-tool/drive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "boot-tool/bootmix.h"
#include "config/selection.h"
#include "support/dosstr.h"
#include "support/pathsearch.h"

namespace {

// A file that write makes: its path below the directory (the name), spelled
// as the drive has it where it is there, and the sections whose lines it
// holds, in file order.
struct DriveFile : Node {
    List parts;  // SectionPart records
};

struct SectionPart : Node {
    const FileType *section;
};

// The directory and the path below it, joined in one buffer.
struct DriveTarget {
    char *full;        // the directory, '/', the path
    std::size_t base;  // where the path begins in full
};

// How an entry that a path goes through stands on the drive.
enum EntryState { EntryMissing, EntryUsable, EntryRefused };

// Whether the entry at the full path can be used as a folder (or, for the
// last component, as the file); says why not.
EntryState CheckEntry(const char *full, bool last) {
    struct stat status;
    if (lstat(full, &status) != 0) {
        if (errno == ENOENT) return EntryMissing;
        Complain("can't use '%s': %s", full, std::strerror(errno));
        return EntryRefused;
    }
    const char *refusal = S_ISLNK(status.st_mode)                ? "'%s' is a symbolic link"
                          : !last && !S_ISDIR(status.st_mode)    ? "'%s' is not a directory"
                          : last && !S_ISREG(status.st_mode)     ? "'%s' is not a regular file"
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
        char after = file->name[length];
        if (strnicmp(file->name, path, length) != 0 || (after != '/' && after != '\0')) continue;
        std::memcpy(path, file->name, length);
        *refused = (after == '\0') != last;
        return true;
    }
    return false;
}

// Spells the path as the drive and the files planned before spell it,
// component by component, and checks every entry it goes through that is
// there. False after saying why it cannot be used.
bool ResolvePath(DriveTarget *target, char *path, const List *files) {
    bool onDrive = true;  // every folder so far is there
    std::size_t length = 0;  // of the path up to the end of the component
    do {
        if (length > 0) ++length;  // the '/' before the component
        length += std::strcspn(path + length, "/");
        bool last = path[length] == '\0';
        std::memcpy(target->full + target->base, path, length);
        target->full[target->base + length] = '\0';
        bool refused = false;
        if (TakePlannedSpelling(files, path, length, last, &refused)) {
            if (refused) {
                Complain("'%s' cannot be both a file and a folder", target->full);
                return false;
            }
            continue;
        }
        if (!onDrive) continue;
        EntryState state = CheckEntry(target->full, last);
        if (state == EntryMissing && TakeCaseVariant(target->full)) {
            std::memcpy(path, target->full + target->base, length);
            state = CheckEntry(target->full, last);
        }
        if (state == EntryRefused) return false;
        onDrive = state == EntryUsable;
    } while (path[length] != '\0');
    return true;
}

// Adds the section to the file of its path, planned before or new. False
// when memory runs out.
bool PlanPart(List *files, const char *path, const FileType *section) {
    DriveFile *file = nullptr;
    for (DriveFile *planned : ListRecords<DriveFile>(files))
        if (std::strcmp(planned->name, path) == 0) file = planned;
    if (file == nullptr) {
        file = NodeCreateAs<DriveFile>(path);
        if (file == nullptr) return false;
        ListInit(&file->parts);
        ListAddTail(files, file);
    }
    auto *part = NodeCreateAs<SectionPart>(nullptr);
    if (part == nullptr) return false;
    part->section = section;
    ListAddTail(&file->parts, part);
    return true;
}

void FreeDriveFiles(List *files) {
    for (DriveFile *file : ListRecords<DriveFile>(files)) ListFreeNodes(&file->parts);
    ListFree(files);
}

// The files of every file section, their paths resolved and checked; null
// after saying why the sections cannot be written.
List *PlanDriveFiles(DriveTarget *target) {
    List *files = ListCreate(nullptr);
    if (files == nullptr) {
        Complain("out of memory");
        return nullptr;
    }
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        char path[DrivePathSize];
        bool planned = false;
        if (!DrivePath(section->name, path))
            Complain("section name '%s' points outside the directory", section->name);
        else if (ResolvePath(target, path, files) && !(planned = PlanPart(files, path, section)))
            Complain("out of memory");
        if (!planned) {
            FreeDriveFiles(files);
            return nullptr;
        }
    }
    return files;
}

// Makes the folders of the path that are not there. False after saying why
// one cannot be made.
bool MakeFolders(DriveTarget *target, const char *path) {
    for (const char *slash = std::strchr(path, '/'); slash != nullptr; slash = std::strchr(slash + 1, '/')) {
        std::size_t end = target->base + (slash - path);
        std::memcpy(target->full + target->base, path, slash - path);
        target->full[end] = '\0';
        if (mkdir(target->full, 0777) != 0 && errno != EEXIST) {
            Complain("can't make folder '%s': %s", target->full, std::strerror(errno));
            return false;
        }
    }
    std::strcpy(target->full + target->base, path);
    return true;
}

// Saves the lines of the file's sections for the configuration as the
// tools save theirs. False after saying why it failed.
bool SaveDriveFile(const char *full, const DriveFile *file, const char *ids, const char *moreIds) {
    TextFile text;
    if (!TextCreate(&text, full)) {
        Complain("can't write '%s': %s", full, std::strerror(text.error));
        return false;
    }
    for (const SectionPart *part : ListRecords<SectionPart>(&file->parts)) {
        List *lines = SectionLines(part->section, ids, moreIds);
        if (lines == nullptr) {
            Complain("out of memory");
            return false;
        }
        for (const Node *line : ListRecords(lines)) {
            TextPuts(line->name, &text);
            TextPuts("\n", &text);
        }
        ListFree(lines);
    }
    if (TextCommit(&text)) return true;
    Complain(text.replaced ? "can't sync the directory of '%s': %s" : "can't write '%s': %s", full, std::strerror(text.error));
    return false;
}

// The directory as given, without the slashes that end it, in a buffer
// with room for the path of a section below it. Null after saying why the
// directory cannot be used.
char *DriveDirectory(const char *directory, std::size_t *base) {
    std::size_t length = std::strlen(directory);
    while (length > 1 && directory[length - 1] == '/') --length;
    auto *full = static_cast<char *>(std::malloc(length + 1 + DrivePathSize));
    if (full == nullptr) {
        Complain("out of memory");
        return nullptr;
    }
    std::memcpy(full, directory, length);
    full[length] = '\0';
    struct stat status;
    if (lstat(full, &status) != 0) {
        Complain("can't use directory '%s': %s", full, std::strerror(errno));
    } else if (S_ISLNK(status.st_mode)) {
        Complain("'%s' is a symbolic link", full);
    } else if (!S_ISDIR(status.st_mode)) {
        Complain("'%s' is not a directory", full);
    } else {
        *base = length;
        if (full[length - 1] != '/') full[(*base)++] = '/';
        return full;
    }
    std::free(full);
    return nullptr;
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

int WriteConfiguration(const BootmixRequest *request) {
    if (!LoadConfigForReading(request->configFile, nullptr)) return ExitFailure;
    const ConfigType *configuration = FindConfiguration(request->operands[0]);
    if (configuration == nullptr) return ExitFailure;
    DriveTarget target;
    target.full = DriveDirectory(request->operands[1], &target.base);
    if (target.full == nullptr) return ExitFailure;
    List *files = PlanDriveFiles(&target);
    if (files == nullptr) return ExitFailure;
    for (const DriveFile *file : ListRecords<DriveFile>(files)) {
        if (!MakeFolders(&target, file->name) || !SaveDriveFile(target.full, file, configuration->token, request->moreIds))
            return ExitFailure;
        if (request->verbose) std::printf("%s\n", target.full);
    }
    return ExitSuccess;
}
