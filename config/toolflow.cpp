#include "config/toolflow.h"

#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "config/document.h"
#include "support/errortext.h"
#include "support/filelock.h"
#include "support/getkey.h"
#include "support/pathsearch.h"

namespace {

// The path found along PATH is kept for the whole run.
char *FoundConfigFile;

}  // namespace

ConfigChoice FindConfigFile(const char *option, const char **name) {
    *name = option;
    if (option != nullptr) return *option == '\0' ? ConfigEmptyName : ConfigNamed;
    // The names are used whole, whatever their length.
    // An empty CFGFILE counts as not set.
    *name = std::getenv("CFGFILE");
    if (*name != nullptr && **name != '\0') return ConfigNamed;
    ErrorCode = ErrorNone;
    if (FindFileOnPath(DefaultConfigFile, DefaultConfigFile, &FoundConfigFile) != 0) {
        *name = FoundConfigFile;
        return ConfigNamed;
    }
    *name = DefaultConfigFile;
    return ErrorCode == ErrorNoMemory ? ConfigNoMemory : ConfigNotFound;
}

ConfigChoice ChooseConfigFile(const char *option, const char **name) {
    ConfigChoice choice = FindConfigFile(option, name);
    if (choice == ConfigEmptyName)
        std::printf("Error: empty configuration file name.\n%s", NotChangedMessage);
    else if (choice == ConfigNoMemory)
        std::printf("%s\n", ErrorText);
    else
        return choice;
    return ConfigFailed;
}


bool LockConfigFile(const char *path) {
    LockResult lock = LockFile(path, LOCK_EX, path);
    if (lock == LockNotRegular) {
        std::printf("Error: '%s' is not a regular file.\n%s", path, NotChangedMessage);
        return false;
    }
    // A file that cannot even be opened is left to the reader to report.
    if (lock == LockHeld && access(path, F_OK) == 0 && access(path, W_OK) != 0) {
        std::printf("Error: configuration file '%s' is read-only.\n%s", path, NotChangedMessage);
        return false;
    }
    return true;
}

bool LoadConfigFile(const char *path) {
    if (ReadConfigFile(path) == 0) return true;
    std::printf("Couldn't read configuration file.\n");
    return false;
}

bool ContinueAfterWarnings() {
    if (Document.warningCount == 0) return true;
    std::printf("Press any key to continue or ESC to quit.\n");
    if (GetKey() != KeyEscape) return true;
    std::printf("%s", NotChangedMessage);
    return false;
}
