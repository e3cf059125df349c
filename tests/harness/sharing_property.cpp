#include "harness/sharing_property.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "add-tool/menu.h"
#include "add-tool/merge.h"
#include "config/document.h"
#include "config/flagexpr.h"
#include "config/selection.h"
#include "config/stripping.h"
#include "support/dosstr.h"
#include "support/errortext.h"
#include "support/limits.h"

namespace property {

namespace {

// The name of the configuration the check adds.
constexpr char SharedName[] = "Shared";

// What the check knows of the whole run: where it works, the configuration
// whose lines it shares (one it adds, or one of the file's it replaces), and
// the lines whose expressions the reader warned about as it read the file.
struct Run {
    std::string dir;
    char id;          // the ID its paired and new lines get
    std::string ids;  // its menu token
    std::set<std::int32_t> warned;
    std::string strip;  // when it is replaced: the IDs no other configuration has; else empty
    std::vector<const Node *> warnedLines;
};

// A line file for a section: its bytes, and its lines as Bootmix show
// should give them once it is shared.
struct LineFile {
    std::string name;  // of the section, as the command line gives it
    std::string bytes;
    std::vector<std::string> lines;
    bool direct;  // shared by ShareLines itself, whose counts are checked, rather than as Enmix reads the file
};

// Whether the expression as written names one of the IDs, case ignored.
bool NamesAny(std::string_view expression, const std::string &ids) {
    return std::any_of(expression.begin(), expression.end(),
                       [&ids](char c) { return ids.find(ToUpperAscii(c)) != std::string::npos; });
}

// The text of an entry line as Bootmix show prints it.
std::string ShownText(const ConfigType *entry) {
    std::string text;
    ForEachLinePart(entry->line, [&text](std::string_view part) { text += part; });
    return text;
}

// The last piece of the physical line that begins at the node.
const Node *LastPiece(const Node *line) {
    for (const Node *piece = NextPiece(line); piece != nullptr; piece = NextPiece(piece)) line = piece;
    return line;
}

// The length of the entry's line with its line feed, which the file's last
// line may lack.
std::size_t LineLength(const ConfigType *entry) {
    std::string_view text(entry->line->name);
    return text.size() + (!text.empty() && text.back() == '\n' ? 0 : 1);
}

// Where the first word of a line, its expression as written, begins and
// ends.
std::pair<std::size_t, std::size_t> WordPlace(const std::string &text) {
    std::size_t start = 0;
    while (start < text.size() && IsWhiteSpace(static_cast<unsigned char>(text[start]))) ++start;
    std::size_t end = start;
    while (end < text.size() && !IsWhiteSpace(static_cast<unsigned char>(text[end]))) ++end;
    return {start, end};
}

// Whether the expression has an OR outside its parentheses: a '|', or an
// operand or a group followed at once by another ("AB", "A-B", "(A)B"),
// which the reader reads as an OR.
bool HasOuterOr(std::string_view expression) {
    int depth = 0;
    bool ended = false;  // an operand or a group has just ended outside every parenthesis
    for (char c : expression) {
        bool operand = IsLetterOrDigit(static_cast<unsigned char>(c));
        if (depth == 0 && (c == '|' || (ended && (operand || c == '(' || c == '-')))) return true;
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        ended = depth == 0 && (operand || c == ')');
    }
    return false;
}

// The expression of a line that joins the configuration, and of one that
// leaves it.
std::string Joining(std::string_view expression, char id) { return std::string(expression) + "|" + id; }
std::string Leaving(std::string_view expression, char id) {
    std::string e(expression);
    return (HasOuterOr(e) ? "(" + e + ")" : e) + "&-" + id;
}

// Whether the entry's line can take the expression in place of its own: it
// stays one piece within a piece, and the expression draws no warning.
bool Takes(const ConfigType *entry, const std::string &expression) {
    return NextPiece(entry->line) == nullptr &&
           LineLength(entry) - std::strlen(entry->token) + expression.size() <= LongestPiece &&
           FlagExpressionStatus(expression.c_str()) == FlagExpressionOk;
}

bool CanLeave(const Run &run, const ConfigType *entry) { return Takes(entry, Leaving(entry->token.get(), run.id)); }

// A line of the section that may stand for a line of the line file.
struct Candidate {
    const ConfigType *entry;
    std::string text;
    bool takesPart;  // in the configuration already
};

// The candidates of the section for the texts: the entry lines of one piece
// whose expressions drew no warning and whose texts are among them; a line
// that does not take part in the configuration yet must be able to join.
std::vector<Candidate> Candidates(const Run &run, const FileType *section, const std::vector<std::string> &lines) {
    std::set<std::string> texts(lines.begin(), lines.end());
    std::vector<Candidate> candidates;
    if (section == nullptr) return candidates;
    for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
        if (entry->continued || NextPiece(entry->line) != nullptr || run.warned.count(entry->lineNumber) != 0) continue;
        std::string text = ShownText(entry);
        bool takesPart = TakesPart(entry, run.ids.c_str(), nullptr);
        if (texts.count(text) != 0 && (takesPart || Takes(entry, Joining(entry->token.get(), run.id))))
            candidates.push_back({entry, text, takesPart});
    }
    return candidates;
}

// What a pairing is worth: its pairs, then its pairs of lines that take
// part in the configuration already.
struct Worth {
    int pairs = 0, takingPart = 0;
    auto operator<=>(const Worth &) const = default;
    Worth With(const Candidate &candidate) const { return {pairs + 1, takingPart + (candidate.takesPart ? 1 : 0)}; }
};

// The best pairing of the lines with the candidates, in order on both
// sides: what it is worth, and its candidates, the earliest of the best.
struct Pairing {
    Worth worth;
    std::vector<const ConfigType *> entries;
};

// A plain dynamic program over every two places: best[i][j] is the worth
// of the best pairing of the lines from i on with the candidates from j
// on. The earliest best pairing then takes the first candidate that can
// begin a best pairing, with the first line it can pair with, and so on.
Pairing BestPairing(const std::vector<std::string> &lines, const std::vector<Candidate> &candidates) {
    const std::size_t lineCount = lines.size(), candidateCount = candidates.size();
    std::vector<std::vector<Worth>> best(lineCount + 1, std::vector<Worth>(candidateCount + 1));
    auto pairs = [&](std::size_t i, std::size_t j) { return lines[i] == candidates[j].text; };
    for (std::size_t i = lineCount; i-- > 0;) {
        for (std::size_t j = candidateCount; j-- > 0;) {
            best[i][j] = std::max(best[i + 1][j], best[i][j + 1]);
            if (pairs(i, j)) best[i][j] = std::max(best[i][j], best[i + 1][j + 1].With(candidates[j]));
        }
    }
    Pairing pairing = {best[0][0], {}};
    for (std::size_t i = 0, j = 0; best[i][j].pairs > 0; ++i, ++j) {
        auto begins = [&](std::size_t line, std::size_t candidate) {
            return pairs(line, candidate) && best[line + 1][candidate + 1].With(candidates[candidate]) == best[i][j];
        };
        std::size_t line = i, candidate = j;
        while (!begins(line, candidate)) {
            if (++line == lineCount) line = i, ++candidate;
        }
        pairing.entries.push_back(candidates[candidate].entry);
        i = line, j = candidate;
    }
    return pairing;
}

// The section of the name as Enmix finds it (case ignored), or null.
FileType *SectionNamed(const std::string &name) {
    for (FileType *section : ListRecords<FileType>(Document.SectionList))
        if (stricmp(section->name, name.c_str()) == 0) return section;
    return nullptr;
}

// The document before a step: every line, and the entry lines of the
// section with their tokens and whether they took part in the
// configuration.
struct Before {
    std::vector<std::pair<const Node *, std::string>> lines;
    std::map<const ConfigType *, std::pair<std::string, bool>> entries;
    std::map<const Node *, const Node *> laterPieces;  // the first piece of each entry's later pieces
    const Node *anchor;                                // where the lines of a line file go when none is paired
};

Before TakeBefore(const Run &run, const FileType *section) {
    Before before = {{}, {}, {}, nullptr};
    for (const Node *line : ListRecords(Document.LineList)) before.lines.emplace_back(line, line->name.get());
    if (section == nullptr) return before;
    for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
        if (entry->continued) continue;
        before.entries[entry] = {entry->token.get(), TakesPart(entry, run.ids.c_str(), nullptr)};
        for (const Node *piece = NextPiece(entry->line); piece != nullptr; piece = NextPiece(piece))
            before.laterPieces[piece] = entry->line;
    }
    before.anchor = ListIsEmpty(&section->entries) ? section->headerLine.get()
                                                   : LastPiece(ListLast<ConfigType>(&section->entries)->line);
    return before;
}

