#include "boot-tool/commandline.h"

#include <getopt.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>


#include <cstring>
#include <string_view>


#include "boot-tool/bootmix.h"
#include "boot-tool/export.h"
#include "cmdline/startrun.h"
#include "support/dosstr.h"

namespace {

constexpr char UsageText[] =
    "Usage: Bootmix [-C<file>] list\n"
    "       Bootmix [-C<file>] [-I<ids>] show \"Configuration\" [section]\n"
    "       Bootmix [-C<file>] [-I<ids>] [-v] write \"Configuration\" <directory>\n"
    "       Bootmix [-C<file>] [-I<ids>] check\n"
    "       Bootmix [-C<file>] [-D<configuration>[,<seconds>]] [-v]\n"
    "               export msdos6|freedos <directory>\n"
    "       Bootmix --help | -h      Bootmix --version\n"
    "Lists, shows, writes, checks and exports the configurations of a\n"
    "Bootmix configuration file. It never changes the file.\n"
    "\n"
    "Verbs:\n"
    "  list         each configuration: its ID token, a TAB, its name\n"
    "  show         the lines a configuration takes part in: of every file\n"
    "               section, each after its header, or of the named section\n"
    "  write        the configuration's files, DOS text, into a directory that\n"
    "               stands for the root of the DOS drive\n"
    "  check        the file's mistakes, one per line: FILE:LINE: message\n"
    "  export       the boot menu of MS-DOS 6 (CONFIG.SYS) or of FreeDOS\n"
    "               (FDCONFIG.SYS) and an AUTOEXEC.BAT, into a directory\n"
    "\n"
    "Options:\n"
    "  -C<file>     the configuration file; else the one CFGFILE names, else\n"
    "               bootmix.cfg in the current directory or along PATH\n"
    "  -I<ids>      more IDs that count as true (letters and digits)\n"
    "  -D<configuration>[,<seconds>]\n"
    "               export: the menu's default choice, and a countdown of\n"
    "               0 to 90 seconds before it is taken\n"
    "  -v           write, export: print the path of every file written\n"
    "  -h, --help   print this help\n"
    "  --version    print the version\n"
    "\n"
    "Exit status: 0 success, 1 failure (check: findings), 2 usage error.\n"
    "See Bootmix(1) and BOOTMIX.DOC for complete documentation.\n";

// Ends the parse with a usage error; what is wrong names at most one
// argument, cut short if need be.
[[gnu::format(printf, 2, 3)]] bool UsageError(int *exitCode, const char *format, ...) {
    char wrong[1024];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(wrong, sizeof wrong, format, arguments);
    va_end(arguments);
    Complain("%s", wrong);
    std::fputs("Try 'Bootmix --help'.\n", stderr);
    *exitCode = ExitUsage;
    return false;
}

// Ends the parse with the help text or the version, and success.
bool PrintAndEnd(int *exitCode, const char *format, const char *text) {
    std::printf(format, text);
    *exitCode = ExitSuccess;
    return false;
}

// The IDs of every -I, upper-cased, each once: at most the 26 letters and
// the 10 digits.
char MoreIds[26 + 10 + 1];

// Adds the IDs of one -I to MoreIds; the first character that is no ID, or
// null.
const char *TakeIds(const char *ids) {
    for (const char *id = ids; *id != '\0'; ++id) {
        if (!IsLetterOrDigit(static_cast<unsigned char>(*id))) return id;
        char upper = ToUpperAscii(*id);
        if (std::strchr(MoreIds, upper) == nullptr) MoreIds[std::strlen(MoreIds)] = upper;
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
    while ((option = getopt_long(argc, argv, ":C:D:I:vh", LongOptions, nullptr)) != -1) {
        switch (option) {
        case 'h':
        case LongHelp: return PrintAndEnd(exitCode, "%s", UsageText);
        case LongVersion: return PrintAndEnd(exitCode, "Bootmix %s\n", VersionText);
        case 'C':
            if (*optarg == '\0') return UsageError(exitCode, "empty configuration file name");
            request->configFile = optarg;
            break;
        case 'I':
            if (const char *bad = TakeIds(optarg))
                return UsageError(exitCode, "'-I' takes IDs, letters and digits, not '%c'", *bad);
            request->moreIds = MoreIds;
            *given |= TakesIds;
            break;
        case 'D':
            if (!TakeDefault(optarg, request))
                return UsageError(exitCode, "'-D' takes a configuration and, after a comma, 0 to %d seconds", LongestCountdown);
            *given |= TakesDefault;
            break;
        case 'v':
            request->verbose = true;
            *given |= TakesVerbose;
            break;
        case ':': return UsageError(exitCode, "option '-%c' needs a value", optopt);
        default:
            if (optopt == LongHelp || optopt == LongVersion)
                return UsageError(exitCode, "option '%.*s' takes no value",
                                  static_cast<int>(std::strcspn(argv[optind - 1], "=")), argv[optind - 1]);
            if (optopt != 0) return UsageError(exitCode, "unknown option '-%c'", optopt);
            // A long option, without the value it may have been given.
            const char *unknown = argv[optind - 1];
            return UsageError(exitCode, "unknown option '%.*s'", static_cast<int>(std::strcspn(unknown, "=")), unknown);
        }
    }
    return true;
}

}  // namespace

bool ParseCommandLine(int argc, char **argv, const BootmixVerb *verbs, BootmixRequest *request, int *exitCode) {
    *request = BootmixRequest{};
    int given = 0;
    if (!ParseOptions(argc, argv, request, exitCode, &given)) return false;
    if (optind == argc) return UsageError(exitCode, "missing verb: list, show, write, check or export");
    request->verb = FindVerb(verbs, argv[optind]);
    if (request->verb == nullptr) return UsageError(exitCode, "unknown verb '%s'", argv[optind]);
    const BootmixVerb &verb = *request->verb;
    if (int extra = given & ~verb.options)
        return UsageError(exitCode, "%s takes no option '%s'", verb.name,
                          extra & TakesIds ? "-I" : extra & TakesVerbose ? "-v" : "-D");
    request->operands = argv + optind + 1;
    request->operandCount = argc - optind - 1;
    if (request->operandCount < verb.fewestOperands)
        return UsageError(exitCode, "%s needs %s", verb.name, verb.operandsNeeded);
    if (request->operandCount > verb.mostOperands)
        return UsageError(exitCode, "extra argument '%s'", request->operands[verb.mostOperands]);
    if (verb.firstOperands != nullptr && !IsOneOf(request->operands[0], verb.firstOperands))
        return UsageError(exitCode, "%s takes %s, not '%s'", verb.name, verb.firstOperands, request->operands[0]);
    return true;
}
