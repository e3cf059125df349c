#include <cerrno>
#include <cstdarg>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/document.h"
#include "config/flagexpr.h"
#include "support/dosstr.h"

namespace {

// Whether the piece read last ended its physical line, and whether the
// line read last is a later piece of a longer physical line.
bool PieceEnded = true;
bool LineContinues = false;

void PrintWarning(const char *path, std::int32_t line, const char *text) {
    std::printf("Warning: line %d, file %s: %s", line, path, text);
}

void PrintFailure(ReadFailure failure, const char *path, std::int32_t line, int, const char *what) {
    switch (failure) {
    case ReadCantOpen: std::printf("Couldn't open configuration file '%s'\n", path); break;
    case ReadNulCharacter: std::printf("Error: NUL character at line %d, file %s\n", line, path); break;
    case ReadFailed: std::printf("Error: Couldn't read configuration file '%s'\n", path); break;
    case ReadNoMemory:
        if (what == nullptr)
            std::printf("Error, insufficent memory.\n");
        else
            std::printf("Error: Out of memory at line %5d: %s\n", line, what);
        break;
    }
}

// Room for the text of a warning, or for the record named when memory ran
// out: a line's text and a few words.
constexpr int MessageSize = LineBufferSize + 128;

// Reports a warning about the line being read and counts it.
[[gnu::format(printf, 2, 3)]] void Warn(const char *path, const char *format, ...) {
    char text[MessageSize];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ReaderReport.warning(path, Document.lineNumber, text);
    ++Document.warningCount;
}

// Reports that memory ran out while the record of the line being read,
// described by the format, was made.
[[gnu::format(printf, 2, 3)]] void OutOfMemory(const char *path, const char *format, ...) {
    char what[MessageSize];
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(what, sizeof what, format, arguments);
    va_end(arguments);
    ReaderReport.failure(ReadNoMemory, path, Document.lineNumber, ENOMEM, what);
}

// Whether the significant text begins with the prefix, case ignored.
bool BeginsWith(std::string_view text, const char *prefix) {
    std::size_t length = std::strlen(prefix);
    return text.size() >= length && strnicmp(text.data(), prefix, length) == 0;
}

// Opens a file section for a "[file=" header; its entries become the
// current section. Null when memory runs out.
List *OpenFileSection(const char *path, std::string_view header) {
    // The name ends before the last character, the closing ']'.
    std::string_view name = header.substr(6, header.size() > 6 ? header.size() - 7 : 0);
    FileType *section = NewSection(name);
    if (section == nullptr) {
        OutOfMemory(path, "FileType '%.*s'", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    ListAddTail(Document.SectionList, section);
    section->headerLine = Document.currentLine;
    section->lineNumber = Document.lineNumber;
    return &section->entries;
}

// Warns about a menu token with a character that is neither letter nor digit.
void CheckMenuToken(const char *path, const char *token) {
    for (const char *c = token; *c != '\0'; ++c) {
        auto code = static_cast<unsigned char>(*c);
        if (IsLetterOrDigit(code)) continue;
        char shown[2] = {code >= 32 && code <= 126 ? *c : ' ', '\0'};
        Warn(path, "Illegal flag character: '%s'\n", shown);
        return;
    }
}

void CheckSectionToken(const char *path, const char *token) {
    std::int16_t status = FlagExpressionStatus(token);
    if (status == FlagExpressionBad) Warn(path, "Bad expression: %s\n", token);
    if (status == FlagExpressionTooLarge) Warn(path, "Expression too large: %s\n", token);
}

// The token copy of an entry line: its first word, upper-cased as it is
// copied. Null when memory runs out.
char *TokenCopy(std::string_view word) {
    char *token = SpaceCarve(word.size() + 1, 1);  // zero-filled, so NUL-terminated
    if (token != nullptr)
        for (std::size_t i = 0; i < word.size(); ++i) token[i] = ToUpperAscii(word[i]);
    return token;
}

// Adds an entry line to the current section; 1 when memory runs out.
int AddEntry(const char *path, List *current, std::string_view text) {
    std::size_t blank = WordLength(text);
    if (blank == text.size()) {
        Warn(path, "Malformed Config Line\n");
        return 0;
    }
    auto *entry = SpaceRecord<ConfigType>();
    if (entry != nullptr && current == Document.MenuList) {
        std::string_view name = SignificantText(text.substr(blank + 1));
        entry->name = SpaceText(name.data(), name.size());
        if (entry->name == nullptr) entry = nullptr;
    }
    if (entry != nullptr) entry->token = TokenCopy(text.substr(0, blank));
    if (entry == nullptr || entry->token == nullptr) {
        OutOfMemory(path, "ConfigType");
        return 1;
    }
    ListAddTail(current, entry);
    entry->line = Document.currentLine;
    entry->lineNumber = Document.lineNumber;
    entry->continued = LineContinues;
    if (current == Document.MenuList)
        CheckMenuToken(path, entry->token);
    else
        CheckSectionToken(path, entry->token);
    return 0;
}

}  // namespace

ReaderReports ReaderReport = {PrintWarning, PrintFailure};

std::string_view ReadConfigLine(TextReader *file, bool *failed) {
    TextPiece piece;
    while (TextTakeLine(file, LineBufferSize, &piece)) {
        ++Document.lineNumber;
        // A NUL would cut the line short on its way through the texts.
        if (piece.nul) {
            ReaderReport.failure(ReadNulCharacter, file->path, Document.lineNumber, 0, nullptr);
            *failed = true;
            return {};
        }
        auto *line = SpaceRecord<Node>();
        if (line != nullptr) line->name = piece.terminated ? piece.text : SpaceText(piece.text, piece.length);
        if (line == nullptr || line->name == nullptr) {
            OutOfMemory(file->path, "FileType '%.*s'", static_cast<int>(piece.length), piece.text);
            *failed = true;
            return {};
        }
        LineContinues = !PieceEnded;
        PieceEnded = piece.length > 0 && line->name[piece.length - 1] == '\n';
        Document.currentLine = line;
        ListAddTail(Document.LineList, line);
        std::string_view text = SignificantText({line->name, piece.length});
        if (!text.empty() && text.front() != ';') return text;
    }
    return {};
}

int ReadConfigFile(const char *path) {
    PieceEnded = true;
    TextReader file;
    Failure failure;
    if (!TextOpen(&file, path, &failure)) {
        ReaderReport.failure(ReadCantOpen, path, 0, failure.error, nullptr);

        return 1;
    }
    if (!NewDocument()) return 1;
    // A failed read, or no memory for the text, ends the reading before a
    // line is taken: what follows would be lost.
    if (!TextLoad(&file, &failure)) {
        ReaderReport.failure(ReadFailed, path, 0, failure.error, nullptr);
        return 1;
    }
    List *current = nullptr;  // no section before the first header
    bool failed = false;
    for (std::string_view text; (text = ReadConfigLine(&file, &failed)).data() != nullptr;) {
        bool header = text.front() == '[';  // the three header lines, at a glance
        if (header && BeginsWith(text, "[file=")) {
            current = OpenFileSection(path, text);
            if (current == nullptr) return 1;
        } else if (header && BeginsWith(text, "[MENU]")) {
            current = Document.MenuList;
        } else if (header && BeginsWith(text, "[SCROLL=")) {
            // the current section stays what it was
        } else if (current == nullptr) {
            Warn(path, "Unrecognized or out of context entry.\n");
        } else if (AddEntry(path, current, text) != 0) {
            return 1;
        }
    }
    if (failed) return 1;
    Document.endMark = file.endMark;
    return 0;
}
