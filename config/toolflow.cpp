#include "config/toolflow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/document.h"
#include "support/errortext.h"
#include "support/getkey.h"
#include "support/pathsearch.h"

namespace {

// The command line and the path found along PATH are kept for the whole run.
ArgResults RunArguments;
char *FoundConfigFile;

int AsksForHelp(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) return 1;
    return 0;
}

}  // namespace

ArgResults StartRun(const char *tool, int argc, char **argv, const ArgTemplate *table, const char *usage,
                    int helpSlot) {
    std::printf("%s(tm)  Version %s\n\n", tool, VersionText);
    if (!AsksForHelp(argc, argv)) {
        RunArguments = ParseArgs(argc, argv, table);
        if (RunArguments == nullptr) std::printf("%s\n", ErrorText);
    }
    if (RunArguments != nullptr && !ArgGiven(RunArguments, helpSlot)) return RunArguments;
    PrintArgHelp(usage, table);
    FreeArgResults(RunArguments, table);
    return RunArguments = nullptr;
}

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

int LoadConfigFile(const char *path) {
    ListInit(&Document.LineList);
    if (ReadConfigFile(path) == 0) return 1;
    std::printf("Couldn't read configuration file.\n");
    return 0;
}

int ContinueAfterWarnings() {
    if (Document.warningCount == 0) return 1;
    std::printf("Press any key to continue or ESC to quit.\n");
    if (GetKey() != KeyEscape) return 1;
    std::printf("%s", NotChangedMessage);
    return 0;
}
