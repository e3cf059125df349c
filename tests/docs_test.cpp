// The documentation agrees with the programs: the sessions of BOOTMIX.DOC
// are run and their output compared, the help listings and the manual
// pages' option lists are checked against the programs, the pages format
// cleanly, and an install holds every file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/scenario.h"
#include "harness/tooltexts.h"

namespace {

const std::string Source = BOOTMIX_SOURCE_DIR;
const std::string Prompt = "    C:\\BOOT>";
const std::string ShellPrompt = "    $ ";  // a Unix shell where the programs are installed
const std::string NotChanged = "Configuration file not changed.";
const std::string KeyPrompt = "Press any key to continue or ESC to quit.";

std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A line as the screen shows it: TABs become blanks up to the next
// column that is a multiple of 8.
std::string ExpandTabs(const std::string &line) {
    std::string shown;
    for (char c : line) {
        if (c == '\t')
            shown.append(8 - shown.size() % 8, ' ');
        else
            shown += c;
    }
    return shown;
}

// Text as the documentation shows it: lines with expanded TABs, the
// empty lines at the end left out.
std::vector<std::string> Shown(const std::string &text) {
    std::vector<std::string> lines;
    for (const std::string &line : SplitLines(text)) lines.push_back(ExpandTabs(line));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Splits a typed command into words; double quotes group words.
std::vector<std::string> Words(const std::string &command) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::string Upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One typed command of a session and what the document shows under it.
struct Step {
    std::string command;
    std::vector<std::string> shown;
    bool shell = false;  // typed at a Unix shell, not at the DOS prompt
};

bool IsPrompt(const std::string &line) { return line.rfind(Prompt, 0) == 0 || line.rfind(ShellPrompt, 0) == 0; }

// A chapter of the document: its title and its session.
struct Chapter {
    std::string title;
    std::vector<std::string> lines;
    std::vector<Step> steps;
};

// The chapters: a title line "N. TITLE" underlined with '='.
std::vector<Chapter> Chapters(const std::vector<std::string> &lines) {
    std::vector<Chapter> chapters(1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        bool underlined = i + 1 < lines.size() && !lines[i + 1].empty() &&
                          lines[i + 1].find_first_not_of('=') == std::string::npos;
        if (underlined && !line.empty() && std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(' ')])))
            chapters.push_back({line, {}, {}});
        chapters.back().lines.push_back(line);
    }
    for (Chapter &chapter : chapters) {
        const auto &body = chapter.lines;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (!IsPrompt(body[i])) continue;
            bool shell = body[i].rfind(ShellPrompt, 0) == 0;
            Step step{body[i].substr((shell ? ShellPrompt : Prompt).size()), {}, shell};
            while (i + 1 < body.size() && !IsPrompt(body[i + 1]) &&
                   (body[i + 1].empty() || body[i + 1].rfind("    ", 0) == 0))
                step.shown.push_back(body[++i].empty() ? "" : body[i].substr(4));
            while (!step.shown.empty() && step.shown.back().empty()) step.shown.pop_back();
            chapter.steps.push_back(step);
        }
    }
    return chapters;
}

std::vector<std::string> DocLines() { return SplitLines(harness::ReadBytes(Source + "/BOOTMIX.DOC")); }

// The directory that holds a program.
std::string DirectoryOf(const std::string &program) { return program.substr(0, program.rfind('/')); }

// Runs one chapter's session in a fresh directory and compares every step.
class Session {
public:
    // The real start-up files, in the folder corpus, for the sessions that
    // show them.
    Session() {
        for (const char *name :
             {"msdos622-menu-config.sys", "msdos622-menu-autoexec.bat", "svardos-config.sys", "svardos-autoexec.bat"})
            harness::Make(dir,
                          {std::string("corpus/") + name, harness::ReadBytes(std::string(CORPUS_DIR) + "/" + name)});
    }

