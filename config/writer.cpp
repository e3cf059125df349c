#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/document.h"
#include "config/toolflow.h"

int WriteConfigFile(const char *path) {
    TextWriter file;
    Failure failure;
    if (!TextCreate(&file, path, &failure)) {
        // Saying only that the file could not be made would send the user
        // looking for a fault of the disk.
        if (failure.error == ENOMEM) std::printf("Error, insufficent memory.\n");
        std::printf("Couldn't create configuration file '%s': %s\n%s", path, std::strerror(failure.error), NotChangedMessage);
        return 1;
    }
    for (Node *line : ListRecords(Document.LineList))
        if (line->name != nullptr) TextPuts(line->name, &file);
    constexpr char EndMarkText[] = {static_cast<char>(DosEndMark), '\0'};
    if (Document.endMark) TextPuts(EndMarkText, &file);
    if (TextCommit(&file, &failure)) return 0;
    if (failure.what == Failed::SyncDirectory)
        std::printf("Couldn't sync the directory of configuration file '%s': %s\n", path, std::strerror(failure.error));
    else
        std::printf("Couldn't write configuration file '%s': %s\n%s", path, std::strerror(failure.error), NotChangedMessage);
    return 1;
}
