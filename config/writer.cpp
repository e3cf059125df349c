#include "config/document.h"

int WriteConfigFile(const char *path, Failure *failure) {
    TextWriter file;
    if (!TextCreate(&file, path, failure)) return 1;
    for (Node *line : ListRecords(Document.LineList))
        if (line->name != nullptr) TextPuts(line->name, &file);
    constexpr char EndMarkText[] = {static_cast<char>(DosEndMark), '\0'};
    if (Document.endMark) TextPuts(EndMarkText, &file);
    return TextCommit(&file, failure) ? 0 : 1;
}