// A line of the configuration that no line of the line file can pair with
// and that cannot leave it: the sharing must be refused. Null when none.
const ConfigType *StuckLine(const Run &run, const FileType *section, const std::vector<std::string> &lines) {
    if (section == nullptr) return nullptr;
    std::set<std::string> texts(lines.begin(), lines.end());
    for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
        // A line of the configuration's ID alone goes as it leaves.
        bool goes = std::string(entry->token) == std::string(1, run.id);
        // One that loses the IDs of a configuration being replaced may
        // leave it with them.
        bool loses = NamesAny(entry->token.get(), run.strip);
        if (!TakesPart(entry, run.ids.c_str(), nullptr) || CanLeave(run, entry) || goes || loses) continue;
        bool candidate = NextPiece(entry->line) == nullptr && run.warned.count(entry->lineNumber) == 0 &&
                         texts.count(ShownText(entry)) != 0;
        if (!candidate) return entry;
    }
    return nullptr;
}

// After a refusal: the line refused took part in the configuration, and
// still does (for a configuration being replaced, once it lost the IDs only
// that one has), and cannot leave it. When the configuration is new, the
// document is as it was; when it is replaced, its lines may have lost those
// IDs already, which a run that stops never writes.
std::string CheckRefusal(const Run &run, const Before &before, std::int32_t refusedLine) {
    std::vector<std::pair<const Node *, std::string>> lines;
    for (const Node *line : ListRecords(Document.LineList)) lines.emplace_back(line, line->name.get());
    if (run.strip.empty() && lines != before.lines) return "the lines changed, yet the sharing was refused";
    for (const auto &[entry, was] : before.entries) {
        if (run.strip.empty() && was.first != entry->token.get()) return "a token changed, yet the sharing was refused";
        if (entry->lineNumber == refusedLine && was.second && TakesPart(entry, run.ids.c_str(), nullptr) &&
            !CanLeave(run, entry))
            return "";
    }
    return "the refused line " + std::to_string(refusedLine) + " is no line of the configuration that cannot leave it";
}

