#include "cmdline/startrun.h"

#include <cstdio>
#include <cstring>

#include "support/errortext.h"

namespace {

// The command line is kept for the whole run.
ArgResults RunArguments;

bool AsksForHelp(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) return true;
    return false;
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
