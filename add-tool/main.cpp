// Enmix: adds a named configuration to the configuration file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "add-tool/arguments.h"
#include "add-tool/enmix.h"
#include "add-tool/menu.h"
#include "add-tool/merge.h"
#include "cmdline/startrun.h"
#include "config/document.h"
#include "config/toolflow.h"
#include "support/dosstr.h"
#include "support/errortext.h"
#include "support/pathsearch.h"

namespace {

// The slots of the entries of EnmixArgs.
enum EnmixSlot { SlotName, SlotConfigFile, SlotQuiet, SlotHelp, SlotFileList };

// Refuses a name that would not read back as written. The name loses the
// white space at its ends, as the reader reads it back; null after the
// refusal.
char *CheckConfigName(char *name) {
    const char *refusal = nullptr;
    if (std::strpbrk(name, "\r\n") != nullptr) {
        refusal = "Error: configuration name holds a line break.\n";
    } else {
        name = TrimLine(name);
        if (name[0] == '\0')
            refusal = "Error: empty configuration name.\n";
        else if (std::strlen(name) > LongestConfigName)
            refusal = "Error: configuration name longer than 251 characters.\n";
    }
    if (refusal == nullptr) return name;
    std::printf("%s%s", refusal, NotChangedMessage);
    return nullptr;
}

// True when the file is not there, so that the run starts a new document. A
// file that is there but cannot be opened is left to the reader to report.
bool IsNewFile(const char *path) { return FileOpenError(path) == ENOENT; }

// Reads the file, or starts an empty document for a file not there yet.
bool LoadDocument(const char *path) {
    if (IsNewFile(path)) return NewDocument();
    if (Verbose) std::printf("Reading configuration file '%s'.\n", path);
    return LoadConfigFile(path);
}

// Merges every section=file argument; false after printing why one failed.
bool MergeFileList(char **list, char id) {
    for (char **argument = list; argument != nullptr && *argument != nullptr; ++argument) {
        char *equals = std::strchr(*argument, '=');
        if (equals == nullptr) {
            std::printf("Missing '=' in file-list expression: %s.\n", *argument);
            return false;
        }
        *equals = '\0';
        CurrentLineFile = equals + 1;
        if (AddFileSection(*argument, CurrentLineFile, id) == 0) {
            std::printf("%s\n", ErrorText);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    int exitCode;
    ArgResults args = StartRun("Enmix", argc, argv, EnmixArgs, EnmixUsage, SlotHelp, &exitCode);
    if (args == nullptr) return exitCode;
    Verbose = ArgGiven(args, SlotQuiet) ? 0 : 1;
    const char *name = CheckConfigName(args[SlotName].text);
    if (name == nullptr) return 1;

    const char *path;
    if (ChooseConfigFile(args[SlotConfigFile].text, &path) == ConfigFailed || !LockConfigFile(path)) return 1;
    if (!LoadDocument(path) || !ContinueAfterWarnings()) return 1;

    if (ListFindName(ListHeadNode(Document.MenuList), name, 1) != nullptr) {
        std::printf("Error: configuration name '%s' already exists.\n%s", name, NotChangedMessage);
        return 1;
    }
    char id = ChooseId(name);
    if (id == 0) {
        std::printf("Unable to generate unique ID.\n");
        return 1;
    }
    AddMenuLine(Document.MenuList, name, id);
    if (!MergeFileList(args[SlotFileList].list, id)) return 1;

    if (Verbose) std::printf("Updating configuration file '%s'.\n", path);
    return WriteConfigFile(path);
}
