// Unmix: deletes a named configuration from the configuration file.
#include <cstdio>
#include <cstring>

#include "cmdline/startrun.h"
#include "cmdline/toolvoice.h"
#include "config/document.h"
#include "config/toolflow.h"
#include "delete-tool/arguments.h"
#include "delete-tool/removal.h"
#include "support/console.h"
#include "support/dosstr.h"

namespace {

// The slots of the entries of UnmixArgs.
enum UnmixSlot { SlotName, SlotConfigFile, SlotHelp };

// Chooses, holds and reads the file; false after printing why it cannot be
// used.
bool LoadDocument(const char **path, const char *option, HeldFile *held) {
    Failure failure;
    ConfigChoice choice = FindConfigFile(option, path, &failure);
    if (choice == ConfigFailed) {
        SayFailure(failure, *path);
        return false;
    }
    if (choice == ConfigNotFound) {
        std::printf(CantFindLine, *path);
        return false;
    }
    if (!LockForChange(*path, held)) return false;
    ReaderReport report = {SayWarning, const_cast<char *>(*path)};
    if (ReadConfigFile(held, &report, &failure) != 0) {
        SayReadFailure(failure, *path);
        return false;
    }
    const char *missing = ListIsEmpty(Document.SectionList) ? "file sections"
                          : ListIsEmpty(Document.MenuList)  ? "menu section"
                                                            : nullptr;
    if (missing == nullptr) return true;
    std::printf(NoPartLine, *path, missing);
    std::printf(NotChangedMessage);
    return false;
}

// Asks whether to delete the configuration, and deletes it on a yes; true
// when it was deleted.
bool AskToDelete(ConfigType *entry) {
    std::printf(DeleteQuestion, entry->name.get());
    if (!AnswerIsYes()) return false;
    DeleteConfiguration(entry);
    return true;
}

// The configuration whose ID the name is, when the name is one letter or
// digit that only one configuration has as its token; else null.
ConfigType *ConfigurationById(const char *name) {
    if (!IsLetterOrDigit(static_cast<unsigned char>(name[0])) || name[1] != '\0') return nullptr;
    return OnlyConfigurationWithId(name[0]);
}

// Deletes the configuration of that name, case ignored, without asking;
// otherwise each one whose name begins with it, when the user says yes;
// when none does, the one whose ID the name is, asked alike. True when at
// least one was deleted.
bool DeleteMatching(const char *name) {
    if (Node *exact = ListFindName(ListHeadNode(Document.MenuList), name, 1)) {
        DeleteConfiguration(static_cast<ConfigType *>(exact));
        return true;
    }
    bool matched = false;
    bool deleted = false;
    std::size_t length = std::strlen(name);
    for (ConfigType *entry : ListRecords<ConfigType>(Document.MenuList)) {
        if (strnicmp(name, entry->name, length) != 0) continue;
        matched = true;
        deleted = AskToDelete(entry) || deleted;
    }
    if (matched) return deleted;
    ConfigType *byId = ConfigurationById(name);
    return byId != nullptr && AskToDelete(byId);
}

// Deletes the configuration that the command line names; the exit code.
int DeleteNamed(const ArgSlot *args) {
    const char *path;
    HeldFile held;
    if (!LoadDocument(&path, args[SlotConfigFile].text, &held) || !ContinueAfterWarnings(Document.warningCount))
        return 1;
    // The reader reads names without the white space at their ends.
    if (!DeleteMatching(TrimLine(args[SlotName].text))) {
        std::printf(NoMatchLine);
        std::printf(NotChangedMessage);
        return 1;
    }
    Failure failure;
    if (WriteConfigFile(&held, &failure) == 0) return 0;
    SayFailure(failure, path);
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    int exitCode;
    ArgResults args = StartRun("Unmix", argc, argv, UnmixArgs, UnmixUsage, SlotHelp, &exitCode);
    if (args == nullptr) return exitCode;
    exitCode = DeleteNamed(args);
    FreeArgResults(args, UnmixArgs);
    return exitCode;
}
