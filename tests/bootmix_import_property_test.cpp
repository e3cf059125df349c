// The promise of "Bootmix import" on random boot menus (harness/menugen.h)
// of both dialects, run as a user runs the programs: the pair is written
// into a drive's root, imported, and every configuration "Bootmix show"
// gives is checked against the boot models (harness/import_promise.h):
// its CONFIG.SYS lines are exactly those DOS runs for its choice, and its
// AUTOEXEC.BAT runs the same commands in the same order as the original
// over a set of runtimes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/import_promise.h"
#include "harness/menugen.h"
#include "harness/scenario.h"

namespace {

using dosboot::Lines;
using promise::Dialect;

const char *DialectWord(Dialect dialect) { return dialect == Dialect::Msdos6 ? "msdos6" : "freedos"; }

// The names "Bootmix list" gives, in order.
std::vector<std::string> ListedNames(const harness::ScratchDir &dir, const std::string &file) {
    const harness::Outcome listed = harness::RunIn(dir, BOOTMIX, {"-C" + file, "list"}, "", {});
    EXPECT_EQ(listed.exitCode, 0) << listed.errors;
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < listed.output.size()) {
        std::size_t end = listed.output.find('\n', at), tab = listed.output.find('\t', at);
        if (end == std::string::npos || tab > end) break;
        names.push_back(listed.output.substr(tab + 1, end - tab - 1));
        at = end + 1;
    }
    return names;
}

// Imports the drive into the file and checks every choice: the names in
// menu order, the CONFIG.SYS lines, the AUTOEXEC.BAT's runs.
void ExpectImportKeepsThePromise(const harness::ScratchDir &dir, Dialect dialect, const std::string &drive,
                                 const Lines &config, const Lines &autoexec, const std::string &file, unsigned seed) {
    const promise::Choices choices = promise::ChoicesOf(dialect, config);
    ASSERT_EQ(choices.unknown, "");
    const harness::Outcome imported = harness::RunIn(dir, BOOTMIX, {"-C" + file, "import", DialectWord(dialect), drive},
                                                     "", {});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    EXPECT_EQ(imported.output, "");
    std::vector<std::string> names;
    for (const promise::Choice &choice : choices.choices) names.push_back(choice.name);
    ASSERT_EQ(ListedNames(dir, file), names);
    const std::vector<dosboot::Runtime> runtimes = promise::RuntimesFor(autoexec, seed, 6);
    for (const promise::Choice &choice : choices.choices) {
        SCOPED_TRACE("choice " + choice.name);
        const harness::Outcome shown = harness::RunIn(dir, BOOTMIX, {"-C" + file, "show", choice.name}, "", {});
        ASSERT_EQ(shown.exitCode, 0) << shown.errors;
        const promise::Shown lines = promise::ReadShown(shown.output);
        EXPECT_EQ(lines.config, choice.config);
        std::string unknown;
        EXPECT_EQ(
            promise::CompareRuns(dialect, choice.value, autoexec, choice.value, lines.autoexec, runtimes, &unknown),
            "");
        EXPECT_EQ(unknown, "");
    }
}

// Writes the pair into the directory as a drive's root, under names in
// any case: FDCONFIG.SYS for FreeDOS (beside a CONFIG.SYS it must not
// read, now and then); now and then no AUTOEXEC.BAT.
void WriteDrive(const std::string &drive, Dialect dialect, const menugen::MenuPair &pair, std::mt19937 *random) {
    std::filesystem::create_directories(drive);
    auto chance = [random](int percent) { return std::uniform_int_distribution<int>(0, 99)(*random) < percent; };
    const std::string configName = dialect == Dialect::Msdos6 ? (chance(30) ? "config.sys" : "CONFIG.SYS")
                                                              : (chance(30) ? "FdConfig.Sys" : "FDCONFIG.SYS");
    harness::WriteBytes(drive + "/" + configName, menugen::DosBytes(pair.config));
    if (dialect == Dialect::Freedos && chance(20))
        harness::WriteBytes(drive + "/CONFIG.SYS", "[MENU]\r\nMENUITEM=X\r\n");
    if (!pair.autoexec.empty())
        harness::WriteBytes(drive + (chance(30) ? "/autoexec.bat" : "/AUTOEXEC.BAT"), menugen::DosBytes(pair.autoexec));
}

constexpr unsigned kSeedsPerBlock = 25;

struct BootmixImportProperty : testing::TestWithParam<unsigned> {};

