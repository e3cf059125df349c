// Enmix: adds a named configuration to the configuration file.
#include <cstdio>
#include <cstring>

#include "add-tool/arguments.h"
#include "add-tool/enmix.h"
#include "add-tool/menu.h"
#include "add-tool/merge.h"
#include "cmdline/startrun.h"
#include "cmdline/toolvoice.h"
#include "config/document.h"
#include "config/dosname.h"
#include "config/sharing.h"
#include "config/stripping.h"
#include "config/toolflow.h"
#include "support/dosstr.h"
#include "support/errortext.h"

namespace {

// The slots of the entries of EnmixArgs.
enum EnmixSlot { SlotName, SlotConfigFile, SlotQuiet, SlotShare, SlotReplace, SlotHelp, SlotFileList };

// Refuses a name that would not read back as written. The name loses the
// white space at its ends, as the reader reads it back; null after the
// refusal.
char *CheckConfigName(char *name) {
    if (std::strpbrk(name, "\r\n") != nullptr) {
        std::printf(NameLineBreakLine);
    } else {
        name = TrimLine(name);
        if (name[0] != '\0' && std::strlen(name) <= LongestConfigName) return name;
        if (name[0] == '\0')
            std::printf(EmptyNameLine);
        else
            std::printf(LongNameLine, LongestConfigName);
    }
    std::printf(NotChangedMessage);
    return nullptr;
}

// Reads the held file, or starts an empty document for a file not there
// yet. A file that is there but cannot be opened is left to the reader to
// report.
bool LoadDocument(const char *path, const HeldFile *held) {
    Failure failure;
    if (HeldFileIsMissing(held)) {
        if (NewDocument(&failure)) return true;
        SayFailure(failure, path);
        return false;
    }
    if (Verbose) std::printf(ReadingLine, path);
    ReaderReport report = {SayWarning, const_cast<char *>(path)};
    if (ReadConfigFile(held, &report, &failure) == 0) return true;
    SayReadFailure(failure, path);
    return false;
}

// Merges every section=file argument for the configuration, sharing lines
// when share; false after printing why one failed. A section name that
// write would refuse is refused.
bool MergeFileList(char **list, const ShareTarget &target, bool share, const char *name) {
    for (char **argument = list; argument != nullptr && *argument != nullptr; ++argument) {
        char *equals = std::strchr(*argument, '=');
        if (equals == nullptr) {
            std::printf(MissingEqualsLine, *argument);
            return false;
        }
        *equals = '\0';
        // A name that no header can hold is the merge's to refuse, as the
        // name of a new section: it may name a section that is there.
        if (FitsNewSection(*argument) && DriveRefuses(JudgeDosName(*argument).fault)) {
            std::printf(NotOnDriveLine, *argument);
            return false;
        }
        CurrentLineFile = equals + 1;
        std::int32_t refused = -1;
        int merged = share ? ShareFileSection(*argument, CurrentLineFile, target, &refused)
                           : AddFileSection(*argument, CurrentLineFile, target.tag);
        if (merged == 0) {
            if (refused >= 0)
                std::printf(CannotLeaveLine, refused, name);
            else
                std::printf("%s\n", ErrorText);
            return false;
        }
    }
    return true;
}

// Gives the new configuration its ID and its menu line; the target's IDs
// become its ID, in the room of ids. False after printing why not.
bool AddNew(const char *name, char *ids, ShareTarget *target) {
    if (ListFindName(ListHeadNode(Document.MenuList), name, 1) != nullptr) {
        std::printf(NameExistsLine, name);
        std::printf(NotChangedMessage);
        return false;
    }
    char id = ChooseId(name);
    if (id == 0) {
        std::printf(NoUniqueIdLine);
        return false;
    }
    AddMenuLine(Document.MenuList, name, id);
    ids[0] = target->tag = id;
    ids[1] = '\0';
    return true;
}

// Finds the configuration whose lines -R replaces: the target are its IDs,
// its first ID that no other configuration has, and all those, in the room
// of own. False after printing why not.
bool TakeExisting(const char *name, char *own, std::size_t size, ShareTarget *target) {
    auto *existing = static_cast<ConfigType *>(ListFindName(ListHeadNode(Document.MenuList), name, 1));
    if (existing == nullptr) {
        std::printf(NoConfigurationLine, name);
        return false;
    }
    OwnIds(existing, own, size);
    if (own[0] == '\0') {
        std::printf(NoOwnIdLine, name);
        return false;
    }
    target->ids = existing->token;
    target->tag = own[0];
    return true;
}

// Adds the configuration that the command line names; the exit code.
int AddConfiguration(const ArgSlot *args) {
    Verbose = ArgGiven(args, SlotQuiet) ? 0 : 1;
    const char *name = CheckConfigName(args[SlotName].text);
    if (name == nullptr) return 1;
    if (ArgGiven(args, SlotReplace) && args[SlotFileList].list == nullptr) {
        std::printf(ReplaceNeedsFileLine);
        return 1;
    }

    const char *path;
    Failure failure;
    if (FindConfigFile(args[SlotConfigFile].text, &path, &failure) == ConfigFailed) {
        SayFailure(failure, path);
        return 1;
    }
    HeldFile held;
    if (!LockForChange(path, &held) || !LoadDocument(path, &held) || !ContinueAfterWarnings(Document.warningCount))
        return 1;

    bool replace = ArgGiven(args, SlotReplace);
    char ids[LineBufferSize], own[LineBufferSize];
    ShareTarget target = {ids, 0, replace ? own : nullptr};
    if (!(replace ? TakeExisting(name, own, sizeof own, &target) : AddNew(name, ids, &target))) return 1;
    if (!MergeFileList(args[SlotFileList].list, target, replace || ArgGiven(args, SlotShare), name)) return 1;

    if (Verbose) std::printf(UpdatingLine, path);
    if (WriteConfigFile(&held, &failure) == 0) return 0;
    SayFailure(failure, path);
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    int exitCode;
    ArgResults args = StartRun("Enmix", argc, argv, EnmixArgs, EnmixUsage, SlotHelp, &exitCode);
    if (args == nullptr) return exitCode;
    exitCode = AddConfiguration(args);
    FreeArgResults(args, EnmixArgs);
    return exitCode;
}
