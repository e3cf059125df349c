#include "config/toolflow.h"

#include <cstdlib>

#include "support/errortext.h"
#include "support/pathsearch.h"

namespace {

// The path found along PATH, kept for the whole run: the programs use the
// name until they end.
char *FoundConfigFile;

}  // namespace

ConfigChoice FindConfigFile(const char *option, const char **name, Failure *failure) {
    *name = option;
    if (option != nullptr) {
        if (*option != '\0') return ConfigNamed;
        SetFailure(failure, Failed::EmptyName);
        return ConfigFailed;
    }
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
    if (ErrorCode != ErrorNoMemory) return ConfigNotFound;
    SetFailure(failure, Failed::SearchMemory);
    return ConfigFailed;
}
