#include "config/toolflow.h"

#include <cstdio>
#include <cstdlib>

#include "config/document.h"
#include "support/errortext.h"
#include "support/getkey.h"
#include "support/pathsearch.h"

namespace {

// The path found along PATH is kept for the whole run.
char *FoundConfigFile;

}  // namespace

ConfigChoice ChooseConfigFile(const char *option, const char **name) {
    *name = option;
    if (option != nullptr) return ConfigNamed;
    // The names are used whole, whatever their length.
    *name = std::getenv("CFGFILE");
    if (*name != nullptr) return ConfigNamed;
    ErrorCode = ErrorNone;
    if (FindFileOnPath(DefaultConfigFile, DefaultConfigFile, &FoundConfigFile) != 0) {
        *name = FoundConfigFile;
        return ConfigNamed;
    }
    *name = DefaultConfigFile;
    if (ErrorCode != ErrorNoMemory) return ConfigNotFound;
    std::printf("%s\n", ErrorText);
    return ConfigFailed;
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
