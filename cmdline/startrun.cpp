#include "cmdline/startrun.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cmdline/toolvoice.h"
#include "support/errortext.h"

const char VersionText[] = BOOTMIX_VERSION_TEXT;

namespace {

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

// Ends the start with the help listing and exit code 1; the results, if
// any, are released.
ArgResults EndWithHelp(const char *usage, const ArgTemplate *table, ArgResults results, int *exitCode) {
    PrintArgHelp(usage, table);
    FreeArgResults(results, table);
    *exitCode = 1;
    return nullptr;
}

}  // namespace

ArgResults StartRun(const char *tool, int argc, char **argv, const ArgTemplate *table, const char *usage, int helpSlot,
                    int *exitCode) {
    Request request = FirstRequest(argc, argv);
    std::printf(BannerLine, tool, VersionText);
    if (request == VersionRequest) {
        *exitCode = 0;
        return nullptr;
    }
    std::printf("\n");
    if (request == HelpRequest) return EndWithHelp(usage, table, nullptr, exitCode);
    if (char *unknown = UnknownOption(argc, argv, table)) {
        std::printf(UnknownOptionLine, unknown);
        return EndWithHelp(usage, table, nullptr, exitCode);
    }
    ArgResults results = ParseArgs(argc, argv, table);
    if (results == nullptr) std::printf("%s\n", ErrorText);
    if (results != nullptr && !ArgGiven(results, helpSlot)) return results;
    return EndWithHelp(usage, table, results, exitCode);
}
