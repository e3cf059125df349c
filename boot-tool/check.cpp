#include "boot-tool/check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "boot-tool/bootmix.h"
#include "boot-tool/messages.h"
#include "config/document.h"
#include "config/dosname.h"
#include "config/flagexpr.h"
#include "support/dosstr.h"
#include "support/formatted.h"

namespace {

// A finding: its message (the name) and the number of its line.
struct Finding : Node {
    std::int32_t line;
};

// A record of a hash table: the next record of its chain and its hash.
struct Hashed : Node {
    Ref<Hashed> next;
    std::uint64_t hash;
};

// A hash table of records carved from the space: a power of two of chains,
// doubled when the records come to outnumber them, and every record in the
// order it was added.
struct HashTable {
    Hashed **chains;
    std::uint64_t size;   // the number of chains
    std::uint64_t count;  // the number of records
    List *records;
};

// Where a line stands, for the configurations that have lines there: in
// any file, in a CONFIG.SYS or in an AUTOEXEC.BAT.
enum LineFile { AnyFile, ConfigSys, AutoexecBat, LineFiles };

// The DOS names of the files of LineFile, from ConfigSys on.
constexpr const char *LineFileNames[LineFiles] = {nullptr, "CONFIG.SYS", "AUTOEXEC.BAT"};

// The configurations whose tokens and the IDs of -I make one set of IDs,
// which every expression treats alike. The name is the first one's token.
struct Group : Hashed {
    std::uint64_t ids;
    bool used[LineFiles];  // the configurations take part in a line of each LineFile
};

// A set of at most TruthTableIds IDs of configurations that expressions
// name, and what the truth tables of those expressions found over it.
struct IdSet : Hashed {
    std::uint64_t ids;
    char text[TruthTableIds + 1];   // its IDs in the order of their bits, as a truth table takes them
    TruthTable present;             // the assignments to its IDs that the groups make
    TruthTable holding[LineFiles];  // those of them under which an expression of each LineFile holds
};

// The sections written to one path below the drive, case ignored, which
// is the name, as the first of them spells it.
struct SharedPath : Hashed {
    Ref<const FileType> first;    // the first of them
    Ref<const FileType> renamed;  // the first whose name is not the first one's, if any
};

// What one check has found so far.
struct Check {
    List *findings;                    // Finding records, in the order found
    bool memoryOut;                    // a finding or a record could not be kept
    const char *moreIds;               // the IDs of -I
    std::uint64_t moreSet;             // the same, as a set
    std::uint64_t menuSet;             // the IDs of every configuration's token and of -I
    char *lineForNone;                 // the message of a line for no configuration, which its findings share
    const ConfigType *firstWith[256];  // for each character, the first menu record whose token holds it
    HashTable names;                   // one record for each name of the menu, case ignored: the first one's
    HashTable groups;                  // Group records, in menu order
    HashTable idSets;                  // IdSet records
    HashTable paths;                   // SharedPath records
};

// Adds a finding at the line whose message is the text, a text of the
// space that it keeps as it is.
void FindText(Check *check, std::int32_t line, char *text) {
    auto *finding = SpaceRecord<Finding>();
    if (finding == nullptr || text == nullptr) {
        check->memoryOut = true;
        return;
    }
    finding->name = text;
    finding->line = line;
    ListAddTail(check->findings, finding);
}

// Adds a finding at the line with a copy of the message.
void Find(Check *check, std::int32_t line, const FormattedText &message) {
    FindText(check, line, SpaceText(message.text, std::strlen(message.text)));
}

// A reader warning is a finding: its text without the line feed.
void FindWarning(void *check, std::int32_t line, const char *text) {
    FindText(static_cast<Check *>(check), line, SpaceText(text, std::strcspn(text, "\n")));
}

std::int32_t LineOf(const Node *finding) { return static_cast<const Finding *>(finding)->line; }

// The two chains of findings, linked through succ and ended by null, each
// sorted by line, merged into one; on a tie the left one's finding first.
Node *Merged(Node *left, Node *right) {
    Ref<Node> first = nullptr;
    Ref<Node> *end = &first;
    while (left != nullptr && right != nullptr) {
        Node **taken = LineOf(right) < LineOf(left) ? &right : &left;
        *end = *taken;
        end = &(*taken)->succ;
        *taken = (*taken)->succ;
    }
    *end = left != nullptr ? left : right;
    return first;
}

// Sorts the findings by line, those of one line in the order found: a
// merge sort of their links, which needs no memory.
void SortFindings(List *findings) {
    // Sorted chains of 2^k findings; the higher k, the earlier its findings.
    Node *sorted[32] = {};
    while (!ListIsEmpty(findings)) {
        Node *carry = findings->head;
        ListRemove(carry);
        carry->succ = nullptr;
        int k = 0;
        for (; sorted[k] != nullptr; ++k) {
            carry = Merged(sorted[k], carry);
            sorted[k] = nullptr;
        }
        sorted[k] = carry;
    }
    Node *all = nullptr;
    for (Node *chain : sorted)
        if (chain != nullptr) all = Merged(chain, all);
    while (all != nullptr) {
        Node *next = all->succ;
        ListAddTail(findings, all);
        all = next;
    }
}

// A bit for each letter and digit: the set of IDs a text holds.
constexpr auto IdBits = [] {
    std::array<std::uint64_t, 256> bits{};
    int next = 0;
    for (int c = 0; c < 256; ++c)
        if (IsLetterOrDigit(static_cast<unsigned char>(c))) bits[c] = std::uint64_t{1} << next++;
    return bits;
}();

// The ID of each bit.
constexpr auto IdOfBit = [] {
    std::array<char, 64> ids{};
    for (int c = 0; c < 256; ++c)
        if (IdBits[c] != 0) ids[std::countr_zero(IdBits[c])] = static_cast<char>(c);
    return ids;
}();

std::uint64_t IdBit(char id) { return IdBits[static_cast<unsigned char>(id)]; }

std::uint64_t SetOf(const char *text) {
    std::uint64_t ids = 0;
    for (; *text != '\0'; ++text) ids |= IdBit(*text);
    return ids;
}

// The IDs of the set as a text, in the order of their bits.
const char *TextOf(std::uint64_t ids, char *text) {
    char *end = text;
    for (; ids != 0; ids &= ids - 1) *end++ = IdOfBit[std::countr_zero(ids)];
    *end = '\0';
    return text;
}

// A hash of the value in which every bit of it stirs every bit, so that
// its lowest bits choose a chain.
std::uint64_t Stirred(std::uint64_t value) {
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
    return value ^ (value >> 31);
}

// A hash of a text that stricmp finds the same in any case (FNV-1a).
std::uint64_t HashIgnoringCase(const char *text) {
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (; *text != '\0'; ++text) hash = (hash ^ static_cast<unsigned char>(ToUpperAscii(*text))) * 0x100000001B3u;
    return Stirred(hash);
}

bool MakeTable(HashTable *table) {
    constexpr std::uint64_t FirstSize = 16;
    *table = {static_cast<Hashed **>(std::calloc(FirstSize, sizeof(Hashed *))), FirstSize, 0, ListCreate(nullptr)};
    return table->chains != nullptr && table->records != nullptr;
}

void Link(HashTable *table, Hashed *record) {
    Hashed **chain = &table->chains[record->hash & (table->size - 1)];
    record->next = *chain;
    *chain = record;
}

// Doubles the chains; false when memory runs out.
bool Grow(HashTable *table) {
    auto **chains = static_cast<Hashed **>(std::calloc(table->size * 2, sizeof(Hashed *)));
    if (chains == nullptr) return false;
    std::free(table->chains);
    table->chains = chains;
    table->size *= 2;
    for (Hashed *record : ListRecords<Hashed>(table->records)) Link(table, record);
    return true;
}

// The record of the table with the hash for which same holds, or null.
template <typename Record, typename Same>
Record *Look(const HashTable *table, std::uint64_t hash, Same same) {
    for (Hashed *record = table->chains[hash & (table->size - 1)]; record != nullptr; record = record->next)
        if (record->hash == hash && same(static_cast<Record *>(record))) return static_cast<Record *>(record);
    return nullptr;
}

// A new zero-filled record of the table with the hash; null when memory
// runs out, which the check notes.
template <typename Record>
Record *Add(Check *check, HashTable *table, std::uint64_t hash) {
    auto *record = SpaceRecord<Record>();
    if (record == nullptr || (table->count == table->size && !Grow(table))) {
        check->memoryOut = true;
        return nullptr;
    }
    record->hash = hash;
    Link(table, record);
    ListAddTail(table->records, record);
    ++table->count;
    return record;
}

// A name that an earlier menu record has, ignoring case.
void CheckMenuName(Check *check, const ConfigType *record) {
    std::uint64_t hash = HashIgnoringCase(record->name);
    auto same = [record](const Hashed *named) { return stricmp(named->name, record->name) == 0; };
    if (const Hashed *earlier = Look<Hashed>(&check->names, hash, same)) {
        Find(check, record->lineNumber, Formatted(SameName, earlier->name.get(), record->name.get()));
        return;
    }
    if (Hashed *named = Add<Hashed>(check, &check->names, hash)) named->name = record->name;
}

// The IDs that an earlier menu record shares with the record, each said
// for its first place in the token, and a name that an earlier one has.
void CheckMenuRecord(Check *check, const ConfigType *record) {
    bool said[256] = {false};
    for (const char *id = record->token; *id != '\0'; ++id) {
        auto c = static_cast<unsigned char>(*id);
        if (said[c]) continue;
        said[c] = true;
        if (check->firstWith[c] == nullptr)
            check->firstWith[c] = record;
        else
            Find(check, record->lineNumber,
                 Formatted(SharedId, check->firstWith[c]->name.get(), record->name.get(), *id));
    }
    CheckMenuName(check, record);
}

// The group of the menu record's configuration, added when it is the
// first of its IDs; null when memory runs out.
Group *GroupOf(Check *check, const ConfigType *record) {
    std::uint64_t ids = SetOf(record->token) | check->moreSet;
    std::uint64_t hash = Stirred(ids);
    auto same = [ids](const Group *group) { return group->ids == ids; };
    Group *group = Look<Group>(&check->groups, hash, same);
    if (group == nullptr && (group = Add<Group>(check, &check->groups, hash)) != nullptr) {
        group->ids = ids;
        group->name = record->token;
        check->menuSet |= ids;
    }
    return group;
}

// Whether the ID is a configuration's or one of the -I IDs.
bool IsKnownId(const Check *check, char id) {
    return check->firstWith[static_cast<unsigned char>(id)] != nullptr || (check->moreSet & IdBit(id)) != 0;
}

// The IDs that a well-formed expression names under no '-', each once, in
// the order they first stand there, in the text ids of the given size (it
// holds every ID of an expression of a shorter text). A '-' covers its
// operand: an ID, or a group in parentheses with all it holds.
void IdsNamedPlainly(const char *expression, char *ids, std::size_t size) {
    bool negated[LineBufferSize] = {false};  // for each open group: whether a '-' covers it
    if (std::strlen(expression) >= size || size > sizeof negated) {
        ids[0] = '\0';
        return;
    }
    int depth = 0;
    bool pending = false;  // a '-' waits for its operand
    char *end = ids;
    for (const char *c = expression; *c != '\0'; ++c) {
        switch (*c) {
        case '-': pending = true; break;
        case '(':
            negated[depth + 1] = negated[depth] || pending;
            ++depth;
            pending = false;
            break;
        case ')': --depth; break;
        case '|':
        case '&': break;
        default:
            if (!negated[depth] && !pending && std::memchr(ids, *c, end - ids) == nullptr) *end++ = *c;
            pending = false;
        }
    }
    *end = '\0';
}

bool HasAssignment(const TruthTable &table, unsigned n) { return (table.bits[n / 64] >> (n % 64)) & 1; }

// The assignment that a group of the IDs makes to the set's: bit k set
// when the set's k-th ID is among them.
unsigned AssignmentOf(const IdSet *set, std::uint64_t ids) {
    unsigned n = 0;
    for (int k = 0; set->text[k] != '\0'; ++k)
        if ((ids & IdBit(set->text[k])) != 0) n |= 1u << k;
    return n;
}

// The IdSet of the IDs, whose text is given, added with the assignments of
// every group when it is new; null when memory runs out.
IdSet *IdSetOf(Check *check, std::uint64_t ids, const char *text) {
    std::uint64_t hash = Stirred(ids);
    auto same = [ids](const IdSet *set) { return set->ids == ids; };
    IdSet *set = Look<IdSet>(&check->idSets, hash, same);
    if (set != nullptr || (set = Add<IdSet>(check, &check->idSets, hash)) == nullptr) return set;
    set->ids = ids;
    std::strcpy(set->text, text);
    for (const Group *group : ListRecords<Group>(check->groups.records)) {
        unsigned n = AssignmentOf(set, group->ids);
        set->present.bits[n / 64] |= std::uint64_t{1} << (n % 64);
    }
    return set;
}

// Whether the expression of the truth table over the IDs holds for a
// configuration; keeps where it does in their IdSet, for any file and for
// the line's file.
bool HoldsForSome(Check *check, std::uint64_t ids, const char *text, const TruthTable &table, LineFile file) {
    IdSet *set = IdSetOf(check, ids, text);
    if (set == nullptr) return false;
    bool anywhere = false;
    for (int word = 0; word < 4; ++word) {
        std::uint64_t holding = table.bits[word] & set->present.bits[word];
        set->holding[AnyFile].bits[word] |= holding;
        set->holding[file].bits[word] |= holding;
        anywhere = anywhere || holding != 0;
    }
    return anywhere;
}

// Whether an expression over more IDs than a truth table covers holds for
// a configuration: worked out for each group, marking those where it does.
bool HoldsForSomeGroup(Check *check, const char *expression, LineFile file) {
    bool anywhere = false;
    for (Group *group : ListRecords<Group>(check->groups.records))
        if (FlagExpressionHolds(expression, group->name, check->moreIds))
            group->used[AnyFile] = group->used[file] = anywhere = true;
    return anywhere;
}

// The length of the run of IDs of the menu and of operators that begins
// the text of an entry, when a TAB follows it, else 0: the '|' between an
// expression and a further ID typed as a blank, which makes the ID text.
std::size_t IdsBeforeTabLength(const Check *check, std::string_view text) {
    std::size_t run = 0;
    while (run < text.size() &&
           ((IdBit(ToUpperAscii(text[run])) & check->menuSet) != 0 || std::strchr("|&-()", text[run]) != nullptr))
        ++run;
    return run < text.size() && text[run] == '\t' ? run : 0;
}

// The findings of one entry line of a file section. A line is worked out
// once over the IDs of configurations it names (every other ID is false
// for them all), as a truth table where they are few enough.
void CheckSectionLine(Check *check, const ConfigType *entry, LineFile file) {
    // A later piece of a long line is no entry.
    if (entry->continued) return;
    std::uint64_t ids = SetOf(entry->token) & check->menuSet;
    char text[TruthTableIds + 1];
    bool tabulated = std::popcount(ids) <= TruthTableIds;
    FlagStatus status;
    TruthTable table = AlwaysFalse;
    if (tabulated)
        table = TabulateFlagExpression(entry->token, TextOf(ids, text), &status);
    else
        status = FlagExpressionStatus(entry->token);
    // A bad expression has its warning.
    if (status != FlagExpressionOk) return;
    char plain[LineBufferSize];
    IdsNamedPlainly(entry->token, plain, sizeof plain);
    for (const char *id = plain; *id != '\0'; ++id)
        if (!IsKnownId(check, *id)) Find(check, entry->lineNumber, Formatted(UnknownId, *id));
    bool anywhere = tabulated ? HoldsForSome(check, ids, text, table, file)
                              : HoldsForSomeGroup(check, entry->token, file);
    if (!anywhere) FindText(check, entry->lineNumber, check->lineForNone);
    std::string_view content = EntryContent(entry);
    if (std::size_t run = IdsBeforeTabLength(check, content))
        Find(check, entry->lineNumber, Formatted(IdsBeforeTab, static_cast<int>(run), content.data()));
}

// The first section before the section whose name differs, case ignored,
// but whose DOS file is the same: one finding, that the two are one DOS
// file when their paths differ in case, else that they are written to the
// same file.
void CheckSharedPath(Check *check, const FileType *section, const char *path) {
    std::uint64_t hash = HashIgnoringCase(path);
    auto same = [path](const SharedPath *shared) { return stricmp(shared->name, path) == 0; };
    SharedPath *shared = Look<SharedPath>(&check->paths, hash, same);
    if (shared == nullptr) {
        char *copy = SpaceText(path, std::strlen(path));
        if (copy == nullptr || (shared = Add<SharedPath>(check, &check->paths, hash)) == nullptr) {
            check->memoryOut = true;
            return;
        }
        shared->name = copy;
        shared->first = section;
        return;
    }
    // The first of them all, unless it has this name: then the first renamed one.
    bool firstRenamed = stricmp(shared->first->name, section->name) != 0;
    const FileType *earlier = firstRenamed ? shared->first : shared->renamed;
    if (earlier == nullptr) return;
    char earlierPath[DrivePathSize];
    DrivePath(earlier->name, earlierPath, sizeof earlierPath);  // it has one: it is here
    bool caseDiffers = std::strcmp(earlierPath, path) != 0;
    Find(check, section->lineNumber,
         Formatted(caseDiffers ? OneDosFile : SameFile, earlier->name.get(), section->name.get()));
    if (firstRenamed && shared->renamed == nullptr) shared->renamed = section;
}

// The file of the section, as export finds it by its file name.
LineFile LineFileOf(const FileType *section) {
    for (int file = ConfigSys; file < LineFiles; ++file)
        if (SameBaseName(section->name, LineFileNames[file])) return static_cast<LineFile>(file);
    return AnyFile;
}

// The edit distance of the two texts, case ignored, where it is at most
// MaxNear, else MaxNear + 1. The right one is a file name of BootFiles.
constexpr std::size_t MaxNear = 2;
std::size_t NearDistance(std::string_view left, std::string_view right) {
    if (left.size() > right.size() + MaxNear || right.size() > left.size() + MaxNear) return MaxNear + 1;
    std::size_t row[16];  // the distances of left's prefix to each prefix of right
    for (std::size_t j = 0; j <= right.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= left.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= right.size(); ++j) {
            std::size_t above = row[j];
            bool same = ToUpperAscii(left[i - 1]) == ToUpperAscii(right[j - 1]);
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return std::min(row[right.size()], MaxNear + 1);
}

// The DOS files that boot the machine, of which a section name a little
// off is a typing slip: the section would be written to a file DOS never
// reads.
constexpr const char *BootFiles[] = {"CONFIG.SYS", "AUTOEXEC.BAT", "FDCONFIG.SYS", "FDAUTO.BAT"};

// A section whose file name is near one of BootFiles but none of them: the
// nearest, the first one of those as near.
void CheckBootFileName(Check *check, const FileType *section) {
    std::string_view base = BaseName(section->name);
    const char *nearest = nullptr;
    std::size_t least = MaxNear + 1;
    for (const char *file : BootFiles) {
        std::size_t distance = NearDistance(base, file);
        if (distance == 0) return;
        if (distance < least) {
            least = distance;
            nearest = file;
        }
    }
    if (nearest != nullptr) Find(check, section->lineNumber, Formatted(LooksLike, section->name.get(), nearest));
}

// A name that points outside the drive or that DOS cannot hold (nothing
// more is found about it), one that is not 8.3, one near a boot file's,
// and the earlier section of the same DOS file. Whether the section is a
// file of the drive.
bool CheckSectionPath(Check *check, const FileType *section) {
    char path[DrivePathSize];
    if (!DrivePath(section->name, path, sizeof path)) {
        Find(check, section->lineNumber, Formatted(PointsOutside, section->name.get()));
        return false;
    }
    DosNameVerdict verdict = JudgeDosName(section->name);
    if (DriveRefuses(verdict.fault)) {
        Find(check, section->lineNumber, Formatted(NotDosName, section->name.get()));
        return false;
    }
    if (verdict.fault == DosNameNotShort)
        Find(check, section->lineNumber,
             Formatted(NotShortName, static_cast<int>(verdict.component.size()), verdict.component.data()));
    CheckBootFileName(check, section);
    CheckSharedPath(check, section, path);
    return true;
}

// Marks the groups under whose assignment an expression tabulated over an
// IdSet holds, for each LineFile.
void MarkHoldingGroups(Check *check) {
    for (const IdSet *set : ListRecords<IdSet>(check->idSets.records))
        for (int file = AnyFile; file < LineFiles; ++file) {
            if (set->holding[file] == AlwaysFalse) continue;
            for (Group *group : ListRecords<Group>(check->groups.records))
                if (HasAssignment(set->holding[file], AssignmentOf(set, group->ids))) group->used[file] = true;
        }
}

// The configurations in no line; and those in no line of a CONFIG.SYS or
// an AUTOEXEC.BAT where another configuration has one.
void CheckConfigurationsUsed(Check *check) {
    bool anyHas[LineFiles] = {};
    for (const Group *group : ListRecords<Group>(check->groups.records))
        for (int file = AnyFile; file < LineFiles; ++file) anyHas[file] = anyHas[file] || group->used[file];
    // Every record's group is there: nothing is added.
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) {
        const Group *group = GroupOf(check, record);
        if (!group->used[AnyFile]) {
            Find(check, record->lineNumber, Formatted(ConfigurationInNoLine, record->name.get()));
            continue;
        }
        for (int file = ConfigSys; file < LineFiles; ++file)
            if (anyHas[file] && !group->used[file])
                Find(check, record->lineNumber, Formatted(NoLineInFile, record->name.get(), LineFileNames[file]));
    }
}

// The lines whose bytes DOS takes otherwise than an editor shows them: a
// UTF-8 byte-order mark is three characters to DOS, and a carriage return
// without a line feed ends no line. A CR LF that the reader's pieces cut
// in two is a line end.
void CheckLineBytes(Check *check) {
    std::int32_t number = 0;
    for (const Node *line : ListRecords<Node>(Document.LineList)) {
        std::string_view text = line->name.get();
        ++number;
        if (text.find("\xEF\xBB\xBF") != std::string_view::npos) Find(check, number, Formatted(ByteOrderMark));
        std::size_t cr = text.find('\r');
        if (cr == std::string_view::npos) continue;
        bool cutLineEnd = cr + 1 == text.size() && line->succ->succ != nullptr && line->succ->name[0] == '\n';
        if (!cutLineEnd) Find(check, number, Formatted(LoneCarriageReturn));
    }
}

// Takes each record once: the menu records, the sections and their lines,
// and the menu records again for the configurations in no line. What the
// records before had is found in the tables. An expression is tabulated
// once; the groups of configurations are walked once for each set of IDs
// that expressions name, and for each line over more IDs than a truth
// table covers.
void CheckDocument(Check *check) {
    if (!MakeTable(&check->names) || !MakeTable(&check->groups) || !MakeTable(&check->idSets) ||
        !MakeTable(&check->paths)) {
        check->memoryOut = true;
        return;
    }
    CheckLineBytes(check);
    for (const ConfigType *record : ListRecords<ConfigType>(Document.MenuList)) {
        CheckMenuRecord(check, record);
        if (GroupOf(check, record) == nullptr) return;
    }
    for (const FileType *section : ListRecords<FileType>(Document.SectionList)) {
        // The lines of a file that no drive holds boot nothing.
        LineFile file = CheckSectionPath(check, section) ? LineFileOf(section) : AnyFile;
        for (const ConfigType *entry : ListRecords<ConfigType>(&section->entries)) CheckSectionLine(check, entry, file);
        if (check->memoryOut) return;
    }
    MarkHoldingGroups(check);
    CheckConfigurationsUsed(check);
}

}  // namespace

int CheckConfigFile(const BootmixRequest *request) {
    Check check = {};
    check.findings = ListCreate(nullptr);
    check.moreIds = request->moreIds;
    check.moreSet = check.menuSet = SetOf(request->moreIds);
    check.lineForNone = SpaceText(LineForNone, std::strlen(LineForNone));
    if (check.findings == nullptr || check.lineForNone == nullptr) {
        Complain(NoMemory);
        return ExitFailure;
    }
    ReaderReport findings = {FindWarning, &check};
    bool loaded = LoadConfigForReading(request->configFile, &findings);
    if (loaded) CheckDocument(&check);
    for (HashTable *table : {&check.names, &check.groups, &check.idSets, &check.paths}) std::free(table->chains);
    if (!loaded) return ExitFailure;
    if (check.memoryOut) {
        Complain(NoMemory);
        return ExitFailure;
    }
    SortFindings(check.findings);
    for (const Finding *finding : ListRecords<Finding>(check.findings))
        PrintLine(stdout, FindingLine, ConfigPath, finding->line, finding->name.get());
    return ListIsEmpty(check.findings) ? ExitSuccess : ExitFailure;
}
