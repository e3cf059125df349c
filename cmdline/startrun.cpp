#include "cmdline/startrun.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "support/errortext.h"

namespace {

// The command line is kept for the whole run.
ArgResults RunArguments;

enum Request { NoRequest, HelpRequest, VersionRequest };

// The first request for help or for the version before "--".
Request FirstRequest(int argc, char **argv) {
    for (int i = 1; i < argc && !IsEndOfOptions(argv[i]); ++i) {
        for (const char *help : {"--help", "-h", "-?"})
            if (std::strcmp(argv[i], help) == 0) return HelpRequest;
        if (std::strcmp(argv[i], "--version") == 0) return VersionRequest;
    }
    return NoRequest;
}

// The first argument before "--" that the parser would take as a name or a
// list value although it begins with '-', walking the arguments as the
// parser does; null when there is none or the parser will fail first.
char *UnknownOption(int argc, char **argv, const ArgTemplate *table) {
    int count = argc - 1;
    char **cursor = argv + 1;
    while (count > 0 && !IsEndOfOptions(*cursor)) {
        std::uint16_t flags = 0;
        int entry = -1;
        char *value = nullptr;
        if (MatchArgument(&count, &cursor, table, &flags, &entry, &value) == 0) return nullptr;
        if (entry < 0 && (*cursor)[0] == '-' && (*cursor)[1] != '\0') return *cursor;
        --count;
        ++cursor;
    }
    return nullptr;
}

// Ends the start with the help listing and exit code 1.
ArgResults EndWithHelp(const char *usage, const ArgTemplate *table, int *exitCode) {
    PrintArgHelp(usage, table);
    FreeArgResults(RunArguments, table);
    *exitCode = 1;
    return RunArguments = nullptr;
}

}  // namespace

ArgResults StartRun(const char *tool, int argc, char **argv, const ArgTemplate *table, const char *usage,
                    int helpSlot, int *exitCode) {
    Request request = FirstRequest(argc, argv);
    std::printf("%s(tm)  Version %s\n", tool, VersionText);
    if (request == VersionRequest) {
        *exitCode = 0;
        return nullptr;
    }
    std::printf("\n");
    if (request == HelpRequest) return EndWithHelp(usage, table, exitCode);
    if (char *unknown = UnknownOption(argc, argv, table)) {
        std::printf("Error: unknown option '%s'.\n", unknown);
        return EndWithHelp(usage, table, exitCode);
    }
    RunArguments = ParseArgs(argc, argv, table);
    if (RunArguments == nullptr) std::printf("%s\n", ErrorText);
    if (RunArguments != nullptr && !ArgGiven(RunArguments, helpSlot)) return RunArguments;
    return EndWithHelp(usage, table, exitCode);
}