// The expression as its token copy has it, upper-cased.
std::string Upper(std::string expression) {
    std::transform(expression.begin(), expression.end(), expression.begin(), [](char c) { return ToUpperAscii(c); });
    return expression;
}

// Whether the text is what is left of the word once characters are taken
// out of it, in order.
bool IsLeftOf(const std::string &left, const std::string &word) {
    std::size_t at = 0;
    for (char c : word) at += at < left.size() && left[at] == c ? 1 : 0;
    return at == left.size();
}

// The text a line of a configuration being replaced should have now that it
// left it, which its text now tells among what may be: a line that names
// IDs only that configuration has may be dropped, be kept as it is, or lose
// them, the characters taken out coming back as blanks right after its
// expression; where it still takes part then, it leaves as a line of a new
// configuration does. Not the text now when none of those fits.
std::string LeftReplaced(const Run &run, const std::string &text, const std::string &now) {
    auto [start, end] = WordPlace(text);
    std::string word = text.substr(start, end - start);
    std::string leaving = text.substr(0, start) + Leaving(word, run.id) + text.substr(end);
    if (!NamesAny(word, run.strip)) return leaving;
    // Under ORs and parentheses alone taking IDs out keeps what the line
    // means to every other configuration: such a line is never kept as it is.
    bool strips = word.find_first_of("&-") == std::string::npos &&
                  FlagExpressionStatus(Upper(word).c_str()) == FlagExpressionOk;
    if (now.empty() || (!strips && (now == leaving || now == leaving + "\n"))) return now.empty() ? now : leaving;
    // What is left of the expression, as its text now tells: the word now,
    // or for a line that leaves, that word less "&-T" and less the
    // parentheses around it too.
    auto [nowStart, nowEnd] = WordPlace(now);
    const std::string written = now.substr(nowStart, nowEnd - nowStart), notId = std::string("&-") + run.id;
    std::vector<std::string> lefts = {written};
    if (written.size() > notId.size() && written.compare(written.size() - notId.size(), notId.size(), notId) == 0) {
        std::string bare = written.substr(0, written.size() - notId.size());
        lefts.push_back(bare);
        if (bare.size() > 2 && bare.front() == '(' && bare.back() == ')')
            lefts.push_back(bare.substr(1, bare.size() - 2));
    }
    for (const std::string &left : lefts) {
        if (left.empty() || NamesAny(left, run.strip) || !IsLeftOf(left, word)) continue;
        bool stays = FlagExpressionHolds(Upper(left).c_str(), run.ids.c_str(), nullptr);
        std::string expected = text.substr(0, start) + (stays ? Leaving(left, run.id) : left) +
                               std::string(word.size() - left.size(), ' ') + text.substr(end);
        // The file's last line gets a line feed when lines follow it.
        if (expected == now || expected + "\n" == now) return expected;
    }
    return "(no stripping of " + word + " gives this)";
}

