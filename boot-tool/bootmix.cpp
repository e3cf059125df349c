#include "boot-tool/bootmix.h"

#include <sys/file.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "boot-tool/messages.h"
#include "config/toolflow.h"
#include "support/dosstr.h"
#include "support/filelock.h"

const char *ConfigPath;

namespace {

void PrintWarning(const char *path, std::int32_t line, const char *text) {
    std::fputs("Bootmix: ", stderr);
    std::fprintf(stderr, ReaderWarning, path, line, text);
}

// The reader's failures in this program's words; the tools' message is
// not used.
void PrintFailure(ReadFailure failure, const char *path, std::int32_t line, int error, const char *) {
    switch (failure) {
    case ReadCantOpen: Complain(CantOpenFile, path, std::strerror(error)); break;
    case ReadNulCharacter: Complain(NulCharacterAt, path, line); break;
    case ReadFailed: Complain(CantReadFile, path, std::strerror(error)); break;

    case ReadNoMemory: Complain(NoMemory); break;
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

bool LoadConfigForReading(const char *option, WarningRoutine warning) {
    if (FindConfigFile(option, &ConfigPath) == ConfigNoMemory) {
        Complain(NoMemory);
        return false;
    }
    ReaderReport = {warning != nullptr ? warning : PrintWarning, PrintFailure};

    // A file that is not there is left to the reader to report.
    if (LockFile(ConfigPath, LOCK_SH, nullptr) == LockNotRegular) {
        Complain(NotRegularFile, ConfigPath);
        return false;
    }
    return ReadConfigFile(ConfigPath) == 0;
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
