#include "boot-tool/import.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "boot-tool/batchflow.h"
#include "boot-tool/bootmix.h"
#include "boot-tool/messages.h"
#include "boot-tool/show.h"
#include "config/additions.h"
#include "config/selection.h"
#include "config/sharing.h"
#include "config/toolflow.h"
#include "support/dosstr.h"
#include "support/pathsearch.h"
#include "support/textfile.h"

namespace {

// A start-up file on its way into its section: for each of its lines,
// whether a choice runs it and the line of the section that stands for it
// (where a comment line after it goes), or null.
struct ImportedFile {
    const StartFile *file;
    FileType *section;
    bool *reached;
    Node **standing;
    bool *remarked;  // AUTOEXEC.BAT: the line's remark was printed
};

// Zero-filled room for count records in the space; null when memory runs
// out.
template <typename Record>
Record *Carve(int count) {
    return reinterpret_cast<Record *>(
        SpaceCarve(sizeof(Record) * static_cast<std::size_t>(count) + 1, alignof(Record)));
}

// Makes the file's section; reached is the reading's record of the lines
// that run, or null to make one. False after saying that memory ran out.
bool StartImport(ImportedFile *imported, const StartFile &file, bool *reached, const char *sectionName) {
    imported->file = &file;
    imported->section = AddSectionAtEnd(sectionName);
    imported->reached = reached != nullptr ? reached : Carve<bool>(file.count);
    imported->standing = Carve<Node *>(file.count);
    imported->remarked = Carve<bool>(file.count);
    bool made = imported->section != nullptr && imported->reached != nullptr && imported->standing != nullptr &&
                imported->remarked != nullptr;
    return made || ComplainOfMemory();
}

// Makes the lines (nodes named with their texts and line feeds, which the
// section takes) the configuration's lines of the section, shared as Enmix
// -S shares them, and notes the section's line that stands for each line
// of the file (numbers: their lines, from 1). False after saying why not.
bool ShareChoiceLines(ImportedFile *imported, List *lines, const int *numbers, char id) {
    int at = 0;
    for (const Node *line : ListRecords(lines)) {
        if (static_cast<int>(std::strlen(line->name)) - 1 > LongestStartLine) {
            Complain(LongStartLine, imported->file->name, numbers[at], LongestStartLine);
            return false;
        }
        ++at;
    }
    const char ids[] = {id, '\0'};
    ShareTarget target = {ids, id, nullptr};
    ShareCount count;
    Failure failure;
    // A new configuration takes part in no line yet, so none has to leave it.
    if (!ShareLines(imported->section, target, lines, &count, &failure)) return ComplainOfMemory();
    at = 0;
    for (const ConfigType *entry : ListRecords<ConfigType>(&imported->section->entries)) {
        if (entry->continued || !TakesPart(entry, ids, nullptr)) continue;
        Node *&standing = imported->standing[numbers[at++] - 1];
        if (standing == nullptr) standing = entry->line;
    }
    return true;
}

// The choice's CONFIG.SYS lines, shared into the section.
bool ShareConfigLines(ImportedFile *imported, const StartChoice *choice, char id) {
    List *lines = ListCreate(nullptr);
    int *numbers = Carve<int>(ListCount(&choice->lines));
    if (lines == nullptr || numbers == nullptr) return ComplainOfMemory();
    int at = 0;
    for (const StartLine *line : ListRecords<StartLine>(&choice->lines)) {
        Node *node = NodeCreate(sizeof(Node), nullptr);
        if (node == nullptr || !NodeJoinName(node, "", line->name, "\n")) return ComplainOfMemory();
        ListAddTail(lines, node);
        numbers[at++] = line->number;
    }
    return ShareChoiceLines(imported, lines, numbers, id);
}

// Prints a remark of the batch reading, once for each line.
void PrintRemark(void *context, const BatchRemark &remark) {
    auto *imported = static_cast<ImportedFile *>(context);
    bool &remarked = imported->remarked[remark.line - 1];
    if (remarked) return;
    remarked = true;
    const char *name = imported->file->name;
    if (remark.kind == ComparesInCase)
        Complain(ComparesInCaseLine, name, remark.line, static_cast<int>(remark.compared.size()),
                 remark.compared.data(), static_cast<int>(remark.config.size()), remark.config.data());
    else
        Complain(UsesConfigLine, name, remark.line);
}

// The choice's AUTOEXEC.BAT lines as the shell runs them with its value of
// CONFIG, shared into the section.
bool ShareBatchLines(ImportedFile *imported, StartDialect dialect, const StartChoice *choice, char id) {
    const StartFile &file = *imported->file;
    List *kept = ListCreate(nullptr);
    int *numbers = Carve<int>(file.count);
    if (kept == nullptr || numbers == nullptr) return ComplainOfMemory();
    BatchReport report = {PrintRemark, imported};
    Failure failure;
    if (!ChoiceBatchLines(file.lines, file.count, dialect == Msdos6 ? CommandCom : FreeCom, choice->value, kept,
                          imported->reached, &report, &failure))
        return ComplainOfMemory();
    int at = 0;
    for (const BatchLine *line : ListRecords<BatchLine>(kept)) numbers[at++] = line->line;
    return ShareChoiceLines(imported, kept, numbers, id);
}

// Whether two lists of lines of a file (StartLine or BatchLine records)
// hold the same lines: the same numbers, the same texts, in order.
template <typename Line>
bool SameLines(const List *one, const List *other, int Line::*number) {
    const Node *a = one->head, *b = other->head;
    for (; a->succ != nullptr && b->succ != nullptr; a = a->succ, b = b->succ)
        if (static_cast<const Line *>(a)->*number != static_cast<const Line *>(b)->*number ||
            std::strcmp(a->name, b->name) != 0)
            return false;
    return a->succ == nullptr && b->succ == nullptr;
}

// The AUTOEXEC.BAT lines of the choice in kept, reporting nothing and
// marking no line as reached. False when memory runs out.
bool BatchLinesOf(const StartFile &file, const StartChoice *choice, List *kept) {
    bool *reached = Carve<bool>(file.count);
    Failure failure;
    return reached != nullptr &&
           ChoiceBatchLines(file.lines, file.count, FreeCom, choice->value, kept, reached, nullptr, &failure);
}

// The choice that the export boots with 0 after -D as ReportDefault
// gives it: the menu's default, else the first choice after 0; null when
// that is 0 itself.
const StartChoice *ZeroTarget(const StartMenu &menu) {
    const Node *zero = menu.choices->head, *first = zero->succ;
    if (menu.defaultChoice == nullptr) return static_cast<const StartChoice *>(first);
    for (const Node *node = first; node->succ != nullptr; node = node->succ) {
        const auto *choice = static_cast<const StartChoice *>(node);
        if (std::strcmp(choice->block, menu.defaultChoice) == 0) return choice;
    }
    return nullptr;
}

// Leaves out the FreeDOS choice 0 when no MENU line names it and it boots
// exactly as the choice that the export boots with 0: then that
// configuration serves both. False after saying that memory ran out.
bool LeaveZeroToTarget(StartMenu *menu, StartDialect dialect, const StartFile *autoexec) {
    if (dialect != Freedos || ListCount(menu->choices) < 2) return true;
    auto *zero = static_cast<StartChoice *>(static_cast<Node *>(menu->choices->head));
    const StartChoice *target = ZeroTarget(*menu);
    if (std::strcmp(zero->block, "0") != 0 || zero->named || target == nullptr ||
        !SameLines(&zero->lines, &target->lines, &StartLine::number))
        return true;
    if (autoexec != nullptr) {
        List *zeroLines = ListCreate(nullptr), *targetLines = ListCreate(nullptr);
        if (zeroLines == nullptr || targetLines == nullptr || !BatchLinesOf(*autoexec, zero, zeroLines) ||
            !BatchLinesOf(*autoexec, target, targetLines))
            return ComplainOfMemory();
        if (!SameLines(zeroLines, targetLines, &BatchLine::line)) return true;
    }
    ListRemove(zero);
    return true;
}

// Keeps every line that no choice runs as a comment line of the section,
// right after the section's line for the nearest line before it that has
// one, else at the section's start, and reports each range of them.
// False after saying that memory ran out.
bool KeepUnreached(ImportedFile *imported) {
    const StartFile &file = *imported->file;
    Node *after = imported->section->headerLine;
    int first = 0, last = 0;  // the range of lines to report, from 1
    for (int i = 0; i <= file.count; ++i) {
        if (i < file.count && IsBlankText(file.lines[i])) continue;
        if (i == file.count || imported->reached[i]) {
            if (first == last && first != 0) Complain(RunByNoItem, file.name, first);
            if (first != last) Complain(RunByNoItems, file.name, first, last);
            first = last = 0;
            if (i < file.count && imported->standing[i] != nullptr) after = imported->standing[i];
            continue;
        }
        Node *comment = NodeCreate(sizeof(Node), nullptr);
        if (comment == nullptr || !NodeJoinName(comment, ";", file.lines[i], "\n")) return ComplainOfMemory();
        after = LineEnd(after);
        if (after == nullptr) return ComplainOfMemory();
        ListInsertAfter(after, comment);
        after = comment;
        if (first == 0) first = i + 1;
        last = i + 1;
    }
    return true;
}

// The choice's name, with " (block)" after it while another configuration
// has it, in the room of name. False after saying that it is too long.
bool UniqueName(const StartChoice *choice, const char *fileName, char (&name)[LineBufferSize]) {
    std::snprintf(name, sizeof name, "%s", choice->name.get());
    while (ListFindName(ListHeadNode(Document.MenuList), name, 1) != nullptr) {
        std::size_t length = std::strlen(name);
        if (length + std::strlen(choice->block) + 3 > LongestConfigName) {
            Complain(LongChoiceName, fileName, choice->line, LongestConfigName);
            return false;
        }
        std::snprintf(name + length, sizeof name - length, " (%s)", choice->block);
    }
    return true;
}

// Says which configuration the menu's default gives, as the export's -D.
void ReportDefault(const StartMenu &menu) {
    if (menu.defaultChoice == nullptr) return;
    // The configurations are the choices, in the same order.
    const Node *record = Document.MenuList->head;
    for (const StartChoice *choice : ListRecords<StartChoice>(menu.choices)) {
        if (stricmp(choice->block, menu.defaultChoice) == 0) {
            const char *id = static_cast<const ConfigType *>(record)->token;
            if (menu.countdown >= 0)
                Complain(MenuDefault, id, menu.countdown, id, menu.countdown);
            else
                Complain(MenuDefaultWaits, id, id);
            return;
        }
        record = record->succ;
    }
}

// The path of the start-up file of the name in the directory, in the room
// of path: the name as it stands, else the entry that equals it ignoring
// case, as DOS finds it. False when there is none.
bool FindStartFile(const char *directory, const char *name, char (&path)[PATH_MAX]) {
    if (std::snprintf(path, sizeof path, "%s/%s", directory, name) >= static_cast<int>(sizeof path)) return false;
    struct stat status;
    return lstat(path, &status) == 0 || TakeCaseVariant(path);
}

// Reads the file at the path as DOS text into the record, under the name
// for messages. False after saying why it cannot be used.
bool LoadStartFile(const char *path, const char *name, StartFile *file) {
    TextReader reader;
    Failure failure;
    if (!TextOpen(&reader, path, &failure)) {
        Complain(CantOpenFile, path, std::strerror(failure.error));
        return false;
    }
    if (!TextLoad(&reader, &failure)) {
        if (failure.what == Failed::Memory) return ComplainOfMemory();
        Complain(CantReadFile, path, std::strerror(failure.error));
        return false;
    }
    List *lines = ListCreate(nullptr);
    if (lines == nullptr) return ComplainOfMemory();
    file->name = name;
    file->count = 0;
    TextPiece piece;
    while (TextTakeLine(&reader, static_cast<std::size_t>(-1), &piece)) {
        ++file->count;
        if (piece.nul) {
            Complain(NulCharacterAt, name, file->count);
            return false;
        }
        std::size_t length = piece.length - (piece.text[piece.length - 1] == '\n' ? 1 : 0);
        if (length > static_cast<std::size_t>(LongestStartLine)) {
            Complain(LongStartLine, name, file->count, LongestStartLine);
            return false;
        }
        Node *line = NodeCreate(sizeof(Node), nullptr);
        if (line == nullptr || (line->name = SpaceText(piece.text, length)) == nullptr) return ComplainOfMemory();
        ListAddTail(lines, line);
    }
    auto **texts = Carve<const char *>(file->count);
    if (texts == nullptr) return ComplainOfMemory();
    int at = 0;
    for (const Node *line : ListRecords(lines)) texts[at++] = line->name;
    file->lines = texts;
    return true;
}

// Loads the dialect's start-up files from the directory; *autoexec is left
// null when there is no AUTOEXEC.BAT. False after saying why not.
bool LoadStartFiles(StartDialect dialect, const char *directory, StartFile *config, StartFile **autoexec) {
    char path[PATH_MAX];
    const char *name = dialect == Freedos && FindStartFile(directory, "FDCONFIG.SYS", path) ? "FDCONFIG.SYS"
                       : FindStartFile(directory, "CONFIG.SYS", path)                       ? "CONFIG.SYS"
                                                                                            : nullptr;
    if (name == nullptr) {
        Complain(NoStartFile, dialect == Freedos ? "FDCONFIG.SYS or CONFIG.SYS" : "CONFIG.SYS", directory);
        return false;
    }
    if (!LoadStartFile(path, name, config)) return false;
    if (!FindStartFile(directory, "AUTOEXEC.BAT", path)) return true;
    *autoexec = SpaceRecord<StartFile>();
    return *autoexec != nullptr ? LoadStartFile(path, "AUTOEXEC.BAT", *autoexec) : ComplainOfMemory();
}

// Saves the new file at the path as the tools save theirs, where nothing
// has the name. False after saying why not.
bool SaveNewFile(const char *path) {
    HeldFile held;
    Failure failure;
    if (!OpenHeldFile(path, &held, &failure)) {
        if (failure.what == Failed::ForeignLink)
            Complain(ForeignLinkFile, path);
        else
            Complain(CantWriteFile, path, std::strerror(failure.error));
        return false;
    }
    if (!HeldFileIsMissing(&held) || (WriteConfigFile(&held, &failure) != 0 && failure.what == Failed::Replaced)) {
        Complain(AlreadyExists, path);
        return false;
    }
    if (failure.what == Failed::Nothing) return true;
    Complain(failure.what == Failed::SyncDirectory ? CantSyncDirectory : CantWriteFile, path,
             std::strerror(failure.error));
    return false;
}

}  // namespace

