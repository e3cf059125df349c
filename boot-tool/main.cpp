// Bootmix: lists, shows, writes and checks the configurations of the
// configuration file, which it never changes.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "boot-tool/bootmix.h"
#include "boot-tool/check.h"
#include "boot-tool/commandline.h"
#include "boot-tool/drive.h"
#include "boot-tool/export.h"
#include "boot-tool/messages.h"
#include "boot-tool/show.h"

namespace {

constexpr BootmixVerb Verbs[] = {
    {"list", 0, 0, "", nullptr, 0, ListConfigurations},
    {"show", 1, 2, "a configuration", nullptr, TakesIds, ShowConfiguration},
    {"write", 2, 2, "a configuration and a directory", nullptr, TakesIds | TakesVerbose | TakesForce | TakesDryRun,
     WriteConfiguration},
    {"check", 0, 0, "", nullptr, TakesIds, CheckConfigFile},
    {"export", 2, 2, "msdos6 or freedos and a directory", "msdos6 or freedos",
     TakesDefault | TakesVerbose | TakesForce | TakesDryRun, ExportConfigurations},
    {nullptr, 0, 0, nullptr, nullptr, 0, nullptr},
};

// What was printed on standard output must have reached it.
int OutputWritten(int exitCode) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return exitCode;
    Complain(CantWriteOutput, std::strerror(errno));
    return ExitFailure;
}

}  // namespace

int main(int argc, char **argv) {
    BootmixRequest request;
    int exitCode;
    if (ParseCommandLine(argc, argv, Verbs, &request, &exitCode)) exitCode = request.verb->run(&request);
    return OutputWritten(exitCode);
}
