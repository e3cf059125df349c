#include "add-tool/merge.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "add-tool/enmix.h"
#include "cmdline/toolvoice.h"
#include "config/additions.h"
#include "config/sharing.h"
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

// Makes a section at the end of the file, its header the last line.
FileType *MakeFileSection(const char *name, const char *path) {
    if (Verbose) std::printf(NewSectionLine, name);
    FileType *section = AddSectionAtEnd(name);
    if (section == nullptr) OutOfMemory(path);
    return section;
}

// 1 when every character is white space (also for an empty text).
int IsBlankLine(const char *text) {
    for (; *text != '\0'; ++text)
        if (!IsWhiteSpace(static_cast<unsigned char>(*text))) return 0;
    return 1;
}

// Drops the UTF-8 byte-order mark that an editor may have put before the
// file's first line, saying so: DOS would read it as part of that line.
void DropByteOrderMark(TextPiece *piece, const char *path) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (!std::string_view(piece->text, piece->length).starts_with(mark)) return;
    piece->text += mark.size();
    piece->length -= mark.size();
    if (Verbose) std::printf(DroppedMarkLine, path);
}

// The kept lines of a line file as a new list, or null with ErrorText and
// ErrorCode set.
List *LoadLineFile(const char *path) {
    TextReader file;
    Failure failure;
    if (!TextOpen(&file, path, &failure)) return LineFileFailure(CantOpenLineFileText, path);
    List *lines = ListCreate(nullptr);
    if (lines == nullptr) OutOfMemory(path);
    if (!TextLoad(&file, &failure)) {
        if (failure.what == Failed::Memory) OutOfMemory(path);
        return LineFileFailure(CantReadLineFileText, path);
    }
    int lineNumber = 0;
    TextPiece piece;
    while (TextTakeLine(&file, LineBufferSize, &piece)) {
        ++lineNumber;
        if (piece.nul) return LineFileFailure(NulInLineFileText, path);
        if (lineNumber == 1) DropByteOrderMark(&piece, path);
        if (piece.length == 0) continue;  // the mark was all of the file
        // A last line without a line feed gets one when it is tagged.
        std::size_t length = piece.length + (piece.text[piece.length - 1] == '\n' ? 0 : 1);
        if (length > LongestLineFileLine) return LineFileFailure(LongLineText, path, lineNumber);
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

// The section to merge into: one whose name is the given name, case
// ignored; else one whose base name is the given name's and that the user
// accepts; else null, for a new section.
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

// Gives the node its tagged text. 1, or 0 when memory runs out.
int TagLine(Node *line, char id) {
    const char tag[] = {'\t', id, '\t', '\0'};
    return NodeJoinName(line, tag, line->name, EndsLine(line->name) ? "" : "\n") ? 1 : 0;
}

// Moves every node of lines into the LineList after the section's last line.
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

// The section named, made at the end of the file when there is none; null
// with ErrorText and ErrorCode set when its name cannot be written.
FileType *SectionToMergeInto(const char *sectionName, const char *path) {
    FileType *section = FindFileSection(Document.SectionList, sectionName);
    if (section != nullptr) return section;
    if (!FitsNewSection(sectionName)) {
        LineFileFailure(BadSectionNameText, sectionName);
        return nullptr;
    }
    return MakeFileSection(sectionName, path);
}

}  // namespace

bool FitsNewSection(const char *name) {
    return std::strlen(name) <= LongestNewSectionName && std::strpbrk(name, "\r\n") == nullptr;
}

int AddFileSection(const char *sectionName, const char *path, char id) {
    List *lines = LoadLineFile(path);
    FileType *section = lines != nullptr ? SectionToMergeInto(sectionName, path) : nullptr;
    if (section == nullptr) return 0;
    MergeLines(section, lines, id);
    return 1;
}

int ShareFileSection(const char *sectionName, const char *path, const ShareTarget &target, std::int32_t *refusedLine) {
    List *lines = LoadLineFile(path);
    FileType *section = lines != nullptr ? SectionToMergeInto(sectionName, path) : nullptr;
    if (section == nullptr) return 0;
    if (Verbose) std::printf(MergingLine, CurrentLineFile, section->name.get());
    ShareCount count;
    Failure failure;
    if (!ShareLines(section, target, lines, &count, &failure)) {
        if (failure.what != Failed::CannotLeave) OutOfMemory("merging");
        *refusedLine = failure.line;
        return 0;
    }
    if (Verbose) std::printf(SharedCountLine, count.shared, count.added, count.takenOut);
    return 1;
}
