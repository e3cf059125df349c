#include <cerrno>
#include <cstdio>

#include "config/document.h"

int WriteConfigFile(const char *path) {
    TextFile file;
    if (!TextCreate(&file, path)) {
        // Saying only that the file could not be made would send the user
        // looking for a fault of the disk.
        if (file.error == ENOMEM) std::printf("Error, insufficent memory.\n");
        std::printf("Couldn't create configuration file '%s'\n", path);
        return 1;
    }
    for (Node *line : ListRecords(&Document.LineList))
        if (line->name != nullptr) TextPuts(line->name, &file);
    constexpr char EndMarkText[] = {static_cast<char>(DosEndMark), '\0'};
    if (Document.endMark) TextPuts(EndMarkText, &file);
    if (!TextCommit(&file)) {
        std::printf("Couldn't write configuration file '%s'\n", path);
        return 1;
    }
    return 0;
}