bool ImportStartFiles(StartDialect dialect, const StartFile &config, const StartFile *autoexec) {
    StartMenu menu;
    if (!ReadStartMenu(dialect, config, &menu) || !LeaveZeroToTarget(&menu, dialect, autoexec)) return false;
    if (ListIsEmpty(menu.choices)) {
        Complain(NoChoice, config.name, menu.menuLine);
        return false;
    }
    ImportedFile configFile, autoexecFile;
    if (!StartImport(&configFile, config, menu.reached, "CONFIG.SYS") ||
        (autoexec != nullptr && !StartImport(&autoexecFile, *autoexec, nullptr, "AUTOEXEC.BAT")))
        return false;
    for (const StartChoice *choice : ListRecords<StartChoice>(menu.choices)) {
        char name[LineBufferSize];
        if (!UniqueName(choice, config.name, name)) return false;
        char id = ChooseId(name);
        if (id == 0) {
            Complain(MoreChoicesThanIds, config.name, choice->line);
            return false;
        }
        if (!AddMenuEntry(name, id)) return ComplainOfMemory();
        if (!ShareConfigLines(&configFile, choice, id)) return false;
        if (autoexec != nullptr && !ShareBatchLines(&autoexecFile, dialect, choice, id)) return false;
    }
    if (!KeepUnreached(&configFile) || (autoexec != nullptr && !KeepUnreached(&autoexecFile))) return false;
    ReportDefault(menu);
    return true;
}

int ImportConfigurations(const BootmixRequest *request) {
    StartDialect dialect = std::strcmp(request->operands[0], "msdos6") == 0 ? Msdos6 : Freedos;
    const char *path = request->configFile != nullptr ? request->configFile : DefaultConfigFile;
    struct stat status;
    if (lstat(path, &status) == 0) {
        Complain(AlreadyExists, path);
        return ExitFailure;
    }
    Failure failure;
    if (!NewDocument(&failure)) {
        Complain(NoMemory);
        return ExitFailure;
    }
    StartFile config, *autoexec = nullptr;
    if (!LoadStartFiles(dialect, request->operands[1], &config, &autoexec) ||
        !ImportStartFiles(dialect, config, autoexec) || !SaveNewFile(path))
        return ExitFailure;
    if (request->verbose) PrintConfigurations();
    return ExitSuccess;
}