    void Play(const Step &step) {
        SCOPED_TRACE((step.shell ? "$ " : "C:\\BOOT>") + step.command);
        if (step.shell) return Shell(step);
        std::vector<std::string> words = Words(step.command);
        ASSERT_FALSE(words.empty());
        const std::string verb = Upper(words[0]);
        if (verb == "TYPE") {
            Type(words.at(1), step.shown);
        } else if (verb == "SET") {
            std::string setting = step.command.substr(4);
            std::size_t equals = setting.find('=');
            ASSERT_NE(equals, std::string::npos);
            std::string name = setting.substr(0, equals), value = setting.substr(equals + 1);
            if (value.empty())
                environment.erase(name);
            else
                environment[name] = value;
            EXPECT_TRUE(step.shown.empty());
        } else if (verb == "MD") {
            ASSERT_EQ(mkdir((dir / words.at(1)).c_str(), 0777), 0);
            EXPECT_TRUE(step.shown.empty());
        } else if (verb == "IF") {
            // IF ERRORLEVEL n ECHO text
            ASSERT_EQ(Upper(words.at(1)), "ERRORLEVEL");
            ASSERT_EQ(Upper(words.at(3)), "ECHO");
            std::string text = step.command.substr(step.command.find(words[3]) + 5);
            std::vector<std::string> expected;
            if (lastExit >= std::stoi(words[2])) expected.push_back(text);
            EXPECT_EQ(step.shown, expected);
        } else if (verb == "ENMIX" || verb == "UNMIX") {
            Program(verb == "ENMIX" ? ENMIX : UNMIX, words, step.shown);
        } else {
            FAIL() << "the tests do not know the command " << words[0];
        }
    }

private:
    harness::ScratchDir dir;
    std::map<std::string, std::string> environment;
    int lastExit = 0;

    // A shell command runs as typed in /bin/sh, with the programs on the
    // shell's PATH and none of the DOS session's settings. What it prints
    // on standard error is not shown: a command whose messages the
    // document shows sends them to the output with 2>&1, as a user would.
    void Shell(const Step &step) {
        const std::string programs = DirectoryOf(ENMIX) + ":" + DirectoryOf(UNMIX) + ":" + DirectoryOf(BOOTMIX);
        harness::Outcome outcome = harness::Run({"/bin/sh", "-c", step.command}, "", dir.path,
                                                {"PATH=" + programs + ":/usr/bin:/bin"});
        lastExit = outcome.exitCode;
        EXPECT_EQ(outcome.errors, "");
        std::string printed, screen;
        for (const std::string &line : Shown(outcome.output)) printed += line + "\n";
        for (const std::string &line : step.shown) screen += line + "\n";
        EXPECT_EQ(printed, screen);
    }

    // A file shown for the first time is one the user wrote: it is made.
    void Type(const std::string &name, const std::vector<std::string> &shown) {
        if (!harness::Exists(dir / name)) {
            std::string bytes;
            for (const std::string &line : shown) bytes += line + "\r\n";
            harness::WriteBytes(dir / name, bytes);
        }
        EXPECT_EQ(Shown(harness::ReadBytes(dir / name)), shown);
    }

    // The answers behind question marks are the input; the key after the
    // warnings is ESC where the run stops there, else a blank.
    void Program(const std::string &path, std::vector<std::string> words, const std::vector<std::string> &shown) {
        std::string input, screen;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::string &line = shown[i];
            bool question = line.rfind("Delete configuration \"", 0) == 0 || line.rfind("You specified '", 0) == 0;
            std::size_t mark = line.rfind("? ");
            if (question && mark != std::string::npos) {
                input += line.substr(mark + 2) + "\n";
                screen += line.substr(0, mark + 2);
                continue;
            }
            if (line == KeyPrompt) input += i + 1 < shown.size() && shown[i + 1] == NotChanged ? "\x1b" : " ";
            screen += line + "\n";
        }
        words[0] = path;
        std::vector<std::string> env;
        for (const auto &[name, value] : environment) env.push_back(name + "=" + value);
        harness::Outcome outcome = harness::Run(words, input, dir.path, env);
        lastExit = outcome.exitCode;
        EXPECT_EQ(outcome.errors, "");
        // Compared line by line after expanding TABs, as the screen shows it.
        std::string printed;
        for (const std::string &line : Shown(outcome.output)) printed += line + "\n";
        EXPECT_EQ(printed, screen);
    }
};

TEST(BootmixDoc, IsADosTextFileOfShortLines) {
    const std::string bytes = harness::ReadBytes(Source + "/BOOTMIX.DOC");
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    int number = 1;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "line " << number << " has no CR LF";
        std::string line = bytes.substr(start, end - start);
        EXPECT_LE(line.size(), 78u) << "line " << number;
        for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "line " << number << " holds the byte " << int(c & 0xff);
        start = end + 2;
        ++number;
    }
}

