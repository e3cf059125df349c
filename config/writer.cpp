/*
 * Writes the LineList texts in list order, then commits them; returns 1 when creating or
 * committing fails.
 */
#include "config/document.h"

int WriteConfigFile(const HeldFile *held, Failure *failure) {
    TextWriter file;
    if (!TextCreateFor(&file, held, failure)) return 1;
    for (Node *line : ListRecords(Document.LineList))
        if (line->name != nullptr) TextPuts(line->name, &file);
    // The mark needs its own NUL to pass as a text.
    constexpr char EndMarkText[] = {static_cast<char>(DosEndMark), '\0'};
    if (Document.endMark) TextPuts(EndMarkText, &file);
    return TextCommit(&file, failure) ? 0 : 1;
}
