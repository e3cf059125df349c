#include "boot-tool/batchflow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "boot-tool/batch.h"
#include "support/dosstr.h"

namespace {

// What a '%' of a batch line begins: a literal '%' (one without a closing
// one), "%%", a reference to CONFIG, or one to another variable or to a
// parameter (%0 to %9), known only at boot.
enum ReferenceKind { LiteralPercent, Escape, ConfigReference, OtherReference };

struct Reference {
    ReferenceKind kind;
    int length;  // of its text in the line
};

constexpr int ConfigReferenceLength = 8;  // "%CONFIG%"

Reference ReferenceAt(const char *at) {
    if (at[1] == '%') return {Escape, 2};
    if (IsDigit(static_cast<unsigned char>(at[1]))) return {OtherReference, 2};
    const char *close = std::strchr(at + 1, '%');
    if (close == nullptr) return {LiteralPercent, 1};
    int length = static_cast<int>(close - at) + 1;
    bool config = length == ConfigReferenceLength && strnicmp(at + 1, "CONFIG", 6) == 0;
    return {config ? ConfigReference : OtherReference, length};
}

// Whether the text from from to to (the end when null) refers to CONFIG.
bool RefersToConfig(const char *from, const char *to = nullptr) {
    for (const char *c = from; *c != '\0' && (to == nullptr || c < to); ++c) {
        if (*c != '%') continue;
        Reference reference = ReferenceAt(c);
        if (reference.kind == ConfigReference) return true;
        c += reference.length - 1;
    }
    return false;
}

// Stands, in a line as the shell reads it, for the value of a variable
// that only the boot knows.
constexpr char AtBootValue = '\x01';

// A line as the shell reads it for the choice: every %CONFIG% replaced by
// the choice's value (or by AtBootValue, when the file changes CONFIG),
// every other variable by AtBootValue, "%%" by '%'. origin tells for each
// character where it comes from: its place in the line, or -1 less the
// place of the %CONFIG% whose value it is part of.
struct Expanded {
    const char *line;
    char *text;
    int *origin;
    int length;
};

void Expand(const char *line, const char *value, bool configChanges, Expanded *expanded) {
    expanded->line = line;
    int n = 0;
    auto put = [expanded, &n](char c, int origin) {
        expanded->text[n] = c;
        expanded->origin[n++] = origin;
    };
    for (int at = 0; line[at] != '\0'; ++at) {
        if (line[at] != '%') {
            put(line[at], at);
            continue;
        }
        Reference reference = ReferenceAt(line + at);
        if (reference.kind == ConfigReference && !configChanges)
            for (const char *c = value; *c != '\0'; ++c) put(*c, -1 - at);
        else if (reference.kind == LiteralPercent || reference.kind == Escape)
            put('%', at);
        else
            put(AtBootValue, at);
        at += reference.length - 1;
    }
    expanded->text[n] = '\0';
    expanded->length = n;
}

// The place in the line of the character at p of the expanded text; -1
// when p stands inside the value of a %CONFIG%, not at its start.
int PlaceInLine(const Expanded &expanded, const char *p) {
    int at = static_cast<int>(p - expanded.text);
    if (at == expanded.length) return static_cast<int>(std::strlen(expanded.line));
    int origin = expanded.origin[at];
    if (origin >= 0) return origin;
    return at > 0 && expanded.origin[at - 1] == origin ? -1 : -1 - origin;
}

// What a condition before a command does.
enum Test { Holds, Fails, AtBoot };

// A condition of a batch line that stands before its command: IF [NOT]
// ERRORLEVEL n, IF [NOT] EXIST file, IF [/I] [NOT] a==b (FreeCOM's /I
// ignores case), FOR %%v IN (set) DO.
struct Condition {
    const char *next;  // where the text after it begins, its separators skipped
    bool comparison;   // a==b, which the choice may decide
    bool negated, ignoreCase;
    const char *left, *leftEnd, *right, *rightEnd;  // comparison: its operands
};

// The end of an operand of IF's comparison: COMMAND.COM ends it at a
// separator; FreeCOM at a blank or "==" outside quotes.
const char *OperandEnd(BatchShell shell, const char *at) {
    if (shell == CommandCom) {
        while (*at != '\0' && !IsSeparator(*at)) ++at;
        return at;
    }
    bool quoted = false;
    for (; *at != '\0'; ++at) {
        if (*at == '"') quoted = !quoted;
        if (!quoted && (*at == ' ' || *at == '\t' || std::strncmp(at, "==", 2) == 0)) break;
    }
    return at;
}

const char *SkipBlanks(const char *text) {
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

// Skips FreeCOM's /I, noting it.
const char *SkipCaseOption(BatchShell shell, const char *text, Condition *condition) {
    if (shell != FreeCom || text[0] != '/' || ToUpperAscii(text[1]) != 'I' || !IsSeparator(text[2])) return text;
    condition->ignoreCase = true;
    return SkipSeparators(text + 2);
}

// Reads the operands of IF after the word: false when the shell reads no
// condition there that it knows.
bool ReadIf(BatchShell shell, const char *text, Condition *condition) {
    text = SkipCaseOption(shell, SkipSeparators(text), condition);
    if (IsWord(text, "NOT")) {
        condition->negated = true;
        text = SkipCaseOption(shell, SkipSeparators(text + 3), condition);
    }
    if (IsWord(text, "ERRORLEVEL") || IsWord(text, "EXIST")) {
        const char *operand = SkipSeparators(WordEnd(text)), *end = operand;
        while (*end != '\0' && !IsSeparator(*end)) ++end;
        if (end == operand || std::memchr(operand, '"', static_cast<std::size_t>(end - operand)) != nullptr)
            return false;
        condition->next = SkipSeparators(end);
        return true;
    }
    condition->comparison = true;
    condition->left = text;
    condition->leftEnd = OperandEnd(shell, text);
    const char *equals = SkipBlanks(condition->leftEnd);
    if (std::strncmp(equals, "==", 2) != 0) return false;
    condition->right = SkipBlanks(equals + 2);
    condition->rightEnd = OperandEnd(shell, condition->right);
    condition->next = SkipSeparators(condition->rightEnd);
    return true;
}

// Reads FOR %%v IN (set) DO after the word FOR: false when there is no DO
// after the set, or a quote stands before it.
bool ReadFor(const char *text, Condition *condition) {
    const char *close = std::strchr(text, ')');
    if (close == nullptr || std::memchr(text, '"', static_cast<std::size_t>(close - text)) != nullptr) return false;
    const char *word = SkipSeparators(close + 1);
    if (!IsWord(word, "DO")) return false;
    condition->next = SkipSeparators(word + 2);
    return true;
}

// Reads the condition that begins the command text; false when it begins
// none that the shell knows.
bool ReadCondition(BatchShell shell, const char *command, Condition *condition) {
    *condition = {};
    if (IsWord(command, "IF")) return ReadIf(shell, WordEnd(command), condition);
    if (IsWord(command, "FOR")) return ReadFor(WordEnd(command), condition);
    return false;
}

// The command of the line after all its conditions.
const char *FinalCommand(BatchShell shell, const char *text) {
    Condition condition;
    const char *command = CommandStart(text);
    while (ReadCondition(shell, command, &condition)) command = CommandStart(condition.next);
    return command;
}

// Whether a line of the file gives CONFIG a value of its own: then no test
// of CONFIG can be decided from the choice.
bool ChangesConfig(BatchShell shell, const char *const *lines, int count) {
    for (int i = 0; i < count; ++i) {
        const char *command = FinalCommand(shell, lines[i]);
        if (IsWord(command, "SET") && SetsConfig(WordEnd(command))) return true;
    }
    return false;
}

// A label as the shell reads it: COMMAND.COM skips blanks after the ':',
// ends the name at a separator and compares 8 characters; FreeCOM reads
// the name right after the ':' up to white space and compares it whole;
// both ignore case.
struct Label {
    const char *name;
    int length;
};

bool EndsLabel(BatchShell shell, char c) {
    return c == '\0' || (shell == FreeCom ? IsWhiteSpace(static_cast<unsigned char>(c)) : IsSeparator(c));
}

Label ReadLabelName(BatchShell shell, const char *afterColon) {
    const char *name = shell == CommandCom ? SkipWhiteSpace(afterColon) : afterColon, *end = name;
    while (!EndsLabel(shell, *end)) ++end;
    return {name, static_cast<int>(end - name)};
}

bool SameLabel(BatchShell shell, Label one, Label other) {
    if (shell == CommandCom) {
        if (one.length > LabelLength) one.length = LabelLength;
        if (other.length > LabelLength) other.length = LabelLength;
    }
    return one.length > 0 && one.length == other.length &&
           strnicmp(one.name, other.name, static_cast<std::size_t>(one.length)) == 0;
}

// How the line leaves the run when its command runs.
enum Jump { NoJump, ToLabel, ToUnknownLabel, EndsFile };

// What the choice makes of a line of the file.
struct LineFlow {
    bool blank, isLabel;
    // A label line: its name, whether no earlier label has that name, and
    // whether it is a "::" comment.
    Label label;
    bool firstLabel, comment;
    // A command line.
    bool runs;         // false: a test of CONFIG fails, and the line runs nothing
    bool conditional;  // a condition that the boot decides stands before its command
    bool decided;      // a test of CONFIG held, or its GOTO names %CONFIG%
    bool isGoto, setsConfig;
    bool isRemark;  // REM: what it holds of CONFIG changes nothing
    Jump jump;
    int target;               // ToLabel: the line of the label, or -1 when there is none
    char *keptText;           // the text the choice keeps, when it is not the line's own
    std::string_view inCase;  // a text compared with CONFIG that differs from it only in case
    bool keep;
};

// The run over the file for one choice.
struct Flow {
    const char *const *lines;
    int count;
    BatchShell shell;
    const char *value;  // CONFIG's, "" when it is unset
    bool configUnset, configChanges;
    LineFlow *flows;
    int *labels;  // the lines of the labels, in order
    int labelCount;
    Expanded expanded;
    char *scratch;  // the kept text being made
    int *queue;
    bool *reachable;
};

// The label line whose label the GOTO goes to: the first that agrees, or
// -1.
int FindLabel(const Flow *flow, Label target) {
    for (int i = 0; i < flow->labelCount; ++i)
        if (SameLabel(flow->shell, flow->flows[flow->labels[i]].label, target)) return flow->labels[i];
    return -1;
}

void ReadLabelLine(Flow *flow, int i, const char *colon) {
    LineFlow &line = flow->flows[i];
    line.isLabel = true;
    line.comment = colon[1] == ':';
    line.label = ReadLabelName(flow->shell, colon + 1);
    line.firstLabel = line.label.length > 0 && FindLabel(flow, line.label) < 0;
    flow->labels[flow->labelCount++] = i;
}

bool SameBytes(const char *a, const char *aEnd, const char *b, const char *bEnd, bool ignoreCase) {
    std::size_t length = static_cast<std::size_t>(aEnd - a);
    if (length != static_cast<std::size_t>(bEnd - b)) return false;
    return ignoreCase ? strnicmp(a, b, length) == 0 : std::memcmp(a, b, length) == 0;
}

bool HoldsValue(const Expanded &e, const char *from, const char *to) {
    for (const char *p = from; p < to; ++p)
        if (e.origin[p - e.text] < 0) return true;
    return false;
}

// The text a comparison compares CONFIG with, in the line: the operand
// that holds no part of CONFIG's value, less what stands around the value
// in the other ("%CONFIG%"=="x" compares it with x). Empty when both
// operands hold a part of it.
std::string_view ComparedText(const Expanded &e, const Condition &condition) {
    bool leftHolds = HoldsValue(e, condition.left, condition.leftEnd);
    const char *with = leftHolds ? condition.left : condition.right;
    const char *withEnd = leftHolds ? condition.leftEnd : condition.rightEnd;
    const char *other = leftHolds ? condition.right : condition.left;
    const char *otherEnd = leftHolds ? condition.rightEnd : condition.leftEnd;
    if (HoldsValue(e, other, otherEnd)) return {};
    const char *first = with, *last = withEnd;
    while (first < withEnd && e.origin[first - e.text] >= 0) ++first;
    while (last > first && e.origin[last - 1 - e.text] >= 0) --last;
    std::size_t before = static_cast<std::size_t>(first - with), after = static_cast<std::size_t>(withEnd - last);
    if (static_cast<std::size_t>(otherEnd - other) >= before + after && std::memcmp(other, with, before) == 0 &&
        std::memcmp(otherEnd - after, last, after) == 0) {
        other += before;
        otherEnd -= after;
    }
    return {e.line + PlaceInLine(e, other), static_cast<std::size_t>(otherEnd - other)};
}

// What the comparison that begins at start does for the choice: it is
// decided when its text holds a %CONFIG% and nothing else that only the
// boot knows. An empty operand is a syntax error: the line runs nothing.
Test DecideComparison(const Flow *flow, LineFlow *line, const char *start, const Condition &condition) {
    const Expanded &e = flow->expanded;
    int from = PlaceInLine(e, start), to = PlaceInLine(e, condition.next);
    std::size_t length = static_cast<std::size_t>(condition.next - start);
    if (from < 0 || to < 0 || std::memchr(start, AtBootValue, length) != nullptr) return AtBoot;
    if (!RefersToConfig(e.line + from, e.line + to)) return AtBoot;
    if (condition.left == condition.leftEnd || condition.right == condition.rightEnd) return Fails;
    bool same = SameBytes(condition.left, condition.leftEnd, condition.right, condition.rightEnd, condition.ignoreCase);
    if (!same && !flow->configUnset && line->inCase.empty() &&
        SameBytes(condition.left, condition.leftEnd, condition.right, condition.rightEnd, true))
        line->inCase = ComparedText(e, condition);
    return same != condition.negated ? Holds : Fails;
}

// Where the kept text of a line is made: the line's own text, with the
// pieces that the choice decides taken out.
struct KeptText {
    char *text;
    int length;
    int from;  // the place in the line from which the text is still to be copied
    bool changed;
};

void CopyUpTo(KeptText *kept, const char *line, int to) {
    std::memcpy(kept->text + kept->length, line + kept->from, static_cast<std::size_t>(to - kept->from));
    kept->length += to - kept->from;
}

// Takes the piece from from to to of the line out of the kept text.
void LeaveOut(KeptText *kept, const char *line, int from, int to) {
    CopyUpTo(kept, line, from);
    kept->from = to;
    kept->changed = true;
}

// The jump of GOTO, from its operands in the expanded text; a GOTO that
// names %CONFIG% alone is decided, and its kept text names the label.
void ReadGoto(Flow *flow, LineFlow *line, KeptText *kept, const char *operands) {
    const Expanded &e = flow->expanded;
    const char *target = SkipSeparators(operands);
    if (*target == ':') ++target;
    Label label = ReadLabelName(flow->shell, target);
    line->isGoto = true;
    if (std::memchr(label.name, AtBootValue, static_cast<std::size_t>(label.length)) != nullptr ||
        std::memchr(label.name, '%', static_cast<std::size_t>(label.length)) != nullptr) {
        line->jump = ToUnknownLabel;
        return;
    }
    line->jump = label.length == 0 ? EndsFile : ToLabel;
    line->target = label.length == 0 ? -1 : FindLabel(flow, label);
    // The operand as the line writes it: %CONFIG% alone decides the jump.
    int at = PlaceInLine(e, operands);
    if (at < 0 || flow->configChanges) return;
    const char *reference = SkipSeparators(e.line + at);
    if (*reference == ':') ++reference;
    if (flow->shell == CommandCom) reference = SkipWhiteSpace(reference);
    if (*reference != '%' || ReferenceAt(reference).kind != ConfigReference) return;
    // The label read must be of CONFIG's value alone.
    int from = static_cast<int>(reference - e.line);
    for (int k = 0; k < label.length; ++k)
        if (e.origin[label.name - e.text + k] != -1 - from) return;
    line->decided = true;
    // The label as its line writes it, else as the GOTO reads it; GOTO
    // alone when it names none.
    Label named = line->target >= 0 ? flow->flows[line->target].label : label;
    int end = from + ConfigReferenceLength;
    LeaveOut(kept, e.line, named.length > 0 ? from : at, end);
    std::memcpy(kept->text + kept->length, named.name, static_cast<std::size_t>(named.length));
    kept->length += named.length;
    // The label ended inside the value: it must end here too.
    if (!EndsLabel(flow->shell, e.line[end])) kept->text[kept->length++] = ' ';
}

// Whether the command runs another batch file, which never returns: its
// name ends in .BAT.
bool RunsBatchFile(const char *command) {
    const char *end = command;
    while (*end != '\0' && !IsSeparator(*end)) ++end;
    return end - command > 4 && strnicmp(end - 4, ".BAT", 4) == 0 &&
           std::memchr(command, AtBootValue, static_cast<std::size_t>(end - command)) == nullptr;
}

// Reads a line that runs a command: its conditions, decided or not, its
// command and where it leads. False when memory runs out.
bool ReadCommandLine(Flow *flow, int i) {
    LineFlow *line = &flow->flows[i];
    Expand(flow->lines[i], flow->value, flow->configChanges, &flow->expanded);
    const Expanded &e = flow->expanded;
    KeptText kept = {flow->scratch, 0, 0, false};
    line->runs = true;
    const char *command = CommandStart(e.text);
    Condition condition;
    while (ReadCondition(flow->shell, command, &condition)) {
        Test test = condition.comparison ? DecideComparison(flow, line, command, condition) : AtBoot;
        if (test == Fails) line->runs = false;
        if (test == AtBoot) line->conditional = true;
        if (test == Holds) {
            line->decided = true;
            LeaveOut(&kept, e.line, PlaceInLine(e, command), PlaceInLine(e, condition.next));
        }
        command = CommandStart(condition.next);
    }
    // IF with an empty CONFIG before its == is a syntax error: the line runs nothing.
    int place = PlaceInLine(e, command);
    if (condition.comparison && flow->value[0] == '\0' && !flow->configChanges && IsWord(command, "IF") && place >= 0 &&
        std::strchr(command, AtBootValue) == nullptr && RefersToConfig(e.line + place))
        line->runs = false;
    const char *operands = WordEnd(command);
    line->setsConfig = IsWord(command, "SET") && SetsConfig(operands);
    line->isRemark = IsWord(command, "REM");
    if (IsWord(command, "GOTO"))
        ReadGoto(flow, line, &kept, operands);
    else if (RunsBatchFile(command))
        line->jump = EndsFile;
    if (!kept.changed) return true;
    CopyUpTo(&kept, e.line, static_cast<int>(std::strlen(e.line)));
    kept.text[kept.length] = '\0';
    // A command that begins with ':' would make a label of the line: the
    // line stays as it is.
    if (*SkipWhiteSpace(kept.text) == ':') return true;
    // A test that holds with no command after it runs nothing.
    if (*SkipWhiteSpace(kept.text) == '\0') line->runs = false;
    line->keptText = static_cast<char *>(std::malloc(static_cast<std::size_t>(kept.length) + 1));
    if (line->keptText == nullptr) return false;
    std::memcpy(line->keptText, kept.text, static_cast<std::size_t>(kept.length) + 1);
    return true;
}

// Reads every line: the labels first, so that a GOTO finds a label after it.
bool ReadLines(Flow *flow) {
    for (int i = 0; i < flow->count; ++i) {
        const char *text = SkipWhiteSpace(flow->lines[i]);
        if (*text == '\0') flow->flows[i].blank = true;
        if (*text == ':') ReadLabelLine(flow, i, text);
    }
    for (int i = 0; i < flow->count; ++i)
        if (!flow->flows[i].blank && !flow->flows[i].isLabel && !ReadCommandLine(flow, i)) return false;
    return true;
}

// Whether running the line's command may jump.
bool Jumps(const LineFlow &line) { return !line.blank && !line.isLabel && line.runs && line.jump != NoJump; }

// Marks every line the choice can reach from the first, whatever the boot
// decides.
void Reach(Flow *flow) {
    int head = 0, tail = 0;
    auto visit = [flow, &tail](int i) {
        if (i < 0 || i >= flow->count || flow->reachable[i]) return;
        flow->reachable[i] = true;
        flow->queue[tail++] = i;
    };
    visit(0);
    while (head < tail) {
        int i = flow->queue[head++];
        const LineFlow &line = flow->flows[i];
        if (!Jumps(line) || line.conditional) visit(i + 1);
        if (!Jumps(line)) continue;
        if (line.jump == ToLabel) visit(line.target);
        if (line.jump == ToUnknownLabel)
            for (int l = 0; l < flow->labelCount; ++l)
                if (flow->flows[flow->labels[l]].firstLabel) visit(flow->labels[l]);
    }
}

// Whether the line is a decided GOTO that the choice can leave out: it
// goes to a label further on, and the lines it skips are lines the choice
// never reaches. One that ends the file stays, as its end does ("Label not
// found").
bool SkipsNothingReached(const Flow *flow, int i) {
    const LineFlow &line = flow->flows[i];
    if (!line.isGoto || !line.decided || line.conditional || line.jump != ToLabel || line.target < i) return false;
    for (int j = i + 1; j < line.target; ++j)
        if (flow->reachable[j]) return false;
    return true;
}

// Decides which lines the choice keeps: the commands it runs, but a
// decided GOTO that skips nothing reached; the labels that a kept jump
// goes to; the "::" comments it passes.
void ChooseKept(Flow *flow) {
    bool anyLabel = false;
    for (int i = 0; i < flow->count; ++i) {
        LineFlow &line = flow->flows[i];
        if (line.blank || line.isLabel || !flow->reachable[i]) continue;
        line.keep = line.runs && !SkipsNothingReached(flow, i);
        if (line.keep && line.jump == ToLabel && line.target >= 0) flow->flows[line.target].keep = true;
        if (line.keep && line.jump == ToUnknownLabel) anyLabel = true;
    }
    for (int l = 0; l < flow->labelCount; ++l) {
        LineFlow &label = flow->flows[flow->labels[l]];
        if ((anyLabel && label.firstLabel) || (label.comment && flow->reachable[flow->labels[l]])) label.keep = true;
    }
}

// The text the choice keeps of a command line.
const char *TextKept(const Flow *flow, int i) {
    const char *text = flow->flows[i].keptText;
    return text != nullptr ? text : flow->lines[i];
}

// Reports what the command line that the choice reaches does with CONFIG.
void RemarkOn(const Flow *flow, int i, const BatchReport *report) {
    const LineFlow &line = flow->flows[i];
    if (report == nullptr) return;
    if (!line.inCase.empty()) report->remark(report->context, {i + 1, ComparesInCase, line.inCase, flow->value});
    if (line.keep && !line.isRemark && (line.setsConfig || RefersToConfig(TextKept(flow, i))))
        report->remark(report->context, {i + 1, UsesConfig, {}, {}});
}

// Marks the lines the choice reaches, appends the kept ones to the list
// and reports the remarks, in file order. False when memory runs out.
bool PutKept(const Flow *flow, List *kept, bool *reached, const BatchReport *report) {
    for (int i = 0; i < flow->count; ++i) {
        const LineFlow &line = flow->flows[i];
        if (!flow->reachable[i]) continue;
        reached[i] = true;
        if (!line.blank && !line.isLabel) RemarkOn(flow, i, report);
        if (!line.keep) continue;
        auto *record = NodeCreateAs<BatchLine>(nullptr);
        if (record == nullptr || !NodeJoinName(record, "", TextKept(flow, i), "\n")) return false;
        record->line = i + 1;
        ListAddTail(kept, record);
    }
    return true;
}

// The memory of the run, from the longest line and CONFIG's value.
bool Allocate(Flow *flow) {
    std::size_t longest = 0, value = std::strlen(flow->value);
    for (int i = 0; i < flow->count; ++i) longest = std::max(longest, std::strlen(flow->lines[i]));
    // Every %CONFIG% is 8 characters of the line.
    std::size_t expanded = longest + (longest / ConfigReferenceLength + 1) * value + 1;
    std::size_t lines = static_cast<std::size_t>(flow->count) + 1;
    flow->flows = static_cast<LineFlow *>(std::calloc(lines, sizeof(LineFlow)));
    flow->labels = static_cast<int *>(std::calloc(lines, sizeof(int)));
    flow->queue = static_cast<int *>(std::calloc(lines, sizeof(int)));
    flow->reachable = static_cast<bool *>(std::calloc(lines, sizeof(bool)));
    flow->expanded.text = static_cast<char *>(std::malloc(expanded));
    flow->expanded.origin = static_cast<int *>(std::malloc(expanded * sizeof(int)));
    flow->scratch = static_cast<char *>(std::malloc(longest + expanded));
    return flow->flows != nullptr && flow->labels != nullptr && flow->queue != nullptr && flow->reachable != nullptr &&
           flow->expanded.text != nullptr && flow->expanded.origin != nullptr && flow->scratch != nullptr;
}

void Release(Flow *flow) {
    for (int i = 0; flow->flows != nullptr && i < flow->count; ++i) std::free(flow->flows[i].keptText);
    std::free(flow->flows);
    std::free(flow->labels);
    std::free(flow->queue);
    std::free(flow->reachable);
    std::free(flow->expanded.text);
    std::free(flow->expanded.origin);
    std::free(flow->scratch);
}

}  // namespace

bool ChoiceBatchLines(const char *const *lines, int count, BatchShell shell, const char *config, List *kept,
                      bool *reached, const BatchReport *report, Failure *failure) {
    Flow flow = {};
    flow.lines = lines;
    flow.count = count;
    flow.shell = shell;
    flow.value = config != nullptr ? config : "";
    flow.configUnset = config == nullptr;
    flow.configChanges = ChangesConfig(shell, lines, count);
    bool done = Allocate(&flow) && ReadLines(&flow);
    if (done) {
        Reach(&flow);
        ChooseKept(&flow);
        done = PutKept(&flow, kept, reached, report);
    }
    Release(&flow);
    return done || SetFailure(failure, Failed::Memory);
}