TEST_P(BootmixImportProperty, EveryChoiceRunsAsDosRunsIt) {
    for (unsigned seed = GetParam() * kSeedsPerBlock; seed < (GetParam() + 1) * kSeedsPerBlock; ++seed) {
        for (Dialect dialect : {Dialect::Msdos6, Dialect::Freedos}) {
            SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + " " + DialectWord(dialect));
            std::mt19937 random(seed);
            menugen::MenuPair pair = menugen::MakeMenuPair(
                seed, dialect == Dialect::Msdos6 ? menugen::Dialect::Msdos6 : menugen::Dialect::Freedos);
            if (random() % 10 == 0) pair.autoexec.clear();
            harness::ScratchDir dir(true);
            WriteDrive(dir / "drive", dialect, pair, &random);
            ExpectImportKeepsThePromise(dir, dialect, dir / "drive", pair.config, pair.autoexec, dir / "imported.cfg",
                                        seed);
            if (HasFailure()) {
                ADD_FAILURE() << "seed " << seed << " " << DialectWord(dialect) << ", CONFIG.SYS:\n"
                              << menugen::DosBytes(pair.config) << "AUTOEXEC.BAT:\n"
                              << menugen::DosBytes(pair.autoexec);
                return;
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Seeds, BootmixImportProperty, testing::Range(0u, 12u));

// ---------------------------------------------------------------------------
// The real pairs of the corpus.

Lines CorpusLines(const std::string &name) {
    const dosboot::DosText text = dosboot::ReadDosText(harness::ReadBytes(std::string(CORPUS_DIR) + "/" + name));
    EXPECT_EQ(text.error, "") << name;
    return text.lines;
}

// The lines of the section in the configuration file, without the IDs
// before them: a line of no configuration stands alone.
Lines SectionLines(const std::string &file, const std::string &section, bool ofNone) {
    const dosboot::DosText text = dosboot::ReadDosText(harness::ReadBytes(file));
    Lines lines;
    bool in = false;
    for (const std::string &line : text.lines) {
        if (line.starts_with("[")) {
            in = line == "[file=" + section + "]";
        } else if (in && (line.starts_with("\t") != ofNone)) {
            lines.push_back(ofNone ? line : line.substr(line.find('\t', 1) + 1));
        }
    }
    return lines;
}

// The MS-DOS 6.22 pair: three configurations that keep the promise, and
// the two labelled parts no item reaches (:NOSOFTMPU, :NOSOFTEMU) kept
// whole as comment lines of no configuration.
TEST(BootmixImportModels, Msdos622PairKeepsThePromise) {
    harness::ScratchDir dir;
    const Lines config = CorpusLines("msdos622-menu-config.sys"), autoexec = CorpusLines("msdos622-menu-autoexec.bat");
    harness::WriteBytes(dir / "CONFIG.SYS", menugen::DosBytes(config));
    harness::WriteBytes(dir / "AUTOEXEC.BAT", menugen::DosBytes(autoexec));
    ExpectImportKeepsThePromise(dir, Dialect::Msdos6, dir.path, config, autoexec, dir / "bootmix.cfg", 622);
    ASSERT_EQ(promise::ChoicesOf(Dialect::Msdos6, config).choices.size(), 3u);
    const Lines comments = SectionLines(dir / "bootmix.cfg", "AUTOEXEC.BAT", true);
    for (const char *label : {":NOSOFTMPU", ":NOSOFTEMU"}) {
        SCOPED_TRACE(label);
        // From the label to its GOTO END, in order, each line after a ';'.
        auto first = std::find(autoexec.begin(), autoexec.end(), label);
        ASSERT_NE(first, autoexec.end());
        auto last = std::find(first, autoexec.end(), "GOTO END");
        Lines part;
        for (auto line = first; line <= last; ++line)
            if (!line->empty()) part.push_back(";" + *line);
        auto at = std::search(comments.begin(), comments.end(), part.begin(), part.end());
        EXPECT_NE(at, comments.end()) << "not kept as comment lines";
    }
}

// SvarDOS has no menu: one configuration of every line, in both dialects.
TEST(BootmixImportModels, SvardosPairGivesOneConfiguration) {
    const Lines config = CorpusLines("svardos-config.sys"), autoexec = CorpusLines("svardos-autoexec.bat");
    for (Dialect dialect : {Dialect::Freedos, Dialect::Msdos6}) {
        SCOPED_TRACE(DialectWord(dialect));
        harness::ScratchDir dir;
        harness::WriteBytes(dir / "CONFIG.SYS", menugen::DosBytes(config));
        harness::WriteBytes(dir / "AUTOEXEC.BAT", menugen::DosBytes(autoexec));
        ASSERT_EQ(promise::ChoicesOf(dialect, config).choices.size(), 1u);
        ExpectImportKeepsThePromise(dir, dialect, dir.path, config, autoexec, dir / "bootmix.cfg", 1);
    }
}

}  // namespace