// The text a line that was there before the step should have now (its text
// now tells which of what may be): its expression rewritten where the line
// joined or left the configuration, nothing where it was dropped, and a
// line feed where it was the file's last line and lines follow it.
std::string ExpectedText(const Run &run, const Before &before, const Node *line, const std::string &text,
                         const std::string &now) {
    std::string expected = text;
    // A later piece of a line is dropped with its first piece.
    auto piece = before.laterPieces.find(line);
    if (piece != before.laterPieces.end() && piece->second->name.get()[0] == '\0') expected.clear();
    for (const auto &[entry, was] : before.entries) {
        if (entry->line != line) continue;
        bool takesPart = TakesPart(entry, run.ids.c_str(), nullptr);
        if (takesPart == was.second) break;
        // A line of the configuration's ID alone, which an earlier line
        // file of the run added, goes as it leaves.
        if (!takesPart && was.first == std::string(1, run.id)) return "";
        auto [start, end] = WordPlace(text);
        std::string_view word(text.data() + start, end - start);
        if (!takesPart && !run.strip.empty())
            expected = LeftReplaced(run, text, now);
        else
            expected.replace(start, end - start, takesPart ? Joining(word, run.id) : Leaving(word, run.id));
    }
    // A line dropped before writes nothing and gets no line feed.
    if (line == before.lines.back().first && line->succ->succ != nullptr && !expected.empty() &&
        !EndsLine(expected.c_str()))
        expected += '\n';
    return expected;
}

// Checks the lines against those before the step: the lines that were
// there, in the same order, each with the text it should have now; the
// others new, each a tagged line of the line file, or the header of a new
// section. The number of tagged lines goes to added.
std::string CheckLines(const Run &run, const Before &before, const LineFile &file, bool newSection, int *added) {
    const std::string tag = {'\t', run.id, '\t'};
    std::set<std::string> texts(file.lines.begin(), file.lines.end());
    std::set<const Node *> old;
    for (const auto &line : before.lines) old.insert(line.first);
    std::size_t at = 0;
    *added = 0;
    for (const Node *line : ListRecords(Document.LineList)) {
        std::string text = line->name.get();
        if (at < before.lines.size() && line == before.lines[at].first) {
            std::string expected = ExpectedText(run, before, line, before.lines[at].second, text);
            if (text != expected)
                return "the line\n" + before.lines[at].second + "became\n" + text + "for\n" + expected;
            ++at;
        } else if (old.count(line) != 0) {
            return "the lines are in another order";
        } else if (newSection && text == "[file=" + file.name + "]\n") {
            newSection = false;
        } else if (text.size() < tag.size() + 1 || text.compare(0, tag.size(), tag) != 0 || text.back() != '\n' ||
                   texts.count(text.substr(tag.size(), text.size() - tag.size() - 1)) == 0) {
            return "a new line that is no tagged line of the line file: " + text;
        } else {
            ++*added;
        }
    }
    return at == before.lines.size() ? "" : "a line was dropped";
}

