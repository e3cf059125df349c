#include "boot-tool/image.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "boot-tool/bootmix.h"
#include "boot-tool/messages.h"
#include "support/dosstr.h"

extern char **environ;

namespace {

constexpr std::size_t SectorSize = 512;

// The descriptor the image has in every tool that Bootmix runs, which
// opens it as /proc/self/fd/3.
constexpr int ToolImageFd = 3;

// The partition types of FAT: FAT12, FAT16 below 32 MB, FAT16, FAT32, FAT32
// and FAT16 reached through LBA.
constexpr unsigned char FatPartitionTypes[] = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E};

// Room for "::/", a path on the image and the "/*" of a folder's listing.
constexpr std::size_t ToolPathSize = 3 + ImagePathSize + 2;

std::uint16_t Little16(const unsigned char *bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

std::uint32_t Little32(const unsigned char *bytes) {
    return static_cast<std::uint32_t>(Little16(bytes)) | static_cast<std::uint32_t>(Little16(bytes + 2)) << 16;
}

bool IsPowerOfTwo(unsigned value) { return value != 0 && (value & (value - 1)) == 0; }

// Whether the sector begins a FAT file system: a jump to its boot code
// and a BIOS parameter block that a FAT driver would take. An MBR has
// neither.
bool IsFatBootSector(const unsigned char *sector) {
    bool jump = (sector[0] == 0xEB && sector[2] == 0x90) || sector[0] == 0xE9;
    unsigned bytesPerSector = Little16(sector + 11);
    unsigned char media = sector[21];
    return jump && IsPowerOfTwo(bytesPerSector) && bytesPerSector >= 512 && bytesPerSector <= 4096 &&
           IsPowerOfTwo(sector[13]) && Little16(sector + 14) != 0 && sector[16] != 0 &&
           (media == 0xF0 || media >= 0xF8);
}

bool IsFatPartitionType(unsigned char type) {
    for (unsigned char fat : FatPartitionTypes)
        if (type == fat) return true;
    return false;
}

// The MBR's entry for the partition, 1 to 4.
const unsigned char *PartitionEntry(const unsigned char *mbr, int partition) {
    return mbr + 0x1BE + 16 * (partition - 1);
}

bool HasBootSignature(const unsigned char *sector) { return sector[510] == 0x55 && sector[511] == 0xAA; }

bool ReadSector(int fd, std::uint64_t offset, unsigned char *sector) {
    return pread(fd, sector, SectorSize, static_cast<off_t>(offset)) == static_cast<ssize_t>(SectorSize);
}

// The first partition of the MBR that is a FAT partition in use, or 0.
int FirstFatPartition(const unsigned char *mbr) {
    for (int partition = 1; partition <= 4; ++partition) {
        const unsigned char *entry = PartitionEntry(mbr, partition);
        if (IsFatPartitionType(entry[4]) && Little32(entry + 12) != 0) return partition;
    }
    return 0;
}

// Finds where the file system of the image begins: at its start, or at the
// partition's (0: the first FAT one). False after saying why there is none.
bool FindFileSystem(FatImage *image, int partition) {
    unsigned char sector[SectorSize];
    if (!ReadSector(image->fd, 0, sector) || !HasBootSignature(sector)) {
        Complain(NotFatImage, image->path);
        return false;
    }
    if (IsFatBootSector(sector)) {
        if (partition == 0) return true;
        Complain(NoPartitionTable, image->path);
        return false;
    }
    int chosen = partition != 0 ? partition : FirstFatPartition(sector);
    if (chosen == 0) {
        Complain(NoFatPartition, image->path);
        return false;
    }
    const unsigned char *entry = PartitionEntry(sector, chosen);
    image->offset = static_cast<std::uint64_t>(Little32(entry + 8)) * SectorSize;
    unsigned char boot[SectorSize];
    if (IsFatPartitionType(entry[4]) && ReadSector(image->fd, image->offset, boot) && IsFatBootSector(boot))
        return true;
    Complain(NotFatPartition, chosen, image->path);
    return false;
}

// The settings every tool runs with, whatever the user's: no checks of a
// disk's geometry, which an image file has not; no FAT size refused that
// another formatter chose; names shown as the image holds them; no
// configuration file but the system's (HOME names no folder, so there is
// no ~/.mtoolsrc); messages in plain English.
constexpr const char *ToolSettings[] = {
    "MTOOLS_SKIP_CHECK=1",
    "MTOOLS_FAT_COMPATIBILITY=1",
    "MTOOLS_LOWER_CASE=0",
    "MTOOLS_NO_VFAT=0",
    "MTOOLSRC=/dev/null",
    "HOME=/dev/null",
    "LC_ALL=C",
};

// Room for the settings, the user's TZ (the tools stamp the files they
// write with the local time) and the null that ends them.
constexpr std::size_t ToolEnvironmentSize = sizeof ToolSettings / sizeof ToolSettings[0] + 2;

void MakeToolEnvironment(const char *(&environment)[ToolEnvironmentSize]) {
    std::size_t count = 0;
    for (const char *setting : ToolSettings) environment[count++] = setting;
    for (char **variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, "TZ=", 3) == 0) environment[count++] = *variable;
    environment[count] = nullptr;
}

