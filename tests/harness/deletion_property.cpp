/*
 * Makes random configuration files and checks that deleting a configuration leaves the lines
 * selected for the others as they were, and that one added afterwards gets the lines it should.
 * RandomConfigFile draws the bytes; CheckDeletions loads them afresh for each menu line and lets
 * CheckDeletion delete that one, save, read back and compare, which ends in CheckAddition. The
 * checks work on the one global Document, which Load replaces. An empty string from a check means
 * that nothing broke; other text says what did.
 */
#include "harness/deletion_property.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "add-tool/menu.h"
#include "add-tool/merge.h"
#include "config/document.h"
#include "config/selection.h"
#include "delete-tool/removal.h"
#include "harness/text.h"

namespace property {

// The chooser has to return a number below its argument, so the options must not be empty. An
// option listed twice comes up twice as often.
std::string Pick(const Chooser &choose, const std::vector<std::string> &options) {
    return options[choose(static_cast<unsigned>(options.size()))];
}

namespace {

std::string Expression(const Chooser &choose, const std::string &ids, int depth) {
    // From depth 3 on the draw is 0 or 1, both a single operand, which ends the recursion.
    unsigned kind = choose(depth >= 3 ? 2 : 7);
    std::string operand(1, ids[choose(static_cast<unsigned>(ids.size()))]);
    switch (kind) {
    case 0:
    case 1: return operand;
    case 2: return "-" + Expression(choose, ids, depth + 1);
    case 3: return Expression(choose, ids, depth + 1) + "|" + Expression(choose, ids, depth + 1);
    case 4: return Expression(choose, ids, depth + 1) + "&" + Expression(choose, ids, depth + 1);
    case 5: return "(" + Expression(choose, ids, depth + 1) + ")";
    default: return Expression(choose, ids, depth + 1) + Expression(choose, ids, depth + 1);  // implicit OR
    }
}

// Now and then a malformed or too deeply nested expression, or one that
// fills the reader's stacks: nine parentheses around an operand, now and
// then ORed with the expression, so that one more would be too many.
std::string MaybeMalformed(const Chooser &choose, const std::string &ids, std::string expression) {
    switch (choose(12)) {
    case 0: return expression + "|";
    case 1: return expression + "+A";
    case 2: return "((((((((((" + expression + "))))))))))";
    case 3: {
        // Depth 3 gives a bare ID, so the nesting is exactly nine.
        std::string full = "(((((((((" + Expression(choose, ids, 3) + ")))))))))";
        return choose(2) == 0 ? full : full + expression;
    }
    default: return expression;
    }
}

std::string MenuToken(const Chooser &choose, const std::string &taken) {
    // W must stay out of these letters: RandomConfigFile names it in expressions as an ID that no
    // configuration has.
    static const std::string letters = "ABCDEFGHJKMNPQRSTUVXYZ";
    std::string token(1, letters[choose(static_cast<unsigned>(letters.size()))]);
    if (choose(6) == 0) token += letters[choose(static_cast<unsigned>(letters.size()))];
    // Replaces the whole token, even one of two letters, with one character of an earlier token,
    // so two configurations can have the same ID.
    if (choose(8) == 0 && !taken.empty()) token = taken[choose(static_cast<unsigned>(taken.size()))];  // shared
    if (choose(5) == 0) token[0] = static_cast<char>(token[0] - 'A' + 'a');
    return token;
}

// A file-section line of the text; a long one (one in about longOdds) is
// padded to one full piece and goes on in a later piece, which may read as
// an entry of its own, and half as many are padded to a piece or just short
// of one with their line feeds.
std::string SectionLine(const Chooser &choose, const std::string &ids, const std::string &text, unsigned longOdds) {
    std::string line = Pick(choose, {"", "", "\t", "  "}) + MaybeMalformed(choose, ids, Expression(choose, ids, 0)) +
                       Pick(choose, {" ", "\t", "  \t", "\t   ", "   "}) + text + Pick(choose, {"", "", "  ", "\t"});
    unsigned length = choose(2 * longOdds);
    if (length < 2 && line.size() < 200) {
        // The test for less than 200 keeps the subtraction from wrapping. A line of 40 characters
        // gets 215 x's, and what is added next begins a new piece.
        line.append(255 - line.size(), 'x');
        line += Pick(choose, {" " + Expression(choose, ids, 1) + " tail", "more", " ; tail"});
        if (choose(3) == 0) line += std::string(300, 'y');
    } else if (length == 2 && line.size() < 200) {
        // The line comes to 251 to 254 characters before its line end is added.
        line.append(254 - choose(4) - line.size(), 'z');
    }
    return line;
}

// Keeps the number of each line the reader warns about, when there is a
// list for them.
void KeepWarning(void *context, std::int32_t line, const char *) {
    if (context != nullptr) static_cast<std::vector<std::int32_t> *>(context)->push_back(line);
}

// The pointers belong to the document now loaded; get them again after a Load.
std::vector<ConfigType *> MenuRecords() {
    std::vector<ConfigType *> records;
    for (ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) records.push_back(record);
    return records;
}

std::vector<std::string> SectionNames() {
    std::vector<std::string> names;
    for (FileType *section : ListRecords<FileType>(Document.SectionList)) names.emplace_back(section->name);
    return names;
}

std::string Shown(const Lines &lines) {
    std::ostringstream out;
    for (std::size_t section = 0; section < lines.size(); ++section)
        for (const std::string &line : lines[section]) out << "  [" << section << "] " << line << "\n";
    return out.str();
}

// Adds a configuration as Enmix does, with one line of its own in every
// section, to the loaded document and checks what it takes part in.
std::string CheckAddition(const std::string &dir) {
    // The new configuration should still get the lines that hold with no ID set, such as those of
    // "-A", and its own line behind them in each section.
    Lines expected = LinesOf("");  // its ID is named by no line
    std::vector<std::string> sections = SectionNames();
    char id = ChooseId("New");
    // Without an ID to give there is nothing to check, which counts as passed.
    if (id == 0) return "";
    AddMenuLine(Document.MenuList, "New", id);
    for (std::size_t section = 0; section < sections.size(); ++section) {
        std::string own = "NEW " + std::to_string(section);
        std::string path = dir + "/new.txt";
        // The temporary stream is closed at the end of this statement, so the line is in the file
        // before AddFileSection is given its path.
        std::ofstream(path, std::ios::binary) << own << "\r\n";
        if (AddFileSection(sections[section].c_str(), path.c_str(), id) == 0) return "a line file cannot be merged";
        expected[section].push_back(own);
    }
    if (!Save(dir + "/added.cfg") || !Load(dir + "/added.cfg")) return "the file with the addition cannot be read";
    Lines found = LinesOf(std::string(1, id));
    return found == expected ? "" : Broken(std::string("the added configuration ") + id, expected, found);
}

}  // namespace

bool Load(const std::string &path, std::vector<std::int32_t> *warned) {
    // Goes first, so the old document is given up even when the new file cannot be opened.
    ReleaseDocument();
    // The list travels to KeepWarning as its context; when it is null, the numbers are dropped.
    ReaderReport report = {KeepWarning, warned};
    HeldFile held;
    Failure failure;
    return OpenHeldFile(path.c_str(), &held, &failure) && ReadConfigFile(&held, &report, &failure) == 0;
}

bool Save(const std::string &path) {
    HeldFile held;
    Failure failure;
    return OpenHeldFile(path.c_str(), &held, &failure) && WriteConfigFile(&held, &failure) == 0;
}

std::vector<std::string> Tokens() {
    std::vector<std::string> tokens;
    for (ConfigType *record : MenuRecords()) tokens.emplace_back(record->token);
    return tokens;
}

Lines LinesOf(const std::string &ids) {
    Lines lines;
    for (FileType *section : ListRecords<FileType>(Document.SectionList)) {
        List *list = SectionLines(section, ids.c_str(), nullptr);
        // Added even for a section without lines, so that index and section agree between two
        // results.
        lines.emplace_back();
        for (Node *line : ListRecords(list)) lines.back().emplace_back(line->name);
        // The names have been copied into strings by now, so the list can go.
        ListFree(list);
    }
    return lines;
}

std::string Broken(const std::string &what, const Lines &before, const Lines &after) {
    return what + "\nbefore:\n" + Shown(before) + "after:\n" + Shown(after);
}

std::string CheckDeletion(const std::string &dir, std::size_t k) {
    std::vector<std::string> tokens = Tokens();
    std::vector<Lines> before;
    // Taken before the deletion, and as strings, so that they outlast the Load below.
    for (const std::string &token : tokens) before.push_back(LinesOf(token));
    DeleteConfiguration(MenuRecords()[k]);
    if (!Save(dir + "/deleted.cfg") || !Load(dir + "/deleted.cfg")) return "the file after the deletion cannot be read";
    // With tokens A, B, C and k = 1, A and C must remain in this order; then before[0] and
    // before[2] are compared with the reloaded file.
    std::vector<std::string> others = tokens;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
    if (Tokens() != others) return "the other menu lines changed";
    for (std::size_t j = 0; j < tokens.size(); ++j) {
        if (j == k) continue;
        Lines after = LinesOf(tokens[j]);
        if (after != before[j])
            return Broken("deleting " + tokens[k] + " changed the lines of " + tokens[j], before[j], after);
    }
    return CheckAddition(dir);
}

std::string RandomConfigFile(const Chooser &choose, const LineStyle &style) {
    std::string text = choose(4) == 0 ? "; a comment first\n" : "";
    std::string taken;
    text += "[menu]\n";
    unsigned configurations = 1 + choose(8);
    for (unsigned k = 0; k < configurations; ++k) {
        std::string token = MenuToken(choose, taken);
        taken += token;
        text += (choose(2) == 0 ? "\t" + token + "\t" : token + " ") + "Configuration " + std::to_string(k) + "\n";
    }
    // Besides the menu's IDs, one that no configuration has and a digit.
    std::string ids;
    for (char c : taken) ids += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    ids += "W1";
    unsigned sections = 1 + choose(3);
    int number = 0;
    for (unsigned s = 0; s < sections; ++s) {
        text += "\n[file=SECTION" + std::to_string(s) + ".SYS]\n";
        for (unsigned lines = choose(7); lines > 0; --lines) {
            if (choose(8) == 0) text += "; comment\n";
            // Counts on across the sections, so no two lines share the default text.
            ++number;
            std::string lineText = style.text ? style.text(number) : "line " + std::to_string(number);
            text += SectionLine(choose, ids, lineText, style.longOdds) + "\n";
        }
    }
    return harness::Dos(text);
}

std::string CheckDeletions(const std::string &dir, const std::string &bytes) {
    const std::string original = dir + "/original.cfg";
    std::ofstream(original, std::ios::binary) << bytes;
    std::string broken;
    // A file that cannot be read in the first place counts as nothing broken.
    if (Load(original)) {
        std::size_t count = MenuRecords().size();
        // Each round starts from the original again, since the one before left a document with a
        // deletion and perhaps an addition. The first broken round ends the loop.
        for (std::size_t k = 0; k < count && broken.empty(); ++k)
            broken = Load(original) ? CheckDeletion(dir, k) : "the file cannot be read again";
    }
    ReleaseDocument();
    return broken;
}

}  // namespace property