// The line itself, or where it was dropped the last line before it that
// was there before the step and is written: a dropped line writes nothing,
// so that a line after it stands right after that one.
const Node *Written(const Before &before, const Node *line) {
    auto old = [&before](const Node *node) {
        return std::any_of(before.lines.begin(), before.lines.end(), [node](auto &was) { return was.first == node; });
    };
    while (line->name.get()[0] == '\0' || !old(line)) line = line->pred;
    return line;
}

// Checks where the new lines of the configuration went: each right after
// the configuration's line before it; those before its first line that was
// there already right before that line; with none there already after the
// section's last line.
std::string CheckPlaces(const Run &run, const Before &before, const FileType *section) {
    std::vector<const ConfigType *> lines;
    for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries))
        if (TakesPart(entry, run.ids.c_str(), nullptr)) lines.push_back(entry);
    auto paired = std::find_if(lines.begin(), lines.end(), [&](auto entry) { return before.entries.count(entry); });
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (before.entries.count(lines[k]) != 0) continue;
        const Node *line = lines[k]->line;
        bool placed = k > 0                      ? line->pred == LastPiece(lines[k - 1]->line)
                      : paired != lines.end()    ? true
                      : before.anchor != nullptr ? Written(before, line->pred) == Written(before, before.anchor)
                                                 : line->pred == section->headerLine.get();
        if (!placed) return "the new line " + std::string(line->name) + "is out of its place";
    }
    // The new lines before the first paired line stand right before it.
    if (paired != lines.begin() && paired != lines.end() && (*(paired - 1))->line->succ != (*paired)->line.get())
        return "the new lines before the first paired line are not right before it";
    return "";
}

// The line file's lines as ShareLines takes them: nodes of the document's
// space, each with its line feed but for the last where the file has none.
List *LineNodes(const LineFile &file) {
    List *nodes = ListCreate(nullptr);
    bool ended = !file.bytes.empty() && file.bytes.back() == '\n';
    for (std::size_t k = 0; k < file.lines.size(); ++k) {
        std::string text = file.lines[k] + (k + 1 < file.lines.size() || ended ? "\n" : "");
        Node *node = NodeCreate(sizeof(Node), nullptr);
        node->name = SpaceText(text.data(), text.size());
        ListAddTail(nodes, node);
    }
    return nodes;
}

// Shares the line file into its section as Enmix -S or -R does, or by
// ShareLines itself for a section there is when the file says so, whose
// counts then go to count. True when it shared; else refusedLine is the
// line that could not leave the configuration, or -1 for another failure.
bool Share(const Run &run, const LineFile &file, FileType *section, ShareCount *count, std::int32_t *refusedLine) {
    const ShareTarget target = {run.ids.c_str(), run.id, run.strip.empty() ? nullptr : run.strip.c_str()};
    *refusedLine = -1;
    if (section != nullptr && file.direct) {
        Failure failure;
        if (ShareLines(section, target, LineNodes(file), count, &failure)) return true;
        if (failure.what == Failed::CannotLeave) *refusedLine = failure.line;
        return false;
    }
    const std::string path = run.dir + "/lines.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file.bytes;
    return ShareFileSection(file.name.c_str(), path.c_str(), target, refusedLine) != 0;
}