// Says that the tool cannot be run, for the reason; false, with errno
// that reason.
bool CantRun(const char *tool, int error) {
    Complain(CantRunTool, tool, std::strerror(error));
    errno = error;
    return false;
}

// An anonymous file for what a tool reads or writes; -1 after saying why
// there is none.
int MakeScratch() {
    int fd = memfd_create("bootmix-mtools", MFD_CLOEXEC);
    if (fd < 0) CantRun("mtools", errno);
    return fd;
}

// Closes the descriptor when the routine that made it ends.
struct ScratchFile {
    int fd;
    ScratchFile() : fd(MakeScratch()) {}
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;
    ~ScratchFile() {
        if (fd >= 0) close(fd);
    }
};

// The first line of what the tool wrote on the scratch file, in text.
void ReadFirstLine(int fd, char *text, std::size_t size) {
    ssize_t length = pread(fd, text, size - 1, 0);
    text[length > 0 ? length : 0] = '\0';
    text[std::strcspn(text, "\n")] = '\0';
}

// How a tool's run ended.
struct ToolEnd {
    int status = -1;   // its exit status, or -1 when it did not exit
    char said[256]{};  // the first line of its messages
};

// Runs the tool (args[0]) on the image with the rest of args after
// "-i image", its standard input and output the descriptors (-1: nothing
// there), its messages kept. False after saying why it could not run.
bool RunTool(const FatImage *image, const char *const *args, int input, int output, ToolEnd *end) {
    ScratchFile messages;
    if (messages.fd < 0) return false;
    int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) return CantRun(args[0], errno);
    char drive[64];
    std::snprintf(drive, sizeof drive, "/proc/self/fd/%d@@%" PRIu64, ToolImageFd, image->offset);
    const char *argv[12] = {args[0], "-i", drive};
    std::size_t count = 3;
    for (const char *const *arg = args + 1; *arg != nullptr; ++arg) argv[count++] = *arg;
    argv[count] = nullptr;
    const char *environment[ToolEnvironmentSize];
    MakeToolEnvironment(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input >= 0 ? input : nothing, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output >= 0 ? output : nothing, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, messages.fd, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, image->fd, ToolImageFd);
    // A session of its own: no terminal that a tool could ask a question on.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child;
    int error = posix_spawnp(&child, args[0], &actions, &attributes, const_cast<char *const *>(argv),
                             const_cast<char *const *>(environment));
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(nothing);
    if (error != 0) return CantRun(args[0], error);
    int status;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return CantRun(args[0], errno);
    end->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ReadFirstLine(messages.fd, end->said, sizeof end->said);
    if (end->status < 0) std::snprintf(end->said, sizeof end->said, ToolKilled, args[0], WTERMSIG(status));
    return true;
}

