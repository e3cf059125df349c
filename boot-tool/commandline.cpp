#include "boot-tool/commandline.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "boot-tool/bootmix.h"
#include "boot-tool/export.h"
#include "boot-tool/messages.h"
#include "cmdline/startrun.h"
#include "support/dosstr.h"
#include "support/formatted.h"

namespace {

// Ends the parse with a usage error; what is wrong names at most one
// argument, cut short if need be.
bool UsageError(int *exitCode, const FormattedText &wrong) {
    Complain("%s", wrong.text);
    std::fputs(TryHelpLine, stderr);
    *exitCode = ExitUsage;
    return false;
}

// Ends the parse with the help text or the version, and success.
bool PrintAndEnd(int *exitCode, const char *format, const char *text) {
    std::printf(format, text);
    *exitCode = ExitSuccess;
    return false;
}

// Adds the IDs of one -I to the request's, each once; the first character
// that is no ID, or null.
const char *TakeIds(const char *ids, BootmixRequest *request) {
    for (const char *id = ids; *id != '\0'; ++id) {
        if (!IsLetterOrDigit(static_cast<unsigned char>(*id))) return id;
        char upper = ToUpperAscii(*id);
        if (std::strchr(request->moreIds, upper) == nullptr) request->moreIds[std::strlen(request->moreIds)] = upper;
    }
    return nullptr;
}

// Takes the value of -D: a configuration, and after the last comma, if
// there is one, a countdown of 0 to LongestCountdown seconds. False when
// it is no such value.
bool TakeDefault(char *value, BootmixRequest *request) {
    request->countdown = -1;
    if (char *comma = std::strrchr(value, ',')) {
        const char *seconds = comma + 1;
        std::size_t digits = std::strspn(seconds, "0123456789");
        if (digits == 0 || digits > 2 || seconds[digits] != '\0' || std::atoi(seconds) > LongestCountdown) return false;
        request->countdown = std::atoi(seconds);
        *comma = '\0';
    }
    request->defaultChoice = value;
    return *value != '\0';
}

// Whether the word is one of the words, which stand between " or ".
bool IsOneOf(std::string_view word, std::string_view words) {
    constexpr std::string_view Or = " or ";
    for (;;) {
        std::size_t next = words.find(Or);
        if (words.substr(0, next) == word) return true;
        if (next == std::string_view::npos) return false;
        words.remove_prefix(next + Or.size());
    }
}

const BootmixVerb *FindVerb(const BootmixVerb *verbs, const char *name) {
    for (const BootmixVerb *verb = verbs; verb->name != nullptr; ++verb)
        if (std::strcmp(verb->name, name) == 0) return verb;
    return nullptr;
}

// The long options' codes lie beyond every character, so that getopt_long
// sets optopt to one of them only when such an option is given a value.
enum LongOption { LongHelp = 256, LongVersion };

constexpr option LongOptions[] = {
    {"help", no_argument, nullptr, LongHelp},
    {"version", no_argument, nullptr, LongVersion},
    {nullptr, 0, nullptr, 0},
};

// Reads the options, wherever they stand; the operands are left at the
// end of argv from optind on. False when the run ends here.
bool ParseOptions(int argc, char **argv, BootmixRequest *request, int *exitCode, int *given) {
    opterr = 0;
    int option;
    while ((option = getopt_long(argc, argv, ":C:D:I:vfnh", LongOptions, nullptr)) != -1) {
        switch (option) {
        case 'h':
        case LongHelp: return PrintAndEnd(exitCode, "%s", UsageText);
        case LongVersion: return PrintAndEnd(exitCode, VersionLine, VersionText);
        case 'C':
            if (*optarg == '\0') return UsageError(exitCode, Formatted(EmptyConfigFileName));
            request->configFile = optarg;
            break;
        case 'I':
            if (const char *bad = TakeIds(optarg, request)) return UsageError(exitCode, Formatted(BadIds, *bad));
            *given |= TakesIds;
            break;
        case 'D':
            if (!TakeDefault(optarg, request)) return UsageError(exitCode, Formatted(BadDefault, LongestCountdown));
            *given |= TakesDefault;
            break;
        case 'v':
            request->verbose = true;
            *given |= TakesVerbose;
            break;
        case 'f':
            request->force = true;
            *given |= TakesForce;
            break;
        case 'n':
            request->dryRun = true;
            *given |= TakesDryRun;
            break;
        case ':': return UsageError(exitCode, Formatted(OptionNeedsValue, optopt));
        default:
            if (optopt == LongHelp || optopt == LongVersion)
                return UsageError(exitCode,
                                  Formatted(OptionTakesNoValue, static_cast<int>(std::strcspn(argv[optind - 1], "=")),
                                            argv[optind - 1]));
            if (optopt != 0) return UsageError(exitCode, Formatted(UnknownShortOption, optopt));
            // A long option, without the value it may have been given.
            const char *unknown = argv[optind - 1];
            return UsageError(exitCode,
                              Formatted(UnknownLongOption, static_cast<int>(std::strcspn(unknown, "=")), unknown));
        }
    }
    return true;
}

}  // namespace

bool ParseCommandLine(int argc, char **argv, const BootmixVerb *verbs, BootmixRequest *request, int *exitCode) {
    *request = BootmixRequest{};
    int given = 0;
    if (!ParseOptions(argc, argv, request, exitCode, &given)) return false;
    if (optind == argc) return UsageError(exitCode, Formatted(MissingVerb));
    request->verb = FindVerb(verbs, argv[optind]);
    if (request->verb == nullptr) return UsageError(exitCode, Formatted(UnknownVerb, argv[optind]));
    const BootmixVerb &verb = *request->verb;
    if (int extra = given & ~verb.options)
        return UsageError(exitCode, Formatted(VerbTakesNoOption, verb.name,
                                              extra & TakesIds       ? "-I"
                                              : extra & TakesVerbose ? "-v"
                                              : extra & TakesForce   ? "-f"
                                              : extra & TakesDryRun  ? "-n"
                                                                     : "-D"));
    request->operands = argv + optind + 1;
    request->operandCount = argc - optind - 1;
    if (request->operandCount < verb.fewestOperands)
        return UsageError(exitCode, Formatted(VerbNeedsOperands, verb.name, verb.operandsNeeded));
    if (request->operandCount > verb.mostOperands)
        return UsageError(exitCode, Formatted(ExtraArgument, request->operands[verb.mostOperands]));
    if (verb.firstOperands != nullptr && !IsOneOf(request->operands[0], verb.firstOperands))
        return UsageError(exitCode, Formatted(VerbTakesNot, verb.name, verb.firstOperands, request->operands[0]));
    return true;
}