// Shares the line file into its section and checks the step; refused is
// set when a line could not leave the configuration.
std::string ShareStep(const Run &run, const LineFile &file, bool *refused) {
    FileType *section = SectionNamed(file.name);
    Before before = TakeBefore(run, section);
    std::vector<Candidate> candidates = Candidates(run, section, file.lines);
    Pairing best = BestPairing(file.lines, candidates);
    int tookPart = 0;
    for (const auto &entry : before.entries) tookPart += entry.second.second ? 1 : 0;
    const ConfigType *stuck = StuckLine(run, section, file.lines);
    std::int32_t refusedLine;
    ShareCount count = {-1, -1, -1};
    if (!Share(run, file, section, &count, &refusedLine)) {
        // A refusal without a line number reads as a failure with
        // ErrorText, which Enmix prints.
        if (refusedLine < 0)
            return std::string("the sharing failed, with no line refused and the error text ") +
                   (ErrorText != nullptr ? ErrorText : "null");
        *refused = true;
        return CheckRefusal(run, before, refusedLine);
    }
    if (stuck != nullptr)
        return "line " + std::to_string(stuck->lineNumber) + " can neither stay nor leave, yet the sharing went on";
    bool newSection = section == nullptr;
    section = SectionNamed(file.name);
    int added;
    std::string broken = CheckLines(run, before, file, newSection, &added);
    if (broken.empty()) broken = CheckPlaces(run, before, section);
    if (!broken.empty()) return broken;
    if (added != static_cast<int>(file.lines.size()) - best.worth.pairs)
        return std::to_string(added) + " lines added, for " + std::to_string(file.lines.size()) + " less " +
               std::to_string(best.worth.pairs) + " pairs";
    int takenOut = 0;
    for (const auto &[entry, was] : before.entries)
        takenOut += was.second && !TakesPart(entry, run.ids.c_str(), nullptr) ? 1 : 0;
    if (takenOut != tookPart - best.worth.takingPart)
        return std::to_string(takenOut) + " lines taken out, for " + std::to_string(tookPart) + " less " +
               std::to_string(best.worth.takingPart) + " paired";
    if (count.shared >= 0 && (count.shared != best.worth.pairs || count.added != added || count.takenOut != takenOut))
        return "ShareLines counts " + std::to_string(count.shared) + " shared, " + std::to_string(count.added) +
               " added, " + std::to_string(count.takenOut) + " taken out, for " + std::to_string(best.worth.pairs) +
               ", " + std::to_string(added) + ", " + std::to_string(takenOut);
    // The lines that were there and take part now are the pairs made.
    std::vector<const ConfigType *> paired;
    for (const Candidate &candidate : candidates)
        if (TakesPart(candidate.entry, run.ids.c_str(), nullptr)) paired.push_back(candidate.entry);
    return paired == best.entries ? "" : "the pairs made are not the earliest of the best";
}

// A text for a line file: one of the section's own, of the file's, or a
// new one, now and then a near copy of one.
std::string LineFileText(const Chooser &choose, const std::vector<std::string> &own,
                         const std::vector<std::string> &all, int number) {
    switch (choose(10)) {
    case 0: return "new " + std::to_string(number);
    case 1: return Pick(choose, {"  indented", "\tDEVICE=X.SYS", "two  spaces", "tail \t", "DOS=HIGH,UMB", "lone\rCR"});
    case 2: return std::string(200 + choose(52), 'n');
    case 3:
    case 4: return all.empty() ? "none" : Pick(choose, all);
    case 5: {
        std::string text = all.empty() ? "near" : Pick(choose, all);
        if (choose(2) == 0) return text.size() + 1 < LongestLineFileLine ? text + " " : text;
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return ToUpperAscii(c); });
        return text;
    }
    default: return own.empty() ? "none" : Pick(choose, own);
    }
}

// The texts of the section's entry lines that a line file can hold.
std::vector<std::string> OwnTexts(const FileType *section) {
    std::vector<std::string> texts;
    if (section == nullptr) return texts;
    for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) {
        std::string text = ShownText(entry);
        if (!entry->continued && text.size() < LongestLineFileLine) texts.push_back(text);
    }
    return texts;
}

