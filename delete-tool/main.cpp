// Unmix: deletes a named configuration from the configuration file.
#include <cstdio>
#include <cstring>

#include "config/document.h"
#include "config/toolflow.h"
#include "delete-tool/arguments.h"
#include "delete-tool/removal.h"
#include "support/console.h"
#include "support/dosstr.h"

namespace {

// The slots of the entries of UnmixArgs.
enum UnmixSlot { SlotName, SlotConfigFile, SlotHelp };

// Chooses and reads the file; 0 after printing why it cannot be used.
int LoadDocument(const char **path, const char *option) {
    ConfigChoice choice = ChooseConfigFile(option, path);
    if (choice == ConfigFailed) return 0;
    if (choice == ConfigNotFound) {
        std::printf("Couldn't find configuration file '%s'\n", *path);
        return 0;
    }
    if (LoadConfigFile(*path) == 0) return 0;
    const char *missing = ListIsEmpty(Document.SectionList) ? "file sections"
                          : ListIsEmpty(Document.MenuList)  ? "menu section"
                                                            : nullptr;
    if (missing == nullptr) return 1;
    std::printf("Error: The CFG file %s has no %s.\n%s", *path, missing, NotChangedMessage);
    return 0;
}

// Deletes the configuration of that name, case ignored, without asking;
// otherwise each one whose name begins with it, when the user says yes.
// 1 when at least one was deleted.
int DeleteMatching(const char *name) {
    if (Node *exact = ListFindName(ListHeadNode(Document.MenuList), name, 1)) {
        DeleteConfiguration(static_cast<ConfigType *>(exact));
        return 1;
    }
    int deleted = 0;
    std::size_t length = std::strlen(name);
    for (Node *node = Document.MenuList->head; node->succ != nullptr; node = node->succ) {
        if (strnicmp(name, node->name, length) != 0) continue;
        std::printf("Delete configuration \"%s\"? ", node->name);
        if (AnswerIsYes()) {
            DeleteConfiguration(static_cast<ConfigType *>(node));
            deleted = 1;
        }
    }
    return deleted;
}

}  // namespace

int main(int argc, char **argv) {
    ArgResults args = StartRun("Unmix", argc, argv, UnmixArgs, UnmixUsage, SlotHelp);
    if (args == nullptr) return 1;

    const char *path;
    if (LoadDocument(&path, args[SlotConfigFile].text) == 0 || ContinueAfterWarnings() == 0) return 1;
    if (DeleteMatching(args[SlotName].text) == 0) {
        std::printf("No matching configuration name. %s", NotChangedMessage);
        return 1;
    }
    return WriteConfigFile(path);
}