TEST(BootmixDoc, SessionsShowWhatTheProgramsPrint) {
    std::vector<std::string> played;
    for (const Chapter &chapter : Chapters(DocLines())) {
        if (chapter.steps.empty()) continue;
        SCOPED_TRACE(chapter.title);
        played.push_back(chapter.title);
        Session session;
        for (const Step &step : chapter.steps) session.Play(step);
    }
    // A chapter whose prompts were mistyped would silently drop out.
    EXPECT_EQ(played, (std::vector<std::string>{
                          "3. A first session: two configurations and back",
                          "4. The configuration file",
                          "5. Flag expressions",
                          "6. Enmix: add a configuration",
                          "7. Unmix: delete a configuration",
                          "8. Bootmix: list, show, write, check and export",
                          "9. Using the file: a DOS drive, a disk image, a shared file",
                          "10. Booting with the menu of MS-DOS 6 or FreeDOS",
                          "11. Which configuration file the tools use",
                          "12. Messages and what to do about them",
                          "14. Bringing in a boot menu: import",
                      }));
}

// The help listing of a program, from its own '--help'.
std::string HelpListing(const std::string &program) { return harness::Run({program, "--help"}).output; }

TEST(HelpListing, IsTheSameForQuestionMarkAndDashDashHelp) {
    for (const std::string program : {ENMIX, UNMIX}) {
        SCOPED_TRACE(program);
        harness::Outcome help = harness::Run({program, "--help"});
        harness::Outcome question = harness::Run({program, "Name", "?"});
        harness::Outcome alone = harness::Run({program, "?"});
        EXPECT_EQ(help.exitCode, 1);
        EXPECT_EQ(question.exitCode, 1);
        EXPECT_EQ(alone.exitCode, 1);
        EXPECT_EQ(question.output, help.output);
        // The banner, the parser's error, then the same listing.
        const std::string banner = help.output.substr(0, help.output.find("\n\n") + 2);
        EXPECT_EQ(alone.output, banner + "ERROR: Required Argument Missing\n" + help.output.substr(banner.size()));
    }
}

TEST(HelpListing, EndsWithThePointerToBootmixDoc) {
    EXPECT_EQ(HelpListing(ENMIX), harness::kEnmixBanner + harness::kEnmixHelp);
    EXPECT_EQ(HelpListing(UNMIX), harness::kUnmixBanner + harness::kUnmixHelp);
    const std::string help = HelpListing(BOOTMIX);
    const std::string pointer = "See Bootmix(1) and BOOTMIX.DOC for complete documentation.\n";
    ASSERT_GE(help.size(), pointer.size());
    EXPECT_EQ(help.substr(help.size() - pointer.size()), pointer);
    EXPECT_EQ(harness::Run({BOOTMIX, "-h"}).output, help);
}

// The options of a help listing: the first word of each line of the
// option column that begins with '-' or '?', cut before a '<', and the
// words that a comma joins to it ("-h, --help").
std::set<std::string> ListedOptions(const std::string &listing) {
    std::set<std::string> options;
    for (const std::string &raw : SplitLines(listing)) {
        std::string line = ExpandTabs(raw);
        std::size_t first = line.find_first_not_of(' ');
        if (first == 0 || first == std::string::npos || (line[first] != '-' && line[first] != '?')) continue;
        for (std::size_t start = first;;) {
            std::size_t end = line.find_first_of(" <,", start);
            options.insert(line.substr(start, end - start));
            if (end == std::string::npos || line.compare(end, 2, ", ") != 0) break;
            start = end + 2;
        }
    }
    return options;
}

// Removes the font and character escapes of roff text.
std::string PlainRoff(const std::string &text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            if (text[i] != '"') plain += text[i];
            continue;
        }
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == 'f') {
            i += 2;  // \fB, \fR, \fI
        } else if (next == 'c' || next == '&') {
            ++i;
        } else {
            plain += next == 'e' ? '\\' : next;
            ++i;
        }
    }
    return plain;
}

// The options of a manual page: the first word of each tag of OPTIONS.
std::set<std::string> PageOptions(const std::string &page) {
    std::set<std::string> options;
    std::vector<std::string> lines = SplitLines(harness::ReadBytes(Source + "/man/" + page));
    bool inOptions = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(".SH", 0) == 0) inOptions = lines[i] == ".SH OPTIONS";
        if (!inOptions || (lines[i] != ".TP" && lines[i] != ".TQ") || i + 1 >= lines.size()) continue;
        std::string tag = lines[i + 1];
        tag = PlainRoff(tag.substr(tag.find(' ') + 1));
        options.insert(tag.substr(0, tag.find(' ')));
    }
    return options;
}