// A line file for the section: a run of the section's own texts, in order
// with some left out, or texts drawn at random, with blank lines between,
// CR LF or LF line ends, and now and then no line end at its end.
LineFile RandomLineFile(const Chooser &choose, const std::string &name, const std::vector<std::string> &all) {
    LineFile file = {name, "", {}, choose(4) != 0};
    std::vector<std::string> own = OwnTexts(SectionNamed(name));
    if (choose(2) == 0) {
        for (const std::string &text : own) {
            if (choose(4) != 0) file.lines.push_back(text);
            if (choose(4) == 0)
                file.lines.push_back(LineFileText(choose, own, all, static_cast<int>(file.lines.size())));
        }
    } else {
        for (unsigned count = choose(8); count > 0; --count)
            file.lines.push_back(LineFileText(choose, own, all, static_cast<int>(file.lines.size())));
    }
    const std::string end = choose(3) == 0 ? "\n" : "\r\n";
    for (const std::string &line : file.lines) {
        if (choose(8) == 0) file.bytes += Pick(choose, {"", " ", "\t "}) + end;
        file.bytes += line + end;
    }
    if (!file.lines.empty() && choose(5) == 0) file.bytes.resize(file.bytes.size() - end.size());
    return file;
}

// The sections to share into: one to three names, now and then a new one
// or one in other letters; when twice, now and then one named again.
std::vector<std::string> SectionsToShare(const Chooser &choose, bool twice) {
    std::vector<std::string> existing, names;
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) existing.emplace_back(section->name);
    for (unsigned count = 1 + choose(3); count > 0; --count) {
        unsigned kind = choose(8);
        std::string name;
        if (kind == 0 || existing.empty())
            name = "NEW" + std::to_string(names.size()) + ".SYS";
        else if (kind == 1 && !names.empty())
            name = names.back();
        else
            name = Pick(choose, existing);
        if (choose(6) == 0) std::transform(name.begin(), name.end(), name.begin(), ToLowerAscii);
        auto same = [&name](const std::string &named) { return stricmp(named.c_str(), name.c_str()) == 0; };
        if (twice || std::none_of(names.begin(), names.end(), same)) names.push_back(name);
    }
    return names;
}

// The texts of every entry line of the file that a line file can hold.
std::vector<std::string> AllTexts() {
    std::vector<std::string> texts;
    for (const FileType *section : ListRecords<FileType>(Document.SectionList))
        for (const std::string &text : OwnTexts(section)) texts.push_back(text);
    return texts;
}

// Shares every line file for the configuration, the k-th of the menu (one
// past the last when it is added), and checks the file that results, as it
// reads back: the configuration's lines, every other configuration's, the
// reader's warnings, and a deletion of the configuration.
std::string CheckShared(const Run &run, const std::vector<LineFile> &files, std::size_t k, bool *refused) {
    std::vector<std::string> tokens = Tokens();
    std::vector<Lines> others;
    for (const std::string &token : tokens) others.push_back(LinesOf(token));
    Lines expected = LinesOf(run.ids);
    if (k == tokens.size()) {
        AddMenuLine(Document.MenuList, SharedName, run.id);
        tokens.push_back(run.ids);
    }
    for (const LineFile &file : files) {
        std::string broken = ShareStep(run, file, refused);
        if (!broken.empty()) return broken + "\nas it shared into [" + file.name + "]";
        if (*refused) return "";
    }
    // Where each line file went, in the file's order of sections.
    std::map<std::string, std::size_t> places;
    std::size_t place = 0;
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) places[section->name.get()] = place++;
    expected.resize(place);
    for (const LineFile &file : files) expected[places[SectionNamed(file.name)->name.get()]] = file.lines;
    // A warning goes with the piece of a long line a deletion's rules drop.
    auto dropped = [](const Node *line) { return line->name.get()[0] == '\0'; };
    std::size_t gone = static_cast<std::size_t>(std::count_if(run.warnedLines.begin(), run.warnedLines.end(), dropped));
    std::vector<std::int32_t> warned;
    if (!Save(run.dir + "/shared.cfg") || !Load(run.dir + "/shared.cfg", &warned))
        return "the shared file cannot be read";
    if (warned.size() + gone != run.warned.size()) return "the shared file draws other warnings";
    if (Tokens() != tokens) return "the menu is not the menu as it was, with the configuration added when it is new";
    Lines found = LinesOf(run.ids);
    if (found != expected) return Broken("the shared configuration's lines", expected, found);
    for (std::size_t other = 0; other < others.size(); ++other) {
        if (other == k) continue;
        others[other].resize(place);
        Lines after = LinesOf(tokens[other]);
        if (after != others[other])
            return Broken("sharing changed the lines of " + tokens[other], others[other], after);
    }
    return CheckDeletion(run.dir, k);
}

