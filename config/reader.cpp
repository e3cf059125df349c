#include <cerrno>
#include <cstring>

#include "config/document.h"
#include "config/flagexpr.h"
#include "support/dosstr.h"
#include "support/formatted.h"

namespace {

// One reading of a file: where its warnings and its failure go, and what
// it knows of the pieces taken so far.
struct Reading {
    const ReaderReport *report;
    Failure *failure;
    bool pieceEnded;     // the piece taken last ended its physical line
    bool lineContinues;  // the line taken last is a later piece of a longer physical line
};

// Reports a warning about the line being read and counts it.
void Warn(const Reading *reading, const FormattedText &warning) {
    reading->report->warning(reading->report->context, Document.lineNumber, warning.text);
    ++Document.warningCount;
}

// Fails the reading: memory ran out for the record of the line being read.
bool NoRecord(const Reading *reading, Failed what, std::string_view subject = {}) {
    return SetFailure(reading->failure, what, ENOMEM, Document.lineNumber, subject);
}

// Whether the significant text begins with the prefix, case ignored.
bool BeginsWith(std::string_view text, const char *prefix) {
    std::size_t length = std::strlen(prefix);
    return text.size() >= length && strnicmp(text.data(), prefix, length) == 0;
}

// Opens a file section for a "[file=" header; its entries become the
// current section. Null when memory runs out.
List *OpenFileSection(const Reading *reading, std::string_view header) {
    // The name ends before the last character, the closing ']'.
    std::string_view name = header.substr(6, header.size() > 6 ? header.size() - 7 : 0);
    FileType *section = NewSection(name);
    if (section == nullptr) {
        NoRecord(reading, Failed::SectionMemory, name);
        return nullptr;
    }
    ListAddTail(Document.SectionList, section);
    section->headerLine = Document.currentLine;
    section->lineNumber = Document.lineNumber;
    return &section->entries;
}

// Warns about a menu token with a character that is neither letter nor digit.
void CheckMenuToken(const Reading *reading, const char *token) {
    for (const char *c = token; *c != '\0'; ++c) {
        auto code = static_cast<unsigned char>(*c);
        if (IsLetterOrDigit(code)) continue;
        char shown[2] = {code >= 32 && code <= 126 ? *c : ' ', '\0'};
        Warn(reading, Formatted("Illegal flag character: '%s'\n", shown));
        return;
    }
}

void CheckSectionToken(const Reading *reading, const char *token) {
    FlagStatus status = FlagExpressionStatus(token);
    if (status == FlagExpressionBad) Warn(reading, Formatted("Bad expression: %s\n", token));
    if (status == FlagExpressionTooLarge) Warn(reading, Formatted("Expression too large: %s\n", token));
}

// The token copy of an entry line: its first word, upper-cased as it is
// copied. Null when memory runs out.
char *TokenCopy(std::string_view word) {
    char *token = SpaceCarve(word.size() + 1, 1);  // zero-filled, so NUL-terminated
    if (token != nullptr)
        for (std::size_t i = 0; i < word.size(); ++i) token[i] = ToUpperAscii(word[i]);
    return token;
}

// Adds an entry line to the current section; false when memory runs out.
bool AddEntry(const Reading *reading, List *current, std::string_view text) {
    std::size_t blank = WordLength(text);
    if (blank == text.size()) {
        Warn(reading, Formatted("Malformed Config Line\n"));
        return true;
    }
    auto *entry = SpaceRecord<ConfigType>();
    if (entry != nullptr && current == Document.MenuList) {
        std::string_view name = SignificantText(text.substr(blank + 1));
        entry->name = SpaceText(name.data(), name.size());
        if (entry->name == nullptr) entry = nullptr;
    }
    if (entry != nullptr) entry->token = TokenCopy(text.substr(0, blank));
    if (entry == nullptr || entry->token == nullptr) return NoRecord(reading, Failed::EntryMemory);
    ListAddTail(current, entry);
    entry->line = Document.currentLine;
    entry->lineNumber = Document.lineNumber;
    entry->continued = reading->lineContinues;
    if (current == Document.MenuList)
        CheckMenuToken(reading, entry->token);
    else
        CheckSectionToken(reading, entry->token);
    return true;
}

// Takes the lines of the text loaded from the file (TextLoad) one after
// another, appends each to the LineList, and returns the significant text
// (SignificantText of support/dosstr.h) of the next line that is neither
// blank nor a comment: a view into the line's text, which stays as read.
// An empty view without data at the end of the text, and when it failed
// (then *failed is set and the reading's failure says why).
std::string_view ReadConfigLine(Reading *reading, TextReader *file, bool *failed) {
    TextPiece piece;
    while (TextTakeLine(file, LineBufferSize, &piece)) {
        ++Document.lineNumber;
        // A NUL would cut the line short on its way through the texts.
        if (piece.nul) {
            *failed = true;
            SetFailure(reading->failure, Failed::NulCharacter, 0, Document.lineNumber);
            return {};
        }
        auto *line = SpaceRecord<Node>();
        if (line != nullptr) line->name = piece.terminated ? piece.text : SpaceText(piece.text, piece.length);
        if (line == nullptr || line->name == nullptr) {
            *failed = true;
            NoRecord(reading, Failed::LineMemory, {piece.text, piece.length});
            return {};
        }
        reading->lineContinues = !reading->pieceEnded;
        reading->pieceEnded = piece.length > 0 && line->name[piece.length - 1] == '\n';
        Document.currentLine = line;
        ListAddTail(Document.LineList, line);
        std::string_view text = SignificantText({line->name, piece.length});
        if (!text.empty() && text.front() != ';') return text;
    }
    return {};
}

}  // namespace

int ReadConfigFile(const HeldFile *held, const ReaderReport *report, Failure *failure) {
    TextReader file;
    if (!TextOpenHeld(&file, held, failure) || !NewDocument(failure)) return 1;
    // A failed read, or no memory for the text, ends the reading before a
    // line is taken: what follows would be lost.
    if (!TextLoad(&file, failure)) {
        SetFailure(failure, Failed::Read, failure->error);
        return 1;
    }
    Reading reading = {report, failure, true, false};
    List *current = nullptr;  // no section before the first header
    bool failed = false;
    for (std::string_view text; (text = ReadConfigLine(&reading, &file, &failed)).data() != nullptr;) {
        bool header = text.front() == '[';  // the three header lines, at a glance
        if (header && BeginsWith(text, "[file=")) {
            current = OpenFileSection(&reading, text);
            if (current == nullptr) return 1;
        } else if (header && BeginsWith(text, "[MENU]")) {
            current = Document.MenuList;
        } else if (header && BeginsWith(text, "[SCROLL=")) {
            // the current section stays what it was
        } else if (current == nullptr) {
            Warn(&reading, Formatted("Unrecognized or out of context entry.\n"));
        } else if (!AddEntry(&reading, current, text)) {
            return 1;
        }
    }
    if (failed) return 1;
    Document.endMark = file.endMark;
    return 0;
}
