#include "boot-tool/bootmix.h"

#include <sys/file.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "boot-tool/messages.h"
#include "config/toolflow.h"
#include "support/dosstr.h"
#include "support/failure.h"
#include "support/filelock.h"

const char *ConfigPath;

namespace {

// The configuration file, held for the run: its shared lock lasts as long
// as it is open.
HeldFile ConfigFile;

void PrintWarning(void *path, std::int32_t line, const char *text) {
    std::fputs("Bootmix: ", stderr);
    std::fprintf(stderr, ReaderWarning, static_cast<const char *>(path), line, text);
}

// Says why the file could not be read, in this program's words; the
// tools' message is not used.
void ComplainOfReading(const Failure &failure, const char *path) {
    switch (failure.what) {
    case Failed::Open: return Complain(CantOpenFile, path, std::strerror(failure.error));
    case Failed::NulCharacter: return Complain(NulCharacterAt, path, failure.line);
    case Failed::Read: return Complain(CantReadFile, path, std::strerror(failure.error));
    case Failed::NotRegular: return Complain(NotRegularFile, path);
    case Failed::ForeignLink: return Complain(ForeignLinkFile, path);
    default: return Complain(NoMemory);
    }
}

// The one configuration whose whole token is the character, or null.
const ConfigType *OnlyConfigurationWithId(char id) {
    const ConfigType *found = nullptr;
    for (const ConfigType *entry : ListRecords<ConfigType>(Document.MenuList)) {
        if (entry->token[0] != ToUpperAscii(id) || entry->token[1] != '\0') continue;
        if (found != nullptr) return nullptr;
        found = entry;
    }
    return found;
}

}  // namespace

void Complain(const char *format, ...) {
    std::fputs("Bootmix: ", stderr);
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

bool LoadConfigForReading(const char *option, const ReaderReport *report) {
    Failure failure;
    // An empty -C is a usage error, refused before.
    if (FindConfigFile(option, &ConfigPath, &failure) == ConfigFailed) {
        Complain(NoMemory);
        return false;
    }
    ReaderReport printed = {PrintWarning, const_cast<char *>(ConfigPath)};
    // A file that cannot be opened is left to the reader to report.
    bool readable = LockFile(ConfigPath, LOCK_SH, &ConfigFile, &failure) || failure.what == Failed::Open;
    if (readable && ReadConfigFile(&ConfigFile, report != nullptr ? report : &printed, &failure) == 0) return true;
    ComplainOfReading(failure, ConfigPath);
    return false;
}

const ConfigType *FindConfiguration(char *name) {
    // The reader reads names without the white space at their ends.
    name = TrimLine(name);
    if (Node *exact = ListFindName(ListHeadNode(Document.MenuList), name, 1)) return static_cast<ConfigType *>(exact);
    if (name[0] != '\0' && name[1] == '\0')
        if (const ConfigType *only = OnlyConfigurationWithId(name[0])) return only;
    Complain(NoConfigurationNamed, name);
    return nullptr;
}