// The options that BOOTMIX.DOC lists in a chapter: lines that begin with
// two blanks and an option, cut before '<'.
std::set<std::string> DocOptions(const std::string &titleStart) {
    std::set<std::string> options;
    for (const Chapter &chapter : Chapters(DocLines())) {
        if (chapter.title.find(titleStart) == std::string::npos) continue;
        for (const std::string &line : chapter.lines) {
            if (line.size() < 3 || line.rfind("  ", 0) != 0 || (line[2] != '-' && line[2] != '?')) continue;
            if (line[2] == '-' && line[3] == ' ') continue;
            options.insert(line.substr(2, line.find_first_of(" <", 2) - 2));
        }
    }
    return options;
}

TEST(OptionLists, AgreeWithTheProgramsHelp) {
    const std::set<std::string> enmix = ListedOptions(HelpListing(ENMIX));
    const std::set<std::string> unmix = ListedOptions(HelpListing(UNMIX));
    EXPECT_EQ(enmix, (std::set<std::string>{"-C", "-Q", "-S", "-R", "?"}));
    EXPECT_EQ(unmix, (std::set<std::string>{"-C", "?"}));
    // Both also take what the listing does not name: the other ways to ask
    // for help, the version and the end of the options.
    std::set<std::string> enmixAll = enmix, unmixAll = unmix;
    for (const char *option : {"--help", "-h", "-?", "--version", "--"}) {
        enmixAll.insert(option);
        unmixAll.insert(option);
    }
    EXPECT_EQ(PageOptions("Enmix.1"), enmixAll);
    EXPECT_EQ(PageOptions("Unmix.1"), unmixAll);
    EXPECT_EQ(DocOptions("Enmix: add"), enmixAll);
    EXPECT_EQ(DocOptions("Unmix: delete"), unmixAll);

    // Bootmix lists every way to ask for help, and takes "--" as well.
    const std::set<std::string> bootmix = ListedOptions(HelpListing(BOOTMIX));
    EXPECT_EQ(bootmix, (std::set<std::string>{"-C", "-I", "-D", "-v", "-f", "-n", "-p", "-h", "--help", "--version"}));
    std::set<std::string> bootmixAll = bootmix;
    bootmixAll.insert("--");
    EXPECT_EQ(PageOptions("Bootmix.1"), bootmixAll);
    EXPECT_EQ(DocOptions("Bootmix: list"), bootmixAll);
}

TEST(ManualPages, FormatWithoutWarnings) {
    const std::string groff = BOOTMIX_GROFF, man = BOOTMIX_MAN;
    ASSERT_FALSE(groff.empty()) << "groff is needed to check the manual pages";
    ASSERT_FALSE(man.empty()) << "man is needed to check the manual pages";
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=C", "MANWIDTH=80"};
    for (const std::string page : {"Enmix.1", "Unmix.1", "Bootmix.1", "bootmix.cfg.5"}) {
        SCOPED_TRACE(page);
        const std::string path = Source + "/man/" + page;
        harness::Outcome checked = harness::Run({groff, "-man", "-ww", "-z", path}, "", "", env);
        EXPECT_EQ(checked.exitCode, 0);
        EXPECT_EQ(checked.errors, "");
        harness::Outcome shown = harness::Run({man, "--warnings", "-l", path}, "", "", env);
        EXPECT_EQ(shown.exitCode, 0);
        EXPECT_EQ(shown.errors, "");
        for (const std::string heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "SEE ALSO"})
            EXPECT_NE(shown.output.find("\n" + heading + "\n"), std::string::npos) << heading;
    }
    for (const std::string page : {"Enmix.1", "Unmix.1", "Bootmix.1"}) {
        harness::Outcome shown = harness::Run({man, "-l", Source + "/man/" + page}, "", "", env);
        for (const std::string heading : {"OPTIONS", "ENVIRONMENT", "FILES", "EXIT STATUS", "EXAMPLES"})
            EXPECT_NE(shown.output.find("\n" + heading + "\n"), std::string::npos) << page << " " << heading;
    }
}

