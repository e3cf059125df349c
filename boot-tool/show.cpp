#include "boot-tool/show.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "boot-tool/bootmix.h"
#include "boot-tool/messages.h"
#include "config/selection.h"
#include "support/dosstr.h"

namespace {

// Standard output in large blocks: show may print a whole file.
char OutputBuffer[1 << 16];

// The IDs of the configuration that show prints the lines of.
struct ShowContext {
    const char *ids, *moreIds;
};

// Prints the lines of the section that take part in the configuration,
// straight from the document.
void PrintSectionLines(const FileType *section, void *context) {
    auto *show = static_cast<ShowContext *>(context);
    for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
        if (!TakesPart(entry, show->ids, show->moreIds)) continue;
        ForEachLinePart(entry->line, [](std::string_view part) { PrintText(stdout, part); });
        std::fputc('\n', stdout);
    }
}

// Prints the header line of the section as the file has it, without the
// white space at its ends, and then its lines.
void PrintSection(const FileType *section, void *context) {
    const char *header = SkipWhiteSpace(section->headerLine->name);
    std::size_t length = std::strlen(header);
    while (length > 0 && IsWhiteSpace(static_cast<unsigned char>(header[length - 1]))) --length;
    PrintText(stdout, {header, length});
    std::fputc('\n', stdout);
    PrintSectionLines(section, context);
}

bool SectionNameMatches(const FileType *section, const char *name, bool byBaseName) {
    return byBaseName ? SameBaseName(section->name, name) : stricmp(section->name, name) == 0;
}

}  // namespace

bool ForSectionsNamed(const char *name, void (*routine)(const FileType *section, void *context), void *context) {
    bool byBaseName = true;
    for (const FileType *section : ListRecords<FileType>(Document.SectionList))
        if (SectionNameMatches(section, name, false)) byBaseName = false;
    bool found = false;
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        if (!SectionNameMatches(section, name, byBaseName)) continue;
        routine(section, context);
        found = true;
    }
    return found;
}

void PrintConfigurations() {
    for (const ConfigType *entry : ListRecords<ConfigType>(Document.MenuList))
        PrintLine(stdout, "%s\t%s", entry->token.get(), entry->name.get());
}

int ListConfigurations(const BootmixRequest *request) {
    if (!LoadConfigForReading(request->configFile, nullptr)) return ExitFailure;
    PrintConfigurations();
    return ExitSuccess;
}

int ShowConfiguration(const BootmixRequest *request) {
    std::setvbuf(stdout, OutputBuffer, _IOFBF, sizeof OutputBuffer);
    if (!LoadConfigForReading(request->configFile, nullptr)) return ExitFailure;
    const ConfigType *configuration = FindConfiguration(request->operands[0]);
    if (configuration == nullptr) return ExitFailure;
    ShowContext show = {configuration->token, request->moreIds};
    const char *sectionName = request->operands[1];
    if (sectionName == nullptr) {
        for (const FileType *section : ListRecords<FileType>(Document.SectionList)) PrintSection(section, &show);
    } else if (!ForSectionsNamed(sectionName, PrintSectionLines, &show)) {
        Complain(NoSection, sectionName);
        return ExitFailure;
    }
    return ExitSuccess;
}
