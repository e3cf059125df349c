#include "boot-tool/bootmix.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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

// Whether the stream, standard output or standard error, is a terminal;
// asked once for each. errno stays as it was, for a message about a
// failed write.
bool IsTerminal(std::FILE *stream) {
    int error = errno;
    static const bool output = isatty(STDOUT_FILENO) == 1;
    static const bool errors = isatty(STDERR_FILENO) == 1;
    errno = error;
    return stream == stdout ? output : errors;
}

// Prints what printf makes of the format and the arguments on a terminal,
// as PrintText shows it. It is made in the buffer, or a longer text (a
// path or an argument of that size) in memory of its size; without that
// memory, its start is shown.
void ShowFormatted(std::FILE *stream, const char *format, std::va_list arguments) {
    char buffer[4096];
    std::va_list again;
    va_copy(again, arguments);
    auto length = static_cast<std::size_t>(std::max(std::vsnprintf(buffer, sizeof buffer, format, arguments), 0));
    char *text = buffer;
    if (length >= sizeof buffer) {
        text = static_cast<char *>(std::malloc(length + 1));
        if (text != nullptr) std::vsnprintf(text, length + 1, format, again);
    }
    va_end(again);
    if (text == nullptr) {
        text = buffer;
        length = sizeof buffer - 1;
    }
    PrintText(stream, {text, length});
    if (text != buffer) std::free(text);
}

// PrintLine, for the arguments of a variadic caller.
void PrintLineOf(std::FILE *stream, const char *format, std::va_list arguments) {
    if (IsTerminal(stream)) {
        ShowFormatted(stream, format, arguments);
    } else {
        std::vfprintf(stream, format, arguments);
    }
    std::fputc('\n', stream);
}

void PrintWarning(void *path, std::int32_t line, const char *text) {
    Complain(ReaderWarning, static_cast<const char *>(path), line, static_cast<int>(std::strcspn(text, "\n")), text);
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

// Takes the shared lock on the configuration file, saying once that the
// run waits when another program holds the file.
bool LockForReading(const char *path, Failure *failure) {
    if (LockFile(path, LOCK_SH | LOCK_NB, &ConfigFile, failure)) return true;
    if (failure->what != Failed::Busy) return false;
    Complain(WaitingForRelease, path);
    return LockFile(path, LOCK_SH, &ConfigFile, failure);
}

}  // namespace

void PrintText(std::FILE *stream, std::string_view text) {
    if (!IsTerminal(stream)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    for (char c : text) {
        auto code = static_cast<unsigned char>(c);
        if ((code >= ' ' && code != 127) || c == '\t') {
            std::fputc(c, stream);
        } else {
            // The code with its bit 6 flipped: '[' for ESC, '?' for DEL.
            std::fputc('^', stream);
            std::fputc(code ^ 0x40, stream);
        }
    }
}

void PrintLine(std::FILE *stream, const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    PrintLineOf(stream, format, arguments);
    va_end(arguments);
}

void Complain(const char *format, ...) {
    std::fputs("Bootmix: ", stderr);
    std::va_list arguments;
    va_start(arguments, format);
    PrintLineOf(stderr, format, arguments);
    va_end(arguments);
}

bool ComplainOfMemory() {
    Complain(NoMemory);
    return false;
}

bool IsTheConfigFile(std::uint64_t device, std::uint64_t inode) {
    return ConfigFile.fd >= 0 && ConfigFile.opened.st_dev == device && ConfigFile.opened.st_ino == inode;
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
    bool readable = LockForReading(ConfigPath, &failure) || failure.what == Failed::Open;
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