// What the tools' words mean as errno values. A name that is not there
// and a folder that is not empty are said by the caller, as for a
// directory; what else a tool says is said in its words.
constexpr struct {
    const char *words;
    int error;
    bool said;
} ToolErrors[] = {
    {"not found", ENOENT, false},
    {"non empty", ENOTEMPTY, false},
    {"Disk full", ENOSPC, true},
};

// Says that the tool failed, in its own words, unless its caller says
// it; false, with errno as near as its words tell.
bool ToolFailed(const FatImage *image, const char *tool, const ToolEnd &end) {
    errno = EIO;
    bool say = true;
    for (const auto &meaning : ToolErrors)
        if (std::strstr(end.said, meaning.words) != nullptr) {
            errno = meaning.error;
            say = meaning.said;
        }
    if (!say) return false;
    int error = errno;
    if (end.said[0] != '\0')
        Complain(ToolSaid, image->path, end.said);
    else
        Complain(ToolExited, image->path, tool, end.status);
    errno = error;
    return false;
}

// Runs the tool and says why it failed, if it did.
bool Run(const FatImage *image, const char *const *args, int input = -1, int output = -1) {
    ToolEnd end;
    if (!RunTool(image, args, input, output, &end)) return false;
    return end.status == 0 || ToolFailed(image, args[0], end);
}

// Whether the tools can be given the path: they take '*', '?' and '[' as
// patterns, and turn every byte beyond ASCII into '_'.
bool ToolsTakeName(const char *path) {
    for (const char *c = path; *c != '\0'; ++c)
        if (*c < ' ' || *c > '~' || std::strchr("*?[]", *c) != nullptr) return false;
    return true;
}

// The path as the tools name it on the drive, "::/" before it; false after
// saying why it cannot be given to them.
bool ToolPath(const FatImage *image, const char *path, char (&named)[ToolPathSize]) {
    if (!ToolsTakeName(path) || std::strlen(path) >= ImagePathSize) {
        Complain(NotImageName, path, image->path);
        errno = EINVAL;
        return false;
    }
    std::snprintf(named, sizeof named, "::/%s", path);
    return true;
}

// The path of the name in the folder ("" for the root).
bool JoinPath(const FatImage *image, const char *folder, const char *name, char (&path)[ImagePathSize]) {
    int length = std::snprintf(path, sizeof path, "%s%s%s", folder, *folder != '\0' ? "/" : "", name);
    if (length < static_cast<int>(sizeof path)) return true;
    Complain(NotImageName, name, image->path);
    errno = EINVAL;
    return false;
}

// Reads the whole scratch file into a block of malloc, null when it is
// empty; false after saying that memory ran out.
bool TakeScratch(int fd, char **bytes, std::size_t *size) {
    struct stat status;
    *bytes = nullptr;
    *size = 0;
    if (fstat(fd, &status) != 0 || status.st_size == 0) return true;
    *size = static_cast<std::size_t>(status.st_size);
    *bytes = static_cast<char *>(std::malloc(*size));
    if (*bytes == nullptr) {
        Complain(NoMemory);
        errno = ENOMEM;
        return false;
    }
    if (pread(fd, *bytes, *size, 0) == static_cast<ssize_t>(*size)) return true;
    std::free(*bytes);
    *bytes = nullptr;
    return CantRun("mtools", errno);
}

// An entry of the listing that mattrib -X prints: its attribute letters,
// a blank and its path, "::/" before it.
bool TakeListedEntry(std::string_view line, std::size_t folderLength, ImageEntry *entry) {
    std::size_t blank = line.find(" ::/");
    if (blank == std::string_view::npos || line.size() <= blank + 4 + folderLength) return false;
    std::string_view flags = line.substr(0, blank);
    std::string_view name = line.substr(blank + 4 + folderLength);
    if (name == "." || name == ".." || name.size() >= sizeof entry->name) return false;
    *entry = ImageEntry{};
    entry->kind = flags.find('D') != std::string_view::npos ? ImageFolder : ImageFile;
    entry->readOnly = flags.find('R') != std::string_view::npos;
    name.copy(entry->name, name.size());
    return true;
}

