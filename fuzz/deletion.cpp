// Fuzz target: whole deletions, two in one run as Unmix may make them. The
// first two bytes of the input choose the menu records, the rest is the
// configuration file. After each DeleteConfiguration every line whose
// expression holds none of the IDs that only that record has stays as it
// was; every other line, and the record's own menu line, keeps its length,
// its leading white space and everything after its first word, or is
// dropped whole, with every piece of its physical line as read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/document.h"
#include "delete-tool/removal.h"
#include "fuzz/support.h"
#include "support/dosstr.h"

namespace {

// A line of the LineList before a deletion.
struct LineBefore {
    std::string text;
    bool startsLine = false;  // the first piece of a physical line, as read
    bool mayChange = false;
};

using Lines = std::map<const Node *, LineBefore>;

Lines LinesAsRead() {
    Lines lines;
    bool startsLine = true;
    for (Node *line : ListRecords(Document.LineList)) {
        lines[line].startsLine = startsLine;
        startsLine = std::strchr(line->name, '\n') != nullptr;
    }
    return lines;
}

// The record at the chosen place of a MenuList that is not empty.
ConfigType *ChooseRecord(std::uint8_t choice) {
    std::vector<ConfigType *> records;
    for (ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) records.push_back(record);
    return records[choice % records.size()];
}

bool HeldByAnother(const ConfigType *record, char id) {
    for (ConfigType *other : ListRecords<ConfigType>(Document.MenuList))
        if (other != record && std::strchr(other->token, id) != nullptr) return true;
    return false;
}

// The letters and digits of the record's token that no other menu record
// holds.
std::string OwnIds(const ConfigType *record) {
    std::string ids;
    for (const char *c = record->token; *c != '\0'; ++c)
        if (IsLetterOrDigit(static_cast<unsigned char>(*c)) && !HeldByAnother(record, *c)) ids += *c;
    return ids;
}

// Lets the line and the later pieces of its physical line change.
void MarkPhysicalLine(const Node *line, Lines &lines) {
    lines[line].mayChange = true;
    for (const Node *piece = line->succ; piece->succ != nullptr && !lines[piece].startsLine; piece = piece->succ)
        lines[piece].mayChange = true;
}

// Takes the texts before deleting the record and marks the lines that may
// change.
void TakeLinesBefore(const ConfigType *record, Lines &lines) {
    for (Node *line : ListRecords(Document.LineList)) {
        lines[line].text = line->name;
        lines[line].mayChange = false;
    }
    MarkPhysicalLine(record->line, lines);
    std::string ids = OwnIds(record);
    for (FileType *section : ListRecords<FileType>(Document.SectionList))
        for (ConfigType *entry : ListRecords<ConfigType>(&section->entries))
            if (std::strpbrk(entry->token, ids.c_str()) != nullptr) MarkPhysicalLine(entry->line, lines);
}

// The length of the leading white space.
std::size_t LeadLength(const std::string &text) {
    std::size_t at = 0;
    while (at < text.size() && IsWhiteSpace(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

// The offset of what follows the first word.
std::size_t WordEnd(const std::string &text) {
    std::size_t at = LeadLength(text);
    while (at < text.size() && !IsWhiteSpace(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

void RequireLine(const LineBefore &before, const char *after) {
    if (!before.mayChange) {
        Require(before.text == after, "a line without the record's IDs stays as it was");
        return;
    }
    if (after[0] == '\0') return;
    std::string now = after;
    std::size_t lead = LeadLength(before.text);
    std::size_t end = WordEnd(before.text);
    Require(now.size() == before.text.size(), "a changed line keeps its length");
    Require(now.compare(0, lead, before.text, 0, lead) == 0, "a changed line keeps its leading white space");
    Require(now.compare(end, std::string::npos, before.text, end) == 0,
            "a changed line keeps what follows its expression");
}

// Every line is as it may be, and every piece of a physical line is
// dropped, or none.
void RequireLines(const Lines &lines) {
    bool lineDropped = false;
    std::size_t count = 0;
    for (Node *piece : ListRecords(Document.LineList)) {
        ++count;
        const LineBefore &before = lines.at(piece);
        RequireLine(before, piece->name);
        bool dropped = piece->name[0] == '\0';
        if (before.startsLine) lineDropped = dropped;
        Require(dropped == lineDropped, "a line is dropped with all of its pieces");
    }
    Require(count == lines.size(), "no line is added or taken away");
}

void Delete(ConfigType *record, Lines &lines) {
    TakeLinesBefore(record, lines);
    DeleteConfiguration(record);
    RequireWholeDocument();
    RequireLines(lines);
    Require(record->token[0] == '\0' && record->name[0] == '\0', "the record is left with no IDs and no name");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SilenceOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    if (ReadInput(data + 2, size - 2) && !ListIsEmpty(Document.MenuList)) {
        Lines lines = LinesAsRead();
        Delete(ChooseRecord(data[0]), lines);
        Delete(ChooseRecord(data[1]), lines);
    }
    ReleaseDocument();
    return 0;
}