// The k-th record of the menu.
const ConfigType *MenuRecord(std::size_t k) {
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList))
        if (k-- == 0) return record;
    return nullptr;
}

// The IDs of the k-th menu token that no other token has, in its order: the
// IDs a configuration being replaced loses from its lines that leave it,
// the first its tag.
std::string OwnIdsOf(const std::vector<std::string> &tokens, std::size_t k) {
    std::string own;
    for (char id : tokens[k]) {
        bool another = false;
        for (std::size_t other = 0; other < tokens.size(); ++other)
            another = another || (other != k && tokens[other].find(id) != std::string::npos);
        if (IsLetterOrDigit(static_cast<unsigned char>(id)) && !another) own += id;
    }
    return own;
}

}  // namespace

std::string RandomSharingFile(const Chooser &choose) {
    // Texts that many lines have, as the files of DOS systems do.
    static const std::vector<std::string> common = {"DOS=HIGH,UMB", "DEVICE=C:\\DOS\\HIMEM.SYS", "FILES=30",
                                                    "dos=high,umb", "FILES=30 "};
    // Few lines longer than a piece: one that takes part in every new
    // configuration can never leave it.
    LineStyle style = {
        [&choose](int number) { return choose(3) == 0 ? "line " + std::to_string(number) : Pick(choose, common); }, 20};
    std::string file = RandomConfigFile(choose, style);
    if (choose(6) == 0) file.resize(file.size() - 2);  // its last CR LF
    return file;
}

SharingOutcome CheckSharing(const std::string &dir, const std::string &bytes, const Chooser &choose, bool twice) {
    const std::string original = dir + "/original.cfg";
    std::ofstream(original, std::ios::binary | std::ios::trunc) << bytes;
    SharingOutcome outcome;
    std::vector<std::int32_t> warned;
    if (!Load(original, &warned)) {
        ReleaseDocument();
        return outcome;
    }
    std::vector<std::string> tokens = Tokens();
    std::vector<std::size_t> replaceable;
    for (std::size_t k = 0; k < tokens.size(); ++k)
        if (!OwnIdsOf(tokens, k).empty()) replaceable.push_back(k);
    Run run = {dir, 0, "", {warned.begin(), warned.end()}, "", {}};
    std::int32_t number = 0;
    for (const Node *line : ListRecords(Document.LineList))
        if (run.warned.count(++number) != 0) run.warnedLines.push_back(line);
    std::size_t k = tokens.size();
    if (!replaceable.empty() && choose(2) == 0) {
        k = replaceable[choose(static_cast<unsigned>(replaceable.size()))];
        run.ids = tokens[k];
        run.strip = OwnIdsOf(tokens, k);
        run.id = run.strip[0];
        outcome.replaced = true;
        // The IDs Enmix -R takes for the configuration's own.
        char own[LineBufferSize];
        OwnIds(MenuRecord(k), own, sizeof own);
        if (run.strip != own) outcome.broken = "OwnIds gives " + std::string(own) + " for " + run.strip;
    } else {
        run.id = ChooseId(SharedName);
        run.ids = std::string(1, run.id);
    }
    if (run.id != 0 && outcome.broken.empty()) {
        std::vector<std::string> all = AllTexts();
        std::vector<LineFile> files;
        for (const std::string &name : SectionsToShare(choose, twice))
            files.push_back(RandomLineFile(choose, name, all));
        outcome.broken = CheckShared(run, files, k, &outcome.refused);
        if (!outcome.broken.empty())
            for (const LineFile &file : files) outcome.broken += "\n[" + file.name + "]=\n" + file.bytes;
    }
    ReleaseDocument();
    return outcome;
}

}  // namespace property