// The entries of the folder as mattrib lists them, in *listing (a block of
// malloc, null when there are none); false after saying why not.
bool ListFolder(const FatImage *image, const char *folder, char **listing, std::size_t *size) {
    char pattern[ToolPathSize];
    if (!ToolPath(image, folder, pattern)) return false;
    std::strcat(pattern, *folder != '\0' ? "/*" : "*");
    ScratchFile output;
    if (output.fd < 0) return false;
    const char *args[] = {"mattrib", "-X", pattern, nullptr};
    ToolEnd end;
    if (!RunTool(image, args, -1, output.fd, &end)) return false;
    *listing = nullptr;
    *size = 0;
    // A folder without entries, or none of that name: nothing matches.
    if (end.status == 1 && std::strstr(end.said, "not found") != nullptr) return true;
    if (end.status != 0) return ToolFailed(image, args[0], end);
    return TakeScratch(output.fd, listing, size);
}

// Reads the size of the file at the path from what mdir shows of it: its
// short name and extension, twelve characters, then the size.
bool ReadFileSize(const FatImage *image, const char *path, ImageEntry *entry) {
    char named[ToolPathSize];
    if (!ToolPath(image, path, named)) return false;
    ScratchFile output;
    if (output.fd < 0) return false;
    const char *args[] = {"mdir", "-a", "-f", named, nullptr};
    char *text;
    std::size_t size;
    if (!Run(image, args, -1, output.fd) || !TakeScratch(output.fd, &text, &size)) return false;
    std::string_view shown(text, size);
    constexpr std::string_view Header = "Directory for ";
    std::size_t start = shown.find(Header);
    start = shown.find("\n\n", start);
    bool found = start != std::string_view::npos && shown.size() > start + 2 + 12;
    if (found) entry->size = std::strtoull(text + start + 2 + 12, nullptr, 10);
    std::free(text);
    if (found) return true;
    Complain(ToolSaid, image->path, "mdir: no size shown");
    errno = EIO;
    return false;
}

// Runs the tool on the path of the image, after the option and its value
// (null: none).
bool RunOnPath(const FatImage *image, const char *tool, const char *path, const char *option = nullptr,
               const char *value = nullptr) {
    char named[ToolPathSize];
    if (!ToolPath(image, path, named)) return false;
    const char *args[] = {tool, named, nullptr, nullptr, nullptr};
    if (option != nullptr) {
        args[1] = option;
        args[2] = value;
        args[3] = named;
    }
    return Run(image, args);
}

}  // namespace

bool LooksLikeDiskImage(int fd) {
    unsigned char sector[SectorSize];
    return ReadSector(fd, 0, sector) && HasBootSignature(sector);
}

