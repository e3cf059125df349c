#include "config/sharing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "config/flagexpr.h"
#include "config/selection.h"
#include "config/stripping.h"
#include "support/dosstr.h"

namespace {

// An entry line of the section as the sharing sees it.
struct Entry {
    ConfigType *record;
    std::string_view text;  // its text, without the line end
    bool candidate;         // it may stand for a line of the line file
    bool takesPart;         // the configuration takes part in it now
    int paired;             // the place of the line file's line it stands for, or -1
    bool stripped;          // the IDs of a configuration being replaced were taken out of it
};

// A pair of a line of the line file and an entry, and the best chain of
// pairs after it: its weight and the next pair of the chain.
struct Pair {
    int line, entry;
    int next;
    std::uint64_t weight;
};

// The best chain that starts after a place: its weight, the entry of its
// first pair (the earlier the better among equal weights) and that pair.
struct Best {
    std::uint64_t weight;
    int entry;
    int pair;
};

bool Better(const Best &a, const Best &b) { return a.weight > b.weight || (a.weight == b.weight && a.entry < b.entry); }

// The best chains by the place of their first pair's line, counted from
// the end, so that a prefix holds the chains that start after a line
// (a Fenwick tree of maxima).
struct Chains {
    Best *tree;  // 1-based
    int size;
};

Best BestBefore(const Chains &chains, int place) {
    Best best = {0, 0, -1};
    for (int k = place; k > 0; k -= k & -k)
        if (Better(chains.tree[k], best)) best = chains.tree[k];
    return best;
}

void Offer(Chains *chains, int place, const Best &best) {
    for (int k = place + 1; k <= chains->size; k += k & -k)
        if (Better(best, chains->tree[k])) chains->tree[k] = best;
}

// Space for count records of the type, zero-filled; null when memory runs
// out. It goes with the document.
template <typename Record>
Record *Carve(std::size_t count) {
    return reinterpret_cast<Record *>(SpaceCarve(count * sizeof(Record) + 1, alignof(Record)));
}

// Whether the expression has an OR outside parentheses: a '|', or two
// operands side by side ("AB", "A-B", "A(B)").
bool HasOuterOr(const char *expression) {
    int depth = 0;
    bool afterOperand = false;
    for (const char *c = expression; *c != '\0'; ++c) {
        bool operand = IsLetterOrDigit(static_cast<unsigned char>(*c));
        if (depth == 0 && (*c == '|' || (afterOperand && (operand || *c == '(' || *c == '-')))) return true;
        if (*c == '(') ++depth;
        if (*c == ')') --depth;
        afterOperand = operand || *c == ')';
    }
    return false;
}

// A new expression of an entry: its expression between the texts before
// and after it.
struct Rewrite {
    const char *before, *after;
};

// The expression rewritten, upper-cased as the token is, or empty when it
// would not fit the room.
std::string_view Rewritten(const ConfigType *record, const Rewrite &rewrite, char *room, std::size_t size) {
    std::size_t length = std::strlen(rewrite.before) + std::strlen(record->token) + std::strlen(rewrite.after);
    if (length >= size) return {};
    std::strcpy(room, rewrite.before);
    std::strcat(room, record->token);
    std::strcat(room, rewrite.after);
    return {room, length};
}

// Whether the entry can take the rewrite: its line stays one piece and its
// expression draws no warning.
bool CanRewrite(const ConfigType *record, const Rewrite &rewrite) {
    char expression[LineBufferSize];
    std::string_view rewritten = Rewritten(record, rewrite, expression, sizeof expression);
    if (rewritten.empty() || NextPiece(record->line) != nullptr) return false;
    std::size_t grows = rewritten.size() - std::strlen(record->token);
    const char *line = record->line->name;
    return std::strlen(line) + grows + (EndsLine(line) ? 0 : 1) <= LongestPiece &&
           FlagExpressionStatus(expression) == FlagExpressionOk;
}

// Gives the entry the rewrite, in its token and in its line, whose
// expression word keeps the case it was written in. False when memory runs
// out.
bool ApplyRewrite(ConfigType *record, const Rewrite &rewrite) {
    char expression[LineBufferSize];
    std::string_view rewritten = Rewritten(record, rewrite, expression, sizeof expression);
    char *token = SpaceText(rewritten.data(), rewritten.size());
    if (token == nullptr) return false;
    const char *line = record->line->name;
    std::size_t start = static_cast<std::size_t>(SkipWhiteSpace(line) - line);
    std::size_t end = start + std::strlen(record->token);
    std::size_t before = std::strlen(rewrite.before), after = std::strlen(rewrite.after);
    std::size_t length = std::strlen(line);
    char *text = SpaceCarve(length + before + after + 1, 1);
    if (text == nullptr) return false;
    std::memcpy(text, line, start);
    std::memcpy(text + start, rewrite.before, before);
    std::memcpy(text + start + before, line + start, end - start);
    std::memcpy(text + before + end, rewrite.after, after);
    std::memcpy(text + before + end + after, line + end, length - end + 1);
    record->line->name = text;
    record->token = token;
    return true;
}

// Whether the entry names the configuration's own ID alone, as a line this
// run added for it does: leaving, it names nothing and goes.
bool NamesOnly(const ConfigType *record, char tag) { return record->token[0] == tag && record->token[1] == '\0'; }

// How an entry that takes part in the configuration leaves it.
Rewrite Leaving(const ConfigType *record, const char *notId) {
    return HasOuterOr(record->token) ? Rewrite{"(", notId} : Rewrite{"", notId + 1};
}

// The entry lines of the section (a later piece of a long line is none),
// as the sharing sees them; null when memory runs out.
Entry *CollectEntries(FileType *section, const char *ids, const Rewrite &joining, int *count) {
    *count = 0;
    for (ConfigType *record : ListRecords<ConfigType>(&section->entries)) *count += record->continued ? 0 : 1;
    auto *entries = Carve<Entry>(static_cast<std::size_t>(*count));
    if (entries == nullptr) return nullptr;
    int at = 0;
    for (ConfigType *record : ListRecords<ConfigType>(&section->entries)) {
        if (record->continued) continue;
        Entry &entry = entries[at++];
        entry.record = record;
        entry.text = WithoutLineEnd(EntryText(record->line));
        entry.takesPart = TakesPart(record, ids, nullptr);
        entry.candidate = NextPiece(record->line) == nullptr &&
                          FlagExpressionStatus(record->token) == FlagExpressionOk &&
                          (entry.takesPart || CanRewrite(record, joining));
        entry.paired = -1;
        entry.stripped = false;
    }
    return entries;
}

// Pairs the lines with the entries, in order on both sides: the most
// pairs, then the most pairs of entries the configuration takes part in,
// then the earliest entries. Sets each paired entry's line; the number of
// pairs, or -1 when memory runs out.
int PairLines(Entry *entries, int entryCount, const std::string_view *lines, int lineCount) {
    // The places of the lines in the order of their texts, for the lines
    // equal to an entry's text.
    auto *order = Carve<int>(static_cast<std::size_t>(lineCount));
    auto *chains = Carve<Best>(static_cast<std::size_t>(lineCount) + 1);
    if (order == nullptr || chains == nullptr) return -1;
    for (int i = 0; i < lineCount; ++i) order[i] = i;
    std::stable_sort(order, order + lineCount, [lines](int a, int b) { return lines[a] < lines[b]; });
    auto equalLines = [&](std::string_view text) {
        return std::equal_range(order, order + lineCount, text, [lines](auto a, auto b) {
            if constexpr (std::is_same_v<decltype(a), int>)
                return lines[a] < b;
            else
                return a < lines[b];
        });
    };
    std::size_t pairCount = 0;
    for (int j = 0; j < entryCount; ++j) {
        if (!entries[j].candidate) continue;
        auto [first, last] = equalLines(entries[j].text);
        pairCount += static_cast<std::size_t>(last - first);
    }
    auto *pairs = Carve<Pair>(pairCount);
    if (pairs == nullptr) return -1;
    // Every pair weighs more than all the bonuses of a chain together, so
    // that the most pairs come first.
    const std::uint64_t pairWeight = static_cast<std::uint64_t>(lineCount) + 1;
    Chains tree = {chains, lineCount};
    int made = 0;
    for (int j = entryCount - 1; j >= 0; --j) {
        if (!entries[j].candidate) continue;
        auto [first, last] = equalLines(entries[j].text);
        // In the order of the lines, so that no pair of this entry follows
        // another of it.
        for (const int *i = first; i < last; ++i) {
            int place = lineCount - 1 - *i;
            Best after = BestBefore(tree, place);
            std::uint64_t weight = pairWeight + (entries[j].takesPart ? 1 : 0) + after.weight;
            pairs[made] = {*i, j, after.pair, weight};
            Offer(&tree, place, {weight, j, made});
            ++made;
        }
    }
    int paired = 0;
    for (int p = BestBefore(tree, lineCount).pair; p >= 0; p = pairs[p].next, ++paired)
        entries[pairs[p].entry].paired = pairs[p].line;
    return paired;
}

// A new entry line of the configuration for the line: its record, its
// text tagged with the ID. Null when memory runs out.
ConfigType *TaggedEntry(Node *line, const char *ids) {
    const char tag[] = {'\t', ids[0], '\t', '\0'};
    auto *record = SpaceRecord<ConfigType>();
    if (record == nullptr || !NodeJoinName(line, tag, line->name, EndsLine(line->name) ? "" : "\n")) return nullptr;
    record->token = SpaceText(ids, 1);
    record->line = line;
    return record->token != nullptr ? record : nullptr;
}

// Links the lines without a pair in as new entry lines: each right after
// the configuration's line before it, those before the first pair right
// before the first paired line, and with no pair at all after the
// section's last line. False when memory runs out.
bool AddNewLines(FileType *section, Entry *entries, int entryCount, Node **lines, int lineCount, const char *ids) {
    // The entry that stands for each line, or -1.
    auto *standing = Carve<int>(static_cast<std::size_t>(lineCount));
    if (standing == nullptr) return false;
    std::fill(standing, standing + lineCount, -1);
    int firstPair = -1;
    for (int j = 0; j < entryCount; ++j) {
        if (entries[j].paired < 0) continue;
        standing[entries[j].paired] = j;
        if (firstPair < 0) firstPair = j;
    }
    // Where the next new line goes: before the first paired line, or after
    // the line and the record of the configuration's line before it.
    Node *beforeLine = firstPair >= 0 ? entries[firstPair].record->line.get() : nullptr;
    Node *beforeRecord = firstPair >= 0 ? entries[firstPair].record : nullptr;
    Node *afterLine = ListIsEmpty(&section->entries) ? section->headerLine.get()
                                                     : ListLast<ConfigType>(&section->entries)->line.get();
    Node *afterRecord = ListTailNode(&section->entries)->pred;
    for (int i = 0; i < lineCount; ++i) {
        if (standing[i] >= 0) {
            beforeLine = beforeRecord = nullptr;
            afterLine = entries[standing[i]].record->line;
            afterRecord = entries[standing[i]].record;
            continue;
        }
        ConfigType *record = TaggedEntry(lines[i], ids);
        if (record == nullptr) return false;
        if (beforeLine != nullptr) {
            ListInsertBefore(beforeLine, lines[i]);
            ListInsertBefore(beforeRecord, record);
            continue;
        }
        Node *end = LineEnd(afterLine);
        if (end == nullptr) return false;
        ListInsertAfter(end, lines[i]);
        ListInsertAfter(afterRecord, record);
        afterLine = lines[i];
        afterRecord = record;
    }
    return true;
}

}  // namespace

