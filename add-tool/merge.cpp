#include "add-tool/merge.h"

#include <cstdio>
#include <cstring>

#include "add-tool/enmix.h"
#include "cmdline/toolvoice.h"
#include "support/console.h"
#include "support/dosstr.h"
#include "support/errortext.h"
#include "support/textfile.h"

namespace {

// Reports a line file that cannot be used; null for the caller to return.
// The lines read so far stay in the space, unlinked.
List *LineFileFailure(const char *format, const char *path, int lineNumber = 0) {
    ErrorCode = ErrorFailed;
    if (lineNumber != 0)
        SetErrorText(0, format, lineNumber, path);
    else
        SetErrorText(0, format, path);
    return nullptr;
}


bool FitsNewSection(const char *name) {
    return std::strlen(name) <= LongestNewSectionName && std::strpbrk(name, "\r\n") == nullptr;
}

// Makes a section at the end of the file, its header the last line.
FileType *MakeFileSection(const char *name, const char *path) {
    if (Verbose) std::printf(NewSectionLine, name);
    FileType *section = NewSection(name);
    if (section == nullptr) OutOfMemory(path);
    ListAddTail(Document.SectionList, section);
    Node *header = NodeCreate(sizeof(Node), nullptr);
    if (header == nullptr || !NodeJoinName(header, "[file=", name, "]\n")) OutOfMemory(path);
    if (!ListIsEmpty(Document.LineList) && LineEnd(Document.LineList->tailPred) == nullptr) OutOfMemory(path);
    ListAddTail(Document.LineList, header);
    section->headerLine = header;
    return section;
}

}  // namespace

int AddFileSection(const char *sectionName, const char *path, char id) {
    List *lines = LoadLineFile(path);
    if (lines == nullptr) return 0;
    FileType *section = FindFileSection(Document.SectionList, sectionName);
    if (section == nullptr) {
        if (!FitsNewSection(sectionName)) {
            LineFileFailure(BadSectionNameText, sectionName);
            return 0;
        }
        section = MakeFileSection(sectionName, path);
    }
    MergeLines(section, lines, id);
    return 1;
}

List *LoadLineFile(const char *path) {
    TextReader file;
    Failure failure;
    if (!TextOpen(&file, path, &failure)) return LineFileFailure("Can't open file '%s'.\n", path);
    List *lines = ListCreate(nullptr);
    if (lines == nullptr) OutOfMemory(path);
    if (!TextLoad(&file, &failure)) {
        if (failure.what == Failed::Memory) OutOfMemory(path);
        return LineFileFailure("Can't read file '%s'.\n", path);
    }
    int lineNumber = 0;
    TextPiece piece;
    while (TextTakeLine(&file, LineBufferSize, &piece)) {
        ++lineNumber;
        if (piece.nul) return LineFileFailure("NUL character in file '%s'.\n", path);
        // A last line without a line feed gets one when it is tagged.
        std::size_t length = piece.length + (piece.text[piece.length - 1] == '\n' ? 0 : 1);
        if (length > LongestLineFileLine) return LineFileFailure("Line %d of file '%s' is too long.\n", path, lineNumber);
        char *text = piece.terminated ? piece.text : SpaceText(piece.text, piece.length);
        if (text == nullptr) OutOfMemory(path);
        if (IsBlankLine(text)) continue;
        Node *line = NodeCreate(sizeof(Node), nullptr);
        if (line == nullptr) OutOfMemory(path);
        line->name = text;
        ListAddTail(lines, line);
    }
    return lines;
}

int IsBlankLine(const char *text) {
    for (; *text != '\0'; ++text)
        if (!IsWhiteSpace(static_cast<unsigned char>(*text))) return 0;
    return 1;
}

FileType *FindFileSection(List *sections, const char *name) {
    for (FileType *section : ListRecords<FileType>(sections))
        if (stricmp(section->name, name) == 0) return section;
    for (FileType *section : ListRecords<FileType>(sections)) {
        if (!SameBaseName(section->name, name)) continue;

        std::printf(DidYouMeanLine, name, section->name.get());
        if (AnswerIsYes()) return section;
    }
    return nullptr;
}

int TagLine(Node *line, char id) {
    const char tag[] = {'\t', id, '\t', '\0'};
    return NodeJoinName(line, tag, line->name, EndsLine(line->name) ? "" : "\n") ? 1 : 0;

}

void MergeLines(FileType *section, List *lines, char id) {
    if (Verbose) std::printf(MergingLine, CurrentLineFile, section->name.get());
    // A last line keeps its missing line end unless a line comes after it.
    if (ListIsEmpty(lines)) return;
    Node *anchor = ListIsEmpty(&section->entries) ? section->headerLine : ListLast<ConfigType>(&section->entries)->line;
    anchor = LineEnd(anchor);
    if (anchor == nullptr) OutOfMemory("merging");
    while (!ListIsEmpty(lines)) {
        Node *line = lines->head;
        ListRemove(line);
        if (TagLine(line, id) == 0) OutOfMemory("merging");
        ListInsertAfter(anchor, line);
        anchor = line;
    }
}