bool OpenImage(const char *path, int partition, FatImage *image) {
    *image = FatImage{};
    image->path = path;
    image->fd = open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (image->fd < 0) {
        Complain(CantUseImage, path, std::strerror(errno));
        return false;
    }
    struct stat status;
    if (fstat(image->fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        Complain(NotRegularFile, path);
        return false;
    }
    return FindFileSystem(image, partition);
}

bool LockImage(const FatImage *image, bool exclusive, bool wait) {
    int operation = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
    int result;
    do result = flock(image->fd, operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void CloseImage(FatImage *image) {
    if (image->fd >= 0) close(image->fd);
    image->fd = -1;
}

bool LookUpImageEntry(const FatImage *image, const char *folder, const char *name, ImageEntry *entry) {
    *entry = ImageEntry{};
    char *listing;
    std::size_t size;
    if (!ListFolder(image, folder, &listing, &size)) return false;
    std::string_view lines(listing, size);
    std::size_t folderLength = *folder != '\0' ? std::strlen(folder) + 1 : 0;
    ImageEntry listed;
    while (!lines.empty()) {
        std::string_view line = lines.substr(0, lines.find('\n'));
        lines.remove_prefix(std::min(lines.size(), line.size() + 1));
        if (TakeListedEntry(line, folderLength, &listed) && stricmp(listed.name, name) == 0) {
            *entry = listed;
            break;
        }
    }
    std::free(listing);
    char path[ImagePathSize];
    if (entry->kind != ImageFile) return true;
    return JoinPath(image, folder, entry->name, path) && ReadFileSize(image, path, entry);
}

bool ListImageFolder(const FatImage *image, const char *folder, const char *prefix,
                     void (*found)(const ImageEntry *entry, void *context), void *context) {
    char *listing;
    std::size_t size;
    if (!ListFolder(image, folder, &listing, &size)) return false;
    std::string_view lines(listing, size);
    std::size_t folderLength = *folder != '\0' ? std::strlen(folder) + 1 : 0;
    std::size_t prefixLength = std::strlen(prefix);
    ImageEntry listed;
    while (!lines.empty()) {
        std::string_view line = lines.substr(0, lines.find('\n'));
        lines.remove_prefix(std::min(lines.size(), line.size() + 1));
        if (TakeListedEntry(line, folderLength, &listed) && strnicmp(listed.name, prefix, prefixLength) == 0)
            found(&listed, context);
    }
    std::free(listing);
    return true;
}

bool ReadImageFile(const FatImage *image, const char *path, char **bytes, std::size_t *size) {
    char named[ToolPathSize];
    if (!ToolPath(image, path, named)) return false;
    ScratchFile output;
    if (output.fd < 0) return false;
    const char *args[] = {"mtype", named, nullptr};
    return Run(image, args, -1, output.fd) && TakeScratch(output.fd, bytes, size);
}

bool PutImageFile(const FatImage *image, const char *path, const char *bytes, std::size_t size) {
    char named[ToolPathSize];
    if (!ToolPath(image, path, named)) return false;
    ScratchFile input;
    if (input.fd < 0) return false;
    for (std::size_t written = 0; written < size;) {
        ssize_t count = write(input.fd, bytes + written, size - written);
        if (count < 0) return CantRun("mcopy", errno);
        written += static_cast<std::size_t>(count);
    }
    lseek(input.fd, 0, SEEK_SET);
    // A file there of the name is overwritten; a short name that another
    // file has is made anew.
    const char *args[] = {"mcopy", "-D", "oA", "-", named, nullptr};
    return Run(image, args, input.fd);
}

bool RenameImageEntry(const FatImage *image, const char *path, const char *newName) {
    // The new name in the folder of the path: the path up to its last '/'.
    const char *slash = std::strrchr(path, '/');
    int folderLength = slash != nullptr ? static_cast<int>(slash - path + 1) : 0;
    char named[ToolPathSize];
    char newNamed[ToolPathSize];
    if (!ToolPath(image, path, named)) return false;
    if (!ToolsTakeName(newName) || std::snprintf(newNamed, sizeof newNamed, "::/%.*s%s", folderLength, path, newName) >=
                                       static_cast<int>(sizeof newNamed)) {
        Complain(NotImageName, newName, image->path);
        errno = EINVAL;
        return false;
    }
    const char *args[] = {"mren", "-D", "oA", named, newNamed, nullptr};
    return Run(image, args);
}

bool RemoveImageFile(const FatImage *image, const char *path) { return RunOnPath(image, "mdel", path); }

bool MakeImageFolder(const FatImage *image, const char *path) { return RunOnPath(image, "mmd", path, "-D", "sS"); }

bool RemoveImageFolder(const FatImage *image, const char *path) { return RunOnPath(image, "mrd", path); }

bool SyncImage(const FatImage *image) {
    if (fsync(image->fd) == 0) return true;
    int error = errno;
    Complain(CantSyncImage, image->path, std::strerror(error));
    errno = error;
    return false;
}
