// The promise of "Bootmix import" on random boot menus (harness/menugen.h)
// of both dialects, run as a user runs the programs: the pair is written
// into a drive's root, imported, and every configuration "Bootmix show"
// gives is checked against the boot models (harness/import_promise.h):
// its CONFIG.SYS lines are exactly those DOS runs for its choice, and its
// AUTOEXEC.BAT runs the same commands in the same order as the original
// over a set of runtimes. Then the imported file is exported in the same
// dialect and every choice of the export boots as the original did; and
// the export, imported again, keeps the promise to the export.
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

// The -D option that the import's report of the menu's default gives,
// or none.
std::vector<std::string> DefaultOption(const std::string &errors) {
    const std::size_t at = errors.find("export with -D");
    if (at == std::string::npos) return {};
    const std::size_t start = at + std::string("export with ").size();
    return {errors.substr(start, errors.find('\n', start) - start)};
}

// Imports the drive into the file and checks every choice: the names in
// menu order, the CONFIG.SYS lines, the AUTOEXEC.BAT's runs. The -D option
// the import gives goes into option.
void ExpectImportKeepsThePromise(const harness::ScratchDir &dir, Dialect dialect, const std::string &drive,
                                 const Lines &config, const Lines &autoexec, const std::string &file, unsigned seed,
                                 std::vector<std::string> *option = nullptr) {
    const promise::Choices choices = promise::ChoicesOf(dialect, config);
    ASSERT_EQ(choices.unknown, "");
    const harness::Outcome imported = harness::RunIn(dir, BOOTMIX, {"-C" + file, "import", DialectWord(dialect), drive},
                                                     "", {});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    EXPECT_EQ(imported.output, "");
    if (option != nullptr) *option = DefaultOption(imported.errors);
    const std::vector<std::string> names = ListedNames(dir, file);
    const std::vector<std::size_t> made = promise::MadeFor(choices, names);
    ASSERT_FALSE(made.empty()) << "the configurations made do not fit the choices";
    const std::vector<dosboot::Runtime> runtimes = promise::RuntimesFor(autoexec, seed, 6);
    for (std::size_t i = 0; i < made.size(); ++i) {
        const promise::Choice &choice = choices.choices[i];
        SCOPED_TRACE("choice " + choice.name);
        const harness::Outcome shown = harness::RunIn(dir, BOOTMIX, {"-C" + file, "show", names[made[i]]}, "", {});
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

// The lines of a DOS text file the export wrote.
Lines ExportedLines(const std::string &path) {
    if (!harness::Exists(path)) return {};
    const dosboot::DosText text = dosboot::ReadDosText(harness::ReadBytes(path));
    EXPECT_EQ(text.error, "") << path;
    return text.lines;
}

// The choices of the export that boot the choices of the original: the
// configurations made for them, or the export's choice 0 for a choice 0
// left to the configuration of another; empty when they do not fit.
std::vector<promise::Choice> Booting(const std::vector<std::size_t> &made, const std::vector<promise::Choice> &booted,
                                     const promise::Choice &zero) {
    std::vector<promise::Choice> booting;
    const bool left = made.size() == booted.size() + 1;
    if (made.empty() || (!left && made.size() != booted.size())) return booting;
    for (std::size_t i = 0; i < made.size(); ++i) booting.push_back(left && i == 0 ? zero : booted[made[i]]);
    return booting;
}

// Exports the file into the directory, with the -D option the import
// gave, and boots every choice of the export: the choices of the original
// in order, each with its CONFIG.SYS lines and an AUTOEXEC.BAT that runs
// as the original's. An MS-DOS 6 menu of more than 9 choices (through
// submenus) is refused: then false.
bool ExpectExportBootsAsTheOriginal(const harness::ScratchDir &dir, Dialect dialect, const std::string &file,
                                    const std::string &out, const Lines &config, const Lines &autoexec, unsigned seed,
                                    const std::vector<std::string> &option) {
    const promise::Choices choices = promise::ChoicesOf(dialect, config);
    std::filesystem::create_directory(out);
    std::vector<std::string> args = {"-C" + file};
    args.insert(args.end(), option.begin(), option.end());
    args.insert(args.end(), {"export", DialectWord(dialect), out});
    const harness::Outcome exported = harness::RunIn(dir, BOOTMIX, args, "", {});
    if (dialect == Dialect::Msdos6 && choices.choices.size() > 9) {
        EXPECT_EQ(exported.errors, "Bootmix: MS-DOS menus hold at most 9 items\n");
        EXPECT_EQ(exported.exitCode, 1);
        return false;
    }
    EXPECT_EQ(exported.exitCode, 0) << exported.errors;
    const Lines menu = ExportedLines(out + (dialect == Dialect::Msdos6 ? "/CONFIG.SYS" : "/FDCONFIG.SYS"));
    const Lines batch = ExportedLines(out + "/AUTOEXEC.BAT");
    std::string error;
    promise::Choice zero;
    const std::vector<promise::Choice> booted = Booting(promise::MadeFor(choices, ListedNames(dir, file)),
                                                        promise::ExportedChoices(dialect, menu, &error, &zero), zero);
    EXPECT_EQ(error, "");
    EXPECT_EQ(booted.size(), choices.choices.size());
    if (exported.exitCode != 0 || !error.empty() || booted.size() != choices.choices.size()) return false;
    const std::vector<dosboot::Runtime> runtimes = promise::RuntimesFor(autoexec, seed, 6);
    for (std::size_t i = 0; i < booted.size(); ++i) {
        const promise::Choice &choice = choices.choices[i];
        SCOPED_TRACE("exported choice " + std::to_string(i + 1) + ", " + choice.name);
        EXPECT_EQ(booted[i].config, choice.config);
        std::string unknown;
        EXPECT_EQ(promise::CompareRuns(dialect, choice.value, autoexec, booted[i].value, batch, runtimes, &unknown),
                  "");
        EXPECT_EQ(unknown, "");
    }
    return true;
}

// Writes the pair into the directory as a drive's root, under names in
// any case: for FreeDOS mostly FDCONFIG.SYS (now and then beside a
// CONFIG.SYS it must not read), else CONFIG.SYS; now and then no
// AUTOEXEC.BAT.
void WriteDrive(const std::string &drive, Dialect dialect, const menugen::MenuPair &pair, std::mt19937 *random) {
    std::filesystem::create_directories(drive);
    auto chance = [random](int percent) { return std::uniform_int_distribution<int>(0, 99)(*random) < percent; };
    const bool fdconfig = dialect == Dialect::Freedos && chance(80);
    const std::string configName = fdconfig ? (chance(30) ? "FdConfig.Sys" : "FDCONFIG.SYS")
                                            : (chance(30) ? "config.sys" : "CONFIG.SYS");
    harness::WriteBytes(drive + "/" + configName, menugen::DosBytes(pair.config));
    if (fdconfig && chance(20)) harness::WriteBytes(drive + "/CONFIG.SYS", "[MENU]\r\nMENUITEM=X\r\n");
    if (!pair.autoexec.empty())
        harness::WriteBytes(drive + (chance(30) ? "/autoexec.bat" : "/AUTOEXEC.BAT"), menugen::DosBytes(pair.autoexec));
}

constexpr unsigned kSeedsPerBlock = 25;

struct BootmixImportProperty : testing::TestWithParam<unsigned> {};

// Imports the pair of the seed, exports the import and imports the export,
// each checked against the promise; false after a failure.
bool ExpectSeedKeepsThePromise(unsigned seed, Dialect dialect) {
    SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + " " + DialectWord(dialect));
    std::mt19937 random(seed);
    menugen::MenuPair pair = menugen::MakeMenuPair(
        seed, dialect == Dialect::Msdos6 ? menugen::Dialect::Msdos6 : menugen::Dialect::Freedos);
    if (random() % 10 == 0) pair.autoexec.clear();
    harness::ScratchDir dir(true);
    WriteDrive(dir / "drive", dialect, pair, &random);
    std::vector<std::string> option;
    ExpectImportKeepsThePromise(dir, dialect, dir / "drive", pair.config, pair.autoexec, dir / "imported.cfg", seed,
                                &option);
    // Export then import: the export is a menu pair of its own.
    if (!testing::Test::HasFailure() &&
        ExpectExportBootsAsTheOriginal(dir, dialect, dir / "imported.cfg", dir / "export", pair.config, pair.autoexec,
                                       seed, option) &&
        !testing::Test::HasFailure()) {
        const bool msdos6 = dialect == Dialect::Msdos6;
        const Lines config = ExportedLines(dir / (msdos6 ? "export/CONFIG.SYS" : "export/FDCONFIG.SYS"));
        const Lines autoexec = ExportedLines(dir / "export/AUTOEXEC.BAT");
        ExpectImportKeepsThePromise(dir, dialect, dir / "export", config, autoexec, dir / "again.cfg", seed);
    }
    if (testing::Test::HasFailure()) {
        ADD_FAILURE() << "seed " << seed << " " << DialectWord(dialect) << ", CONFIG.SYS:\n"
                      << menugen::DosBytes(pair.config) << "AUTOEXEC.BAT:\n"
                      << menugen::DosBytes(pair.autoexec);
        return false;
    }
    return true;
}

TEST_P(BootmixImportProperty, EveryChoiceRunsAsDosRunsIt) {
    for (unsigned seed = GetParam() * kSeedsPerBlock; seed < (GetParam() + 1) * kSeedsPerBlock; ++seed)
        for (Dialect dialect : {Dialect::Msdos6, Dialect::Freedos})
            if (!ExpectSeedKeepsThePromise(seed, dialect)) return;
}
INSTANTIATE_TEST_SUITE_P(Seeds, BootmixImportProperty, testing::Range(0u, 12u));

// Seeds past the blocks above that found a fault: a GOTO of the lines the
// configurations share to a label of some configuration's own.
TEST(BootmixImportSeeds, FoundFaultsStayFixed) { ExpectSeedKeepsThePromise(746, Dialect::Freedos); }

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

// ---------------------------------------------------------------------------
// DOSBox runs the original AUTOEXEC.BAT and the one the import then the
// export made, with CONFIG set to every choice: both leave the same trace.

// The batch file with every command that is no jump, label or IF an ECHO
// of its line number into C:\TRACE.TXT.
Lines Traced(const Lines &autoexec) {
    Lines traced;
    for (std::size_t i = 0; i < autoexec.size(); ++i) {
        const std::string &line = autoexec[i];
        const bool keep = line.empty() || line.starts_with(":") || line.starts_with("IF ") ||
                          line.find("GOTO") != std::string::npos || line == "@ECHO OFF";
        traced.push_back(keep ? line : "ECHO L" + std::to_string(i + 1) + ">>C:\\TRACE.TXT");
    }
    return traced;
}

// What DOSBox leaves in C:\TRACE.TXT after it runs the batch file with
// CONFIG set (when not empty) and the files there.
std::string DosboxTrace(const harness::ScratchDir &dir, const std::string &name, const Lines &autoexec,
                        const std::string &config, const std::vector<std::string> &files) {
    const std::string dosbox = harness::FindProgram("dosbox"), timeout = harness::FindProgram("timeout");
    EXPECT_NE(dosbox, "") << "dosbox not found along PATH or in /usr/bin, /bin, /usr/games: "
                             "install the Debian package dosbox (.ci/run does)";
    EXPECT_NE(timeout, "") << "timeout not found: install coreutils";
    const std::string run = dir / name;
    std::filesystem::create_directories(run + "/c");
    std::filesystem::create_directories(dir / "home");
    harness::WriteBytes(run + "/c/AUTOEXEC.BAT", menugen::DosBytes(autoexec));
    for (const std::string &file : files) harness::WriteBytes(run + "/c/" + file.substr(3), "");
    harness::WriteBytes(run + "/dosbox.conf", "[autoexec]\nmount c \"" + run + "/c\"\nc:\n" +
                                                  (config.empty() ? "" : "set CONFIG=" + config + "\n") +
                                                  "call C:\\AUTOEXEC.BAT\nexit\n");
    const harness::Outcome booted = harness::Run(
        {timeout, "60", dosbox, "-conf", run + "/dosbox.conf", "-noconsole"}, "", run,
        {"HOME=" + (dir / "home"), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(booted.exitCode, 0) << booted.output << booted.errors;
    return harness::Exists(run + "/c/TRACE.TXT") ? harness::ReadBytes(run + "/c/TRACE.TXT") : "";
}

// Imports the pair, exports it in the same dialect and runs both batch
// files in DOSBox for every choice; the traces must agree, and agree with
// the batch model's.
void ExpectSameTraces(Dialect dialect, const Lines &config, const Lines &autoexec,
                      const std::vector<std::string> &files) {
    harness::ScratchDir dir;
    const bool msdos6 = dialect == Dialect::Msdos6;
    std::filesystem::create_directories(dir / "drive");
    harness::WriteBytes(dir / (msdos6 ? "drive/CONFIG.SYS" : "drive/FDCONFIG.SYS"), menugen::DosBytes(config));
    harness::WriteBytes(dir / "drive/AUTOEXEC.BAT", menugen::DosBytes(autoexec));
    const harness::Outcome imported = harness::RunIn(
        dir, BOOTMIX, {"-C" + (dir / "bootmix.cfg"), "import", DialectWord(dialect), dir / "drive"}, "", {});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    std::filesystem::create_directory(dir / "export");
    std::vector<std::string> args = {"-C" + (dir / "bootmix.cfg")};
    for (const std::string &option : DefaultOption(imported.errors)) args.push_back(option);
    args.insert(args.end(), {"export", DialectWord(dialect), dir / "export"});
    const harness::Outcome exported = harness::RunIn(dir, BOOTMIX, args, "", {});
    ASSERT_EQ(exported.exitCode, 0) << exported.errors;
    std::string error;
    promise::Choice zero;
    const std::vector<promise::Choice> exportedChoices = promise::ExportedChoices(
        dialect,
        dosboot::ReadDosText(harness::ReadBytes(dir / (msdos6 ? "export/CONFIG.SYS" : "export/FDCONFIG.SYS"))).lines,
        &error, &zero);
    ASSERT_EQ(error, "");
    const Lines batch = dosboot::ReadDosText(harness::ReadBytes(dir / "export/AUTOEXEC.BAT")).lines;
    const promise::Choices original = promise::ChoicesOf(dialect, config);
    const std::vector<promise::Choice> &choices = original.choices;
    const std::vector<promise::Choice> booted = Booting(
        promise::MadeFor(original, ListedNames(dir, dir / "bootmix.cfg")), exportedChoices, zero);
    ASSERT_EQ(booted.size(), choices.size());
    dosboot::Runtime runtime;
    runtime.existing = files;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE("choice " + choices[i].name);
        const std::string want = DosboxTrace(dir, "original" + std::to_string(i), autoexec, choices[i].value, files);
        EXPECT_EQ(DosboxTrace(dir, "exported" + std::to_string(i), batch, booted[i].value, files), want);
        // The model's run, ECHO by ECHO.
        std::map<std::string, std::string> environment;
        if (!choices[i].value.empty()) environment["CONFIG"] = choices[i].value;
        std::string modelled;
        for (const std::string &command :
             dosboot::RunBatch(autoexec, environment, promise::ShellOf(dialect), runtime).executed)
            if (command.starts_with("ECHO ") && command.ends_with(">>C:\\TRACE.TXT"))
                modelled += command.substr(5, command.find(">>") - 5) + "\r\n";
        EXPECT_EQ(want, modelled);
    }
}

// A few random pairs of both dialects whose commands are ECHOs, with
// every IF EXIST file there or not.
TEST(BootmixImportDosbox, RandomPairsTraceAlike) {
    for (unsigned seed = 1; seed <= 2; ++seed)
        for (Dialect dialect : {Dialect::Msdos6, Dialect::Freedos}) {
            SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + " " + DialectWord(dialect));
            const menugen::MenuPair pair = menugen::MakeMenuPair(
                seed, dialect == Dialect::Msdos6 ? menugen::Dialect::Msdos6 : menugen::Dialect::Freedos, {true});
            ExpectSameTraces(dialect, pair.config, pair.autoexec, menugen::MakeRuntime(pair, seed).existing);
            if (HasFailure()) {
                ADD_FAILURE() << "CONFIG.SYS:\n"
                              << menugen::DosBytes(pair.config) << "AUTOEXEC.BAT:\n"
                              << menugen::DosBytes(pair.autoexec);
                return;
            }
        }
}

TEST(BootmixImportDosbox, Msdos622PairTracesAlike) {
    ExpectSameTraces(Dialect::Msdos6, CorpusLines("msdos622-menu-config.sys"),
                     Traced(CorpusLines("msdos622-menu-autoexec.bat")), {});
}

}  // namespace