bool ShareLines(FileType *section, const ShareTarget &target, List *lines, ShareCount *count, Failure *failure) {
    const char *ids = target.ids;
    const char tag[] = {target.tag, '\0'};
    const char joinId[] = {'|', target.tag, '\0'};
    const char notId[] = {')', '&', '-', target.tag, '\0'};
    const Rewrite joining = {"", joinId};
    *count = {};
    int lineCount = ListCount(lines);
    auto *texts = Carve<std::string_view>(static_cast<std::size_t>(lineCount));
    auto *nodes = Carve<Node *>(static_cast<std::size_t>(lineCount));
    if (texts == nullptr || nodes == nullptr) return SetFailure(failure, Failed::Memory, ENOMEM);
    int at = 0;
    for (Node *line : ListRecords(lines)) {
        nodes[at] = line;
        texts[at++] = WithoutLineEnd(line->name);
    }
    int entryCount;
    Entry *entries = CollectEntries(section, ids, joining, &entryCount);
    int paired = entries != nullptr ? PairLines(entries, entryCount, texts, lineCount) : -1;
    if (paired < 0) return SetFailure(failure, Failed::Memory, ENOMEM);
    // A line of a configuration being replaced first loses the IDs it
    // alone has; every line that leaves the configuration then must be able
    // to, before anything else changes (a refusal after stripping leaves the
    // document changed in memory: the run stops, and nothing is saved).
    if (target.strip != nullptr) {
        IdsToStrip stripped = IdsOf(target.strip);
        for (int j = 0; j < entryCount; ++j) {
            Entry &entry = entries[j];
            if (!entry.takesPart || entry.paired >= 0) continue;
            SettleLine(stripped, entry.record);
            entry.stripped = true;
        }
    }
    for (int j = 0; j < entryCount; ++j) {
        const Entry &entry = entries[j];
        if (!entry.takesPart || entry.paired >= 0 || NamesOnly(entry.record, target.tag) ||
            (entry.stripped && !TakesPart(entry.record, ids, nullptr)))
            continue;
        if (!CanRewrite(entry.record, Leaving(entry.record, notId)))
            return SetFailure(failure, Failed::CannotLeave, 0, entry.record->lineNumber);
    }
    ListInit(lines);  // its nodes become lines of the file
    for (int j = 0; j < entryCount; ++j) {
        Entry &entry = entries[j];
        bool joins = entry.paired >= 0 && !entry.takesPart, leaves = entry.paired < 0 && entry.takesPart;
        // A line a deletion's rules took it out of has left already.
        bool rewrite = joins || (leaves && (!entry.stripped || TakesPart(entry.record, ids, nullptr)));
        if (rewrite && leaves && NamesOnly(entry.record, target.tag)) {
            entry.record->token[0] = '\0';
            DropLine(entry.record->line);
        } else if (rewrite && !ApplyRewrite(entry.record, joins ? joining : Leaving(entry.record, notId))) {
            return SetFailure(failure, Failed::Memory, ENOMEM);
        }
        count->takenOut += leaves ? 1 : 0;
    }
    if (!AddNewLines(section, entries, entryCount, nodes, lineCount, tag))
        return SetFailure(failure, Failed::Memory, ENOMEM);
    count->shared = paired;
    count->added = lineCount - paired;
    return true;
}
