#include "boot-tool/drive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "boot-tool/bootmix.h"
#include "boot-tool/driveaccess.h"
#include "boot-tool/image.h"
#include "boot-tool/messages.h"
#include "config/selection.h"
#include "support/crc32.h"
#include "support/dosstr.h"

namespace {

// A file for the drive: its path below the directory (the name), spelled
// as the drive has it once the run has looked, and its lines.
struct DriveFile : Node {
    List lines;           // nodes whose names are the lines' texts, without line ends
    const char *section;  // the first section planned into it; null for a file the export makes
};

// What the run does with one file of the drive.
enum class Action : std::uint8_t { Write, Replace, Remove, BackUp, Refuse };
constexpr const char *ActionWords[] = {"write", "replace", "remove", "back up", "refuse"};

// One decided action: the file's path below the directory as the drive
// spells it, and what the action needs.
struct DriveStep : Node {
    Action action;
    char path[DrivePathSize];
    char backup[DrivePathSize];  // BackUp: the path the file is kept as
    std::size_t present;         // Write: how much of the path's folders are there already
    const DriveFile *file;       // Write, Replace: the lines
    bool backedUp;               // Replace: the old file is kept as its .BAK first
    bool bootmixs;               // Replace, Remove: the file there is Bootmix's, of this size and CRC-32
    std::uint64_t oldSize;
    std::uint32_t oldCrc;
    char *bytes;  // the new file, as DOS text, while the run saves it
    std::size_t size;
    std::uint32_t crc;
    char temp[NAME_MAX + 1];  // the new file's name beside its place
};

// A file that a record lists: its DOS path (the name), size and CRC-32.
struct RecordEntry : Node {
    std::uint64_t size;
    std::uint32_t crc;
};

// The drive of the run: the directory that stands for its root, the files
// planned for it and, once it is locked, what the run decided.
struct {
    char *full;          // the directory, '/', and a path below it, for messages and -v
    std::size_t base;    // where the path begins in full
    List *files;         // DriveFile records, in the order they are planned
    DriveAccess access;  // everything the run does to the drive
    List *record;        // RecordEntry records of BOOTMIX.SUM and of a BOOTMIX.NEW left behind
    List *steps;         // DriveStep records, in the order they are decided
    bool refused;        // a file is refused: nothing is changed
    bool repairing;      // a run cut short left its BOOTMIX.NEW
} Drive;

// The full path of the path below the directory, for a message.
const char *Full(const char *path) {
    std::strcpy(Drive.full + Drive.base, path);
    return Drive.full;
}

// Splits the path below the directory into its folder, copied into folder
// (DrivePathSize characters), and its last component, returned.
const char *SplitPath(const char *path, char *folder) {
    const char *slash = std::strrchr(path, '/');
    std::size_t length = slash != nullptr ? static_cast<std::size_t>(slash - path) : 0;
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return slash != nullptr ? slash + 1 : path;
}

// The path as DOS writes it, backslashes between the folders.
void DosForm(const char *path, char *dos) {
    for (; *path != '\0'; ++path, ++dos) *dos = *path == '/' ? '\\' : *path;
    *dos = '\0';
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

// Spells the path as the files planned before spell it, component by
// component. False after saying that it needs a file as a folder, or a
// folder as a file.
bool TakePlannedSpellings(char *path) {
    std::size_t length = 0;  // of the path up to the end of the component
    do {
        if (length > 0) ++length;  // the '/' before the component
        length += std::strcspn(path + length, "/");
        bool last = path[length] == '\0';
        bool refused = false;
        std::memcpy(Drive.full + Drive.base, path, length);  // as this section spells it
        Drive.full[Drive.base + length] = '\0';
        if (TakePlannedSpelling(Drive.files, path, length, last, &refused) && refused) {
            Complain(FileAndFolder, Drive.full);
            return false;
        }
    } while (path[length] != '\0');
    return true;
}

// Adds a step of the action on the path; null after saying that memory
// ran out.
DriveStep *AddStep(Action action, const char *path) {
    auto *step = NodeCreateAs<DriveStep>(nullptr);
    if (step == nullptr) {
        Complain(NoMemory);
        return nullptr;
    }
    step->action = action;
    std::strcpy(step->path, path);
    ListAddTail(Drive.steps, step);
    return step;
}

// Says why the drive failed at the path below the directory; false. A
// look that ran out of memory says only that.
bool DriveFailed(const char *message, const char *path) {
    if (errno == ENOMEM && message == CantUseEntry)
        Complain(NoMemory);
    else
        Complain(message, Full(path), std::strerror(errno));
    return false;
}

// How the entry of a path stands on the drive once it is looked up.
struct Found {
    DriveEntry entry;     // the last component's
    std::size_t present;  // how much of the path's folders are there
};

// Looks the path up on the drive component by component, spells it as the
// drive does, and says why an entry cannot be used when one cannot: a
// link, a file where a folder is needed or the other way round, or two
// entries that are one DOS name. quiet: a path that cannot be used is left
// unsaid (a file a record lists that is no longer Bootmix's). False after
// saying why the drive cannot be read.
bool LookUp(char *path, Found *found, bool quiet) {
    *found = Found{};
    char folder[DrivePathSize];
    std::size_t length = 0;
    for (;;) {
        std::size_t end = length + std::strcspn(path + length, "/");
        bool last = path[end] == '\0';
        std::memcpy(folder, path, length > 0 ? length - 1 : 0);
        folder[length > 0 ? length - 1 : 0] = '\0';
        char name[NAME_MAX + 1];
        std::memcpy(name, path + length, end - length);
        name[end - length] = '\0';
        DriveEntry &entry = found->entry;
        if (!Drive.access.look(Drive.access.state, folder, name, &entry)) return DriveFailed(CantUseEntry, path);
        if (entry.kind == EntryKind::Missing) return true;
        std::memcpy(path + length, entry.name, end - length);
        const char *refusal = entry.kind == EntryKind::Link              ? IsSymbolicLink
                              : !last && entry.kind != EntryKind::Folder ? IsNotDirectory
                              : last && entry.kind != EntryKind::File    ? NotRegularFile
                                                                         : nullptr;
        if (quiet && (refusal != nullptr || entry.twin[0] != '\0')) return true;
        if (entry.twin[0] != '\0') {
            char twin[DrivePathSize];
            std::memcpy(twin, path, length);
            std::strcpy(twin + length, entry.twin);
            path[end] = '\0';
            Complain(OneDosFile, path, twin);
            path[end] = last ? '\0' : '/';
            return false;
        }
        if (refusal != nullptr) {
            path[end] = '\0';
            Complain(refusal, Full(path));
            return false;
        }
        if (last) return true;
        length = end + 1;
        found->present = length;
    }
}

// The CRC-32 and size of the regular file at the path; false after saying
// why it cannot be read.
bool Checksum(const char *path, std::uint32_t *crc, std::uint64_t *size) {
    char *bytes = nullptr;
    std::size_t read = 0;
    if (!Drive.access.read(Drive.access.state, path, &bytes, &read)) return DriveFailed(CantUseEntry, path);
    *crc = Crc32(bytes, read);
    *size = read;
    std::free(bytes);
    return true;
}

// Whether a record lists the file at the path with its size and CRC-32,
// which the step then keeps; *error after saying why it cannot be read.
bool IsBootmixs(const char *path, const DriveEntry &entry, DriveStep *step, bool *error) {
    char dos[DrivePathSize];
    DosForm(path, dos);
    bool sized = false;
    for (const RecordEntry *listed : ListRecords<RecordEntry>(Drive.record))
        sized = sized || (stricmp(listed->name, dos) == 0 && listed->size == entry.size);
    if (!sized) return false;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    if (!Checksum(path, &crc, &size)) {
        *error = true;
        return false;
    }
    step->oldCrc = crc;
    step->oldSize = size;
    for (const RecordEntry *listed : ListRecords<RecordEntry>(Drive.record))
        if (stricmp(listed->name, dos) == 0 && listed->size == size && listed->crc == crc) return step->bootmixs = true;
    return false;
}

// The path of the file with the extension BAK, as DOS tools keep an old
// file, in backup (DrivePathSize characters). False after saying that it
// is too long.
bool BackupPath(const char *path, char *backup) {
    std::strcpy(backup, path);
    char *name = std::strrchr(backup, '/');
    name = name != nullptr ? name + 1 : backup;
    char *dot = std::strrchr(name, '.');
    char *end = dot != nullptr ? dot : name + std::strlen(name);
    if (static_cast<std::size_t>(end - backup) + sizeof ".BAK" > DrivePathSize) {
        errno = ENAMETOOLONG;
        return DriveFailed(CantUseEntry, path);
    }
    std::strcpy(end, ".BAK");
    return true;
}

// Adds the files a record lists to Drive.record: each line is the CRC-32
// as 8 hex digits, a blank, the size, a blank and the DOS path, CR LF. A
// line of another form lists nothing. False after saying why it cannot be
// read.
bool ReadRecord(const char *name) {
    DriveEntry entry;
    if (!Drive.access.look(Drive.access.state, "", name, &entry)) return DriveFailed(CantUseEntry, name);
    if (entry.kind == EntryKind::Missing) return true;
    Drive.repairing = Drive.repairing || std::strcmp(name, DriveNewRecordName) == 0;
    char *bytes = nullptr;
    std::size_t size = 0;
    if (!Drive.access.read(Drive.access.state, entry.name, &bytes, &size)) return DriveFailed(CantUseEntry, name);
    bool added = true;
    for (std::size_t at = 0; at < size && added;) {
        const char *end = static_cast<const char *>(std::memchr(bytes + at, '\n', size - at));
        std::size_t next = end != nullptr ? static_cast<std::size_t>(end - bytes) + 1 : size;
        std::string_view line(bytes + at, next - at);
        at = next;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        char text[16 + 1 + 20 + 1 + DrivePathSize];
        if (line.size() >= sizeof text) continue;
        std::memcpy(text, line.data(), line.size());
        text[line.size()] = '\0';
        unsigned crc;
        std::uint64_t length;
        int path = 0;
        if (line.size() < 12 || std::strspn(text, "0123456789ABCDEFabcdef") != 8 ||
            std::sscanf(text, "%8x %" SCNu64 " %n", &crc, &length, &path) != 2 || path == 0 || text[path] == '\0')
            continue;
        auto *listed = NodeCreateAs<RecordEntry>(text + path);
        added = listed != nullptr;
        if (!added) break;
        listed->size = length;
        listed->crc = crc;
        ListAddTail(Drive.record, listed);
    }
    std::free(bytes);
    if (!added) Complain(NoMemory);
    return added;
}

// Decides what becomes of a file that is there and that the run writes:
// replaced when it is Bootmix's and may be written; else refused, or with
// -f kept as its .BAK first. False after saying why the run cannot go on.
bool DecideReplacement(DriveStep *step, const DriveEntry &entry, bool force) {
    bool error = false;
    bool bootmixs = IsBootmixs(step->path, entry, step, &error);
    if (error) return false;
    if (bootmixs && !entry.readOnly) return true;
    char backup[DrivePathSize];
    if (!BackupPath(step->path, backup)) return false;
    if (!force) {
        Complain(entry.readOnly ? ReadOnlyTarget : NotWrittenByBootmix, step->path, backup);
        step->action = Action::Refuse;
        Drive.refused = true;
        return true;
    }
    // The backup goes first, before the step that puts the new file there.
    auto *keep = NodeCreateAs<DriveStep>(nullptr);
    if (keep == nullptr) {
        Complain(NoMemory);
        return false;
    }
    keep->action = Action::BackUp;
    std::strcpy(keep->path, step->path);
    std::strcpy(keep->backup, backup);
    ListInsertBefore(step, keep);
    step->backedUp = true;
    return true;
}

// Decides what the run does with a planned file: writes it, replaces it,
// or refuses it. A file without lines is not written. False after saying
// why the run cannot go on.
bool DecideFile(DriveFile *file, bool force) {
    if (ListIsEmpty(&file->lines)) return true;
    char *path = file->name;
    Found found;
    if (!LookUp(path, &found, false)) return false;
    const DriveEntry &entry = found.entry;
    if (entry.kind != EntryKind::Missing && IsTheConfigFile(entry.device, entry.inode)) {
        Complain(ReplacesConfigFile, file->section != nullptr ? file->section : path);
        return false;
    }
    DriveStep *step = AddStep(entry.kind == EntryKind::Missing ? Action::Write : Action::Replace, path);
    if (step == nullptr) return false;
    step->file = file;
    step->present = found.present;
    return entry.kind == EntryKind::Missing || DecideReplacement(step, entry, force);
}

// The step of the run on the path, ignoring case; null when there is none.
const DriveStep *StepOn(const char *path) {
    for (const DriveStep *step : ListRecords<DriveStep>(Drive.steps))
        if (stricmp(step->path, path) == 0) return step;
    return nullptr;
}

// Decides what becomes of a file a record lists that the run does not
// write: removed when it is still Bootmix's; else left and refused, or with
// -f kept as its .BAK. One that is not there, or is no longer a regular
// file, is left alone. False after saying why the run cannot go on.
bool DecideListed(const RecordEntry *listed, bool force) {
    char path[DrivePathSize];
    if (!DrivePath(listed->name, path, sizeof path)) return true;
    if (StepOn(path) != nullptr || stricmp(path, DriveRecordName) == 0 || stricmp(path, DriveNewRecordName) == 0)
        return true;
    for (const RecordEntry *earlier : ListRecords<RecordEntry>(Drive.record)) {
        if (earlier == listed) break;
        if (stricmp(earlier->name, listed->name) == 0) return true;  // decided already
    }
    Found found;
    if (!LookUp(path, &found, true)) return false;
    const DriveEntry &entry = found.entry;
    if (entry.kind != EntryKind::File || IsTheConfigFile(entry.device, entry.inode)) return true;
    if (StepOn(path) != nullptr) return true;  // the same file under a spelling of its own
    DriveStep *step = AddStep(Action::Remove, path);
    if (step == nullptr) return false;
    bool error = false;
    if (IsBootmixs(path, entry, step, &error)) return true;
    if (error) return false;
    if (!force) {
        Complain(ChangedSinceWritten, path);
        step->action = Action::Refuse;
        Drive.refused = true;
        return true;
    }
    step->action = Action::BackUp;
    return BackupPath(path, step->backup);
}

// Checks that no two files are kept as one .BAK, and that none is kept as
// a file the run writes or one that is there; says which and false when
// one is. The .BAK is
// spelled as the drive spells it where it is there.
bool CheckBackups() {
    for (DriveStep *step : ListRecords<DriveStep>(Drive.steps)) {
        if (step->action != Action::BackUp) continue;
        for (const DriveStep *other : ListRecords<DriveStep>(Drive.steps)) {
            if (other == step) break;
            if (other->action != Action::BackUp || stricmp(other->backup, step->backup) != 0) continue;
            Complain(KeptTwice, other->path, step->path, step->backup);
            return false;
        }
        const DriveStep *written = StepOn(step->backup);
        if (written != nullptr && written->action != Action::Remove) {
            Complain(KeptOverWritten, step->path, step->backup);
            return false;
        }
        Found found;
        if (!LookUp(step->backup, &found, false)) return false;
        // A .BAK there that the run does not remove is the user's, or an
        // earlier backup of theirs: it is kept, not written over.
        if (written == nullptr && found.entry.kind != EntryKind::Missing) {
            Complain(BackupThere, step->path, step->backup);
            return false;
        }
    }
    return true;
}

// Notes an FDCONFIG.SYS that stays beside the CONFIG.SYS the run writes:
// FreeDOS reads it first.
bool NoteFreedosConfig() {
    constexpr char Freedos[] = "FDCONFIG.SYS", Msdos[] = "CONFIG.SYS";
    const DriveStep *config = StepOn(Msdos);
    if (config == nullptr || config->action == Action::Remove || StepOn(Freedos) != nullptr) return true;
    DriveEntry entry;
    if (!Drive.access.look(Drive.access.state, "", Freedos, &entry)) return DriveFailed(CantUseEntry, Freedos);
    if (entry.kind == EntryKind::File) Complain(FreedosReadsFirst, entry.name, config->path);
    return true;
}

// Prints the decided steps, one a line: the action, a TAB and the path; a
// backup adds a TAB and the path it is kept as.
void PrintSteps() {
    for (const DriveStep *step : ListRecords<DriveStep>(Drive.steps)) {
        if (step->action == Action::BackUp)
            PrintLine(stdout, "%s\t%s\t%s", ActionWords[static_cast<int>(step->action)], step->path, step->backup);
        else
            PrintLine(stdout, "%s\t%s", ActionWords[static_cast<int>(step->action)], step->path);
    }
}

// Takes the drive's lock, saying once that the run waits when another run
// holds it. False after saying why it cannot be taken.
bool LockDrive(bool exclusive) {
    DriveAccess &access = Drive.access;
    if (access.lock(access.state, exclusive, false)) return true;
    if (errno == EWOULDBLOCK) {
        Complain(WaitingForRelease, access.lockName);
        if (access.lock(access.state, exclusive, true)) return true;
    }
    Complain(CantUseEntry, access.lockName, std::strerror(errno));
    return false;
}

// Plans every step of the run under the lock: the records, then each
// planned file, then each listed file the run does not write. False after
// saying why the run cannot go on.
bool Decide(bool force, bool noteFreedos) {
    Drive.record = ListCreate(nullptr);
    Drive.steps = ListCreate(nullptr);
    if (Drive.record == nullptr || Drive.steps == nullptr) {
        Complain(NoMemory);
        return false;
    }
    // A new record left behind by a run cut short lists what that run put
    // in place, so a file of either record is Bootmix's.
    if (!ReadRecord(DriveRecordName) || !ReadRecord(DriveNewRecordName)) return false;
    for (DriveFile *file : ListRecords<DriveFile>(Drive.files))
        if (!DecideFile(file, force)) return false;
    for (const RecordEntry *listed : ListRecords<RecordEntry>(Drive.record))
        if (!DecideListed(listed, force)) return false;
    return CheckBackups() && (!noteFreedos || NoteFreedosConfig());
}

// The lines of the file as DOS text, each ended by CR LF, into the step's
// bytes, with its CRC-32. False after saying that memory ran out.
bool Render(DriveStep *step) {
    std::size_t size = 0;
    for (const Node *line : ListRecords(&step->file->lines)) size += std::strlen(line->name) + 2;
    step->bytes = static_cast<char *>(std::malloc(size + 1));
    if (step->bytes == nullptr) {
        Complain(NoMemory);
        return false;
    }
    char *at = step->bytes;
    for (const Node *line : ListRecords(&step->file->lines)) {
        std::size_t length = std::strlen(line->name);
        std::memcpy(at, line->name, length);
        std::memcpy(at + length, "\r\n", 2);
        at += length + 2;
    }
    step->size = size;
    step->crc = Crc32(step->bytes, size);
    return true;
}

// Makes the folders of the step's path that are not there, each noted at
// the head of made before it is made. False after saying why one cannot be
// made.
bool MakeFolders(const DriveStep *step, List *made) {
    char folder[DrivePathSize];
    for (const char *slash = std::strchr(step->path + step->present, '/'); slash != nullptr;
         slash = std::strchr(slash + 1, '/')) {
        std::size_t length = static_cast<std::size_t>(slash - step->path);
        std::memcpy(folder, step->path, length);
        folder[length] = '\0';
        char parent[DrivePathSize];
        const char *name = SplitPath(folder, parent);
        Node *note = NodeCreate(sizeof(Node), folder);
        if (note == nullptr) {
            Complain(NoMemory);
            return false;
        }
        if (Drive.access.makeFolder(Drive.access.state, parent, name)) {
            ListAddHead(made, note);
        } else if (errno != EEXIST) {
            return DriveFailed(CantMakeFolder, folder);
        }
    }
    return true;
}

// Writes the new file of the step beside its place and syncs it. False
// after saying why it failed.
bool WriteBeside(DriveStep *step) {
    char folder[DrivePathSize];
    const char *name = SplitPath(step->path, folder);
    if (!Render(step)) return false;
    // A file kept as its .BAK gives the new one nothing: it may be read-only.
    const char *like = step->action == Action::Replace && !step->backedUp ? name : nullptr;
    return Drive.access.create(Drive.access.state, folder, like, step->bytes, step->size, step->temp) ||
           DriveFailed(CantWriteFile, step->path);
}

// Prints a line of a record at used in bytes, of room bytes; its length.
std::size_t RecordLine(char *bytes, std::size_t room, std::uint32_t crc, std::uint64_t size, const char *path) {
    char dos[DrivePathSize];
    DosForm(path, dos);
    return static_cast<std::size_t>(std::snprintf(bytes, room, "%08" PRIX32 " %" PRIu64 " %s\r\n", crc, size, dos));
}

// A record of every file the run writes, and with old of every file of
// Bootmix's it replaces or removes as it is now, made as a new file in the
// root under the name in temp. False after saying why it failed.
bool WriteRecord(bool old, char *temp) {
    std::size_t size = 0;
    for (const DriveStep *step : ListRecords<DriveStep>(Drive.steps))
        size += 2 * (8 + 1 + 20 + 1 + std::strlen(step->path) + 2);
    char *bytes = static_cast<char *>(std::malloc(size + 1));
    if (bytes == nullptr) {
        Complain(NoMemory);
        return false;
    }
    std::size_t used = 0;
    for (const DriveStep *step : ListRecords<DriveStep>(Drive.steps)) {
        if (step->file != nullptr) used += RecordLine(bytes + used, size + 1 - used, step->crc, step->size, step->path);
        if (old && step->bootmixs)
            used += RecordLine(bytes + used, size + 1 - used, step->oldCrc, step->oldSize, step->path);
    }
    DriveAccess &access = Drive.access;
    bool written = access.create(access.state, "", nullptr, bytes, used, temp);
    std::free(bytes);
    return written || DriveFailed(CantWriteFile, DriveNewRecordName);
}

// The new record in place as BOOTMIX.NEW, synced; *placed once it is.
// While a run cut short is repaired, it takes the place of that run's new
// record, so it also lists every file of Bootmix's that this run replaces
// or removes as it is now, and the record of this run's files alone is
// made beside it, for the end. False after saying why it failed.
bool WriteNewRecord(char *final, bool *placed) {
    char temp[NAME_MAX + 1];
    DriveAccess &access = Drive.access;
    if (!WriteRecord(Drive.repairing, temp) || (Drive.repairing && !WriteRecord(false, final))) return false;
    *placed = access.rename(access.state, "", temp, DriveNewRecordName);
    return (*placed && access.sync(access.state)) || DriveFailed(CantWriteFile, DriveNewRecordName);
}

// Removes the folders of the path, the deepest first, that its removal
// left empty; a folder that is not empty stays.
void RemoveEmptyFolders(const char *path) {
    char folder[DrivePathSize];
    std::strcpy(folder, path);
    while (char *slash = std::strrchr(folder, '/')) {
        *slash = '\0';
        char parent[DrivePathSize];
        const char *name = SplitPath(folder, parent);
        if (!Drive.access.removeFolder(Drive.access.state, parent, name)) return;
    }
}

// Puts every step in place, in the order that keeps the drive whole or
// repairable: backups, new files, removals, a sync, and the new record as
// the record. False after saying why one failed; what is in place then is
// listed in BOOTMIX.NEW, which the next run takes as Bootmix's too.
bool PutStepsInPlace(bool verbose, const char *final) {
    DriveAccess &access = Drive.access;
    for (const DriveStep *step : ListRecords<DriveStep>(Drive.steps)) {
        if (step->action != Action::BackUp) continue;
        char folder[DrivePathSize], same[DrivePathSize];  // a .BAK is in the folder of its file
        const char *name = SplitPath(step->path, folder), *kept = SplitPath(step->backup, same);
        if (!access.rename(access.state, folder, name, kept)) return DriveFailed(CantWriteFile, step->backup);
    }
    for (const DriveStep *step : ListRecords<DriveStep>(Drive.steps)) {
        char folder[DrivePathSize];
        const char *name = SplitPath(step->path, folder);
        if (step->file == nullptr) continue;
        if (!access.rename(access.state, folder, step->temp, name)) return DriveFailed(CantWriteFile, step->path);
        if (verbose) PrintLine(stdout, "%s", Full(step->path));
    }
    for (const DriveStep *step : ListRecords<DriveStep>(Drive.steps)) {
        char folder[DrivePathSize];
        const char *name = SplitPath(step->path, folder);
        if (step->action != Action::Remove) continue;
        if (!access.remove(access.state, folder, name) && errno != ENOENT)
            return DriveFailed(CantRemoveFile, step->path);
        RemoveEmptyFolders(step->path);
    }
    if (!access.sync(access.state)) return DriveFailed(CantSyncDirectory, DriveNewRecordName);
    if (!access.rename(access.state, "", DriveNewRecordName, DriveRecordName) || !access.sync(access.state) ||
        (final[0] != '\0' && (!access.rename(access.state, "", final, DriveRecordName) || !access.sync(access.state))))
        return DriveFailed(CantWriteFile, DriveRecordName);
    return true;
}

// Makes every new file beside its place, then the new record, then puts
// them in place. A failure before the first is in place leaves the drive
// as it was: the new files go, and the folders made are taken away again.
bool Apply(bool verbose) {
    DriveAccess &access = Drive.access;
    List *made = ListCreate(nullptr);
    if (made == nullptr) {
        Complain(NoMemory);
        return false;
    }
    // What runs cut short left, wherever they made new files.
    access.removeLeftovers(access.state, "");
    bool ready = true;
    for (DriveStep *step : ListRecords<DriveStep>(Drive.steps))
        ready = ready && (step->file == nullptr || (MakeFolders(step, made) && WriteBeside(step)));
    char final[NAME_MAX + 1] = "";
    bool placed = false;
    ready = ready && WriteNewRecord(final, &placed);
    if (!ready) {
        for (const DriveStep *step : ListRecords<DriveStep>(Drive.steps)) {
            char folder[DrivePathSize];
            SplitPath(step->path, folder);
            if (step->temp[0] != '\0') access.remove(access.state, folder, step->temp);
        }
        // A record that stands for a cut-short run's stays.
        if (placed && !Drive.repairing) access.remove(access.state, "", DriveNewRecordName);
        for (const Node *note : ListRecords(made)) {
            char parent[DrivePathSize];
            const char *name = SplitPath(note->name, parent);
            access.removeFolder(access.state, parent, name);
        }
        return false;
    }
    return PutStepsInPlace(verbose, final);
}

void FreeBytes() {
    for (DriveStep *step : ListRecords<DriveStep>(Drive.steps)) {
        std::free(step->bytes);
        step->bytes = nullptr;
    }
}

}  // namespace

// Opens the FAT image at the full path of the drive when it is a regular
// file that is a disk image (*opened); nothing is opened otherwise. False after
// saying why the image cannot be used.
bool OpenImageTarget(int partition, bool *opened) {
    *opened = false;
    int fd = open(Drive.full, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    bool image = fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && LooksLikeDiskImage(fd);
    if (fd >= 0) close(fd);
    if (!image) return true;
    *opened = OpenImageDrive(Drive.full, partition, &Drive.access);
    return *opened;
}

bool OpenDrive(const char *target, int partition) {
    std::size_t length = std::strlen(target);
    while (length > 1 && target[length - 1] == '/') --length;
    Drive.full = static_cast<char *>(std::malloc(length + 1 + DrivePathSize));
    Drive.files = ListCreate(nullptr);
    if (Drive.full == nullptr || Drive.files == nullptr) {
        Complain(NoMemory);
        return false;
    }
    std::memcpy(Drive.full, target, length);
    Drive.full[length] = '\0';
    bool image;
    if (!OpenImageTarget(partition, &image)) return false;
    if (!image && partition != 0) {
        struct stat status;
        if (stat(Drive.full, &status) == 0 && S_ISDIR(status.st_mode)) {
            Complain(PartitionOfDirectory, Drive.full);
            return false;
        }
    }
    if (!image && !OpenDirectoryDrive(Drive.full, &Drive.access)) {
        if (errno == ELOOP)
            Complain(IsSymbolicLink, Drive.full);
        else if (errno == ENOTDIR)
            Complain(IsNotDirectory, Drive.full);
        else
            Complain(errno == ENOMEM ? NoMemory : CantUseDirectory, Drive.full, std::strerror(errno));
        return false;
    }
    Drive.base = length;
    if (Drive.full[length - 1] != '/') Drive.full[Drive.base++] = '/';
    return true;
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
    if (!TakePlannedSpellings(path)) return false;
    if (stricmp(path, DriveRecordName) == 0 || stricmp(path, DriveNewRecordName) == 0) {
        Complain(ReplacesRecord, dosName, path);
        return false;
    }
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

int SaveDrive(const BootmixRequest *request, bool noteFreedos) {
    DriveAccess &access = Drive.access;
    if (!LockDrive(!request->dryRun)) {
        access.close(access.state, false);
        return ExitFailure;
    }
    bool decided = Decide(request->force, noteFreedos);
    if (decided && request->dryRun) PrintSteps();
    bool saved = decided && !Drive.refused && (request->dryRun || Apply(request->verbose));
    FreeBytes();
    // Once the new record is in place the drive has changed, whole or repairable.
    DriveEntry entry;
    bool changed = !request->dryRun && decided && !Drive.refused &&
                   (saved ||
                    (access.look(access.state, "", DriveNewRecordName, &entry) && entry.kind != EntryKind::Missing));
    access.close(access.state, changed);
    return saved ? ExitSuccess : ExitFailure;
}

int WriteConfiguration(const BootmixRequest *request) {
    if (!LoadConfigForReading(request->configFile, nullptr)) return ExitFailure;
    const ConfigType *configuration = FindConfiguration(request->operands[0]);
    if (configuration == nullptr || !OpenDrive(request->operands[1], request->partition)) return ExitFailure;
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
    return SaveDrive(request, true);
}