// The paragraphs of a section of README.md, from its "## " heading to the
// next; a paragraph is its lines joined with blanks.
std::vector<std::string> ReadmeParagraphs(const std::string &heading) {
    std::vector<std::string> paragraphs;
    bool inSection = false;
    std::string paragraph;
    for (const std::string &line : SplitLines(harness::ReadBytes(Source + "/README.md"))) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## " + heading;
        if (!inSection || line.rfind("## ", 0) == 0) continue;
        if (!line.empty()) {
            paragraph += (paragraph.empty() ? "" : " ") + line;
            continue;
        }
        if (!paragraph.empty()) paragraphs.push_back(paragraph);
        paragraph.clear();
    }
    if (!paragraph.empty()) paragraphs.push_back(paragraph);
    return paragraphs;
}

// The words of the last `code span` of a paragraph.
std::vector<std::string> LastCodeSpanWords(const std::string &paragraph) {
    std::size_t end = paragraph.rfind('`');
    if (end == std::string::npos || end == 0) return {};
    std::size_t start = paragraph.rfind('`', end - 1);
    if (start == std::string::npos) return {};
    std::vector<std::string> words;
    std::string span = paragraph.substr(start + 1, end - start - 1), word;
    for (char c : span + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The Quick start is the demo and the tests, nothing else, and the test
// command is the one CI runs, with the packages that CI installs for it.
TEST(Readme, QuickStartHoldsTheDemoAndTheTestsWithTheirPackages) {
    const std::vector<std::string> paragraphs = ReadmeParagraphs("Quick start");
    std::vector<std::string> commands, packagesNamed;
    for (const std::string &paragraph : paragraphs) {
        if (paragraph.rfind("    ", 0) == 0) commands.push_back(paragraph.substr(4));
        // Code in the text counts only as a name, never as a command to type.
        EXPECT_EQ(paragraph.find("`cmake -"), std::string::npos) << paragraph;
        if (paragraph.find("`.ci/packages`") != std::string::npos) packagesNamed = LastCodeSpanWords(paragraph);
    }
    const std::string testCommand = "cmake --workflow --preset default";
    EXPECT_EQ(commands,
              (std::vector<std::string>{"cmake --workflow --preset release && sh examples/demo.sh", testCommand}));
    EXPECT_EQ(packagesNamed, SplitLines(harness::ReadBytes(Source + "/.ci/packages")));
    const std::vector<std::string> run = SplitLines(harness::ReadBytes(Source + "/.ci/run"));
    EXPECT_NE(std::find(run.begin(), run.end(), testCommand), run.end());
}

std::string LinkTarget(const std::string &path) {
    char target[256];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length < 0 ? "" : std::string(target, static_cast<std::size_t>(length));
}

TEST(Install, PutsEveryFileUnderThePrefix) {
    harness::ScratchDir prefix;
    harness::Outcome install = harness::Run({BOOTMIX_CMAKE, "--install", BOOTMIX_BINARY_DIR, "--prefix", prefix.path},
                                            "", "", {"PATH=/usr/bin:/bin"});
    ASSERT_EQ(install.exitCode, 0) << install.output << install.errors;
    // Each program and the lower-case link to it.
    const struct {
        std::string name, link, built;
    } programs[] = {{"Enmix", "enmix", ENMIX}, {"Unmix", "unmix", UNMIX}, {"Bootmix", "bootmix", BOOTMIX}};
    for (const auto &program : programs) {
        SCOPED_TRACE(program.name);
        EXPECT_EQ(harness::ReadBytes(prefix / ("bin/" + program.name)), harness::ReadBytes(program.built));
        EXPECT_EQ(access((prefix / ("bin/" + program.name)).c_str(), X_OK), 0);
        EXPECT_EQ(LinkTarget(prefix / ("bin/" + program.link)), program.name);
    }
    const std::map<std::string, std::string> documents = {
        {"share/man/man1/Enmix.1", "man/Enmix.1"},        {"share/man/man1/Unmix.1", "man/Unmix.1"},
        {"share/man/man1/Bootmix.1", "man/Bootmix.1"},    {"share/man/man5/bootmix.cfg.5", "man/bootmix.cfg.5"},
        {"share/doc/Bootmix/BOOTMIX.DOC", "BOOTMIX.DOC"},
    };
    for (const auto &[installed, source] : documents)
        EXPECT_EQ(harness::ReadBytes(prefix / installed), harness::ReadBytes(Source + "/" + source)) << installed;
    // The lower-case names run the programs.
    EXPECT_EQ(harness::Run({prefix / "bin/enmix", "--help"}).output, HelpListing(ENMIX));
    EXPECT_EQ(harness::Run({prefix / "bin/bootmix", "--help"}).output, HelpListing(BOOTMIX));
}

}  // namespace
