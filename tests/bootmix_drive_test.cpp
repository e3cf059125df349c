// End-to-end runs of "Bootmix write": a configuration's files written into
// a directory that stands for the root of the DOS drive, as DOS text. Each
// case checks what the run printed and every file of the scratch directory
// afterwards, byte for byte: the files written, the configuration file as
// it was, and nothing anywhere else. Hostile section names and symbolic
// links must leave everything as it was. Real start-up files go through
// Enmix and back out again, and a written drive goes onto a FAT disk image.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "harness/scenario.h"

namespace {

using harness::Case;
using harness::CaseName;
using harness::Dos;
using harness::DriveRecord;
using harness::Files;
using harness::Recorded;
using harness::Replaced;

struct BootmixWrite : testing::TestWithParam<Case> {};

TEST_P(BootmixWrite, Case) { harness::RunCase(BOOTMIX, GetParam()); }

// Two configurations; CONFIG.SYS under three names, a section without a
// line for Beta (which makes no file), a folder, and the end mark of a DOS
// text file.
const std::string kDrive = Dos("[menu]\n"
                               "\tA\tAlpha\n"
                               "\tB\tBeta\n"
                               "[file=C:\\CONFIG.SYS]\n"
                               "\tA|B\tFILES=30\n"
                               "\t-A\t   BUFFERS=20  \n"
                               "\tB&N\tDEVICE=C:\\NET\\NET.SYS\n"
                               "[file=C:\\AUTOEXEC.BAT]\n"
                               "\tA\tPATH C:\\DOS\n"
                               "[file=C:\\WIN\\SYSTEM.INI]\n"
                               "\tB\t[boot]\n"
                               "\tB\tshell=progman.exe\n"
                               "[file=CONFIG.SYS]\n"
                               "\tA|B\tLASTDRIVE=Z\n"
                               "; the last one\n"
                               "[file=\\config.sys]\n"
                               "\tB\tREM last\n") +
                           "\x1a";

// What Beta's files hold.
const std::string kBetaConfig = Dos("FILES=30\n   BUFFERS=20  \nLASTDRIVE=Z\nREM last\n");
const std::string kBetaSystem = Dos("[boot]\nshell=progman.exe\n");

std::vector<Case> WriteCases() {
    const Files cfg = {{"bootmix.cfg", kDrive}, {"drive/", ""}};
    const Files beta = Recorded(
        {{"bootmix.cfg", kDrive}, {"drive/CONFIG.SYS", kBetaConfig}, {"drive/WIN/SYSTEM.INI", kBetaSystem}});
    const std::string stale = Dos("PATH C:\\DOS\n");
    const Files alpha = {{"drive/CONFIG.SYS", Dos("FILES=30\nLASTDRIVE=Z\n")}, {"drive/AUTOEXEC.BAT", stale}};
    return {
        {.name = "EveryFileAsDosText", .before = cfg, .args = {"write", "Beta", "drive"}, .after = beta},
        {.name = "VerbosePrintsEveryPath",
         .before = cfg,
         .args = {"-v", "write", "b", "drive//"},
         .output = "drive/CONFIG.SYS\ndrive/WIN/SYSTEM.INI\n",
         .after = beta},
        {.name = "AbsoluteDirectory",
         .before = cfg,
         .args = {"write", "Beta", "{dir}/drive", "-v"},
         .output = "{dir}/drive/CONFIG.SYS\n{dir}/drive/WIN/SYSTEM.INI\n",
         .after = beta},
        {.name = "MoreIds",
         .before = cfg,
         .args = {"write", "-IN", "Beta", "drive"},
         .after = Recorded(
             {{"bootmix.cfg", kDrive},
              {"drive/CONFIG.SYS", Dos("FILES=30\n   BUFFERS=20  \nDEVICE=C:\\NET\\NET.SYS\nLASTDRIVE=Z\nREM last\n")},
              {"drive/WIN/SYSTEM.INI", kBetaSystem}})},
        {.name = "FileWithLineFeedsGivesDosText",
         .before = {{"bootmix.cfg", Replaced(kDrive, "\r\n", "\n")}, {"drive/", ""}},
         .args = {"write", "Beta", "drive"},
         .after = Recorded({{"bootmix.cfg", Replaced(kDrive, "\r\n", "\n")},
                            {"drive/CONFIG.SYS", kBetaConfig},
                            {"drive/WIN/SYSTEM.INI", kBetaSystem}})},
        // Every file of the configuration that Bootmix wrote is replaced,
        // and one it wrote that the configuration has no line for goes, so
        // that no file of another one stays; other files are left alone.
        {.name = "StaleFilesAreReplaced",
         .before = {{"bootmix.cfg", kDrive}, alpha[0], alpha[1], DriveRecord(alpha), {"drive/COMMAND.COM", "MZ"}},
         .args = {"write", "Beta", "drive"},
         .after =
             [&] {
                 Files after = beta;
                 after.push_back({"drive/COMMAND.COM", "MZ"});
                 return after;
             }()},
        {.name = "AnotherConfiguration",
         .before = beta,
         .args = {"write", "-v", "Alpha", "drive"},
         .output = "drive/CONFIG.SYS\ndrive/AUTOEXEC.BAT\n",
         .after = Recorded({{"bootmix.cfg", kDrive}, alpha[0], alpha[1]})},
        // As on DOS, a name there in another case is the same file or
        // folder, and keeps its own name; the record matches names so too.
        {.name = "CaseVariantsAreReused",
         .before = {{"bootmix.cfg", kDrive},
                    {"drive/config.sys", "old"},
                    {"drive/Win/System.ini", "old"},
                    DriveRecord({{"drive/CONFIG.SYS", "old"}, {"drive/WIN/SYSTEM.INI", "old"}})},
         .args = {"write", "Beta", "drive", "-v"},
         .output = "drive/config.sys\ndrive/Win/System.ini\n",
         .after = Recorded(
             {{"bootmix.cfg", kDrive}, {"drive/config.sys", kBetaConfig}, {"drive/Win/System.ini", kBetaSystem}})},
        // The drive and leading backslashes are dropped; '\' and '/'
        // separate folders, which are made, spelled as first named; empty
        // and "." components are dropped.
        {.name = "FoldersAreMade",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n"
                                        "[file=C:\\DOS\\A.INI]\n\tA\ta\n"
                                        "[file=c:\\dos\\Sub\\B.INI]\n\tA\tb\n"
                                        "[file=\\etc\\x]\n\tA\tx\n"
                                        "[file=D:one\\.\\two\\\\three]\n\tA\t3\n"
                                        "[file=c:/unix/style]\n\tA\tu\n")},
                    {"drive/", ""}},
         .args = {"write", "-v", "Alpha", "drive"},
         .output = "drive/DOS/A.INI\ndrive/DOS/Sub/B.INI\ndrive/etc/x\ndrive/one/two/three\ndrive/unix/style\n",
         .after = Recorded({{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n"
                                                "[file=C:\\DOS\\A.INI]\n\tA\ta\n"
                                                "[file=c:\\dos\\Sub\\B.INI]\n\tA\tb\n"
                                                "[file=\\etc\\x]\n\tA\tx\n"
                                                "[file=D:one\\.\\two\\\\three]\n\tA\t3\n"
                                                "[file=c:/unix/style]\n\tA\tu\n")},
                            {"drive/DOS/A.INI", Dos("a\n")},
                            {"drive/DOS/Sub/B.INI", Dos("b\n")},
                            {"drive/etc/x", Dos("x\n")},
                            {"drive/one/two/three", Dos("3\n")},
                            {"drive/unix/style", Dos("u\n")}})},

        // Refusals: nothing is written, not even the files of the sections
        // before the one refused.
        {.name = "NoConfiguration",
         .before = cfg,
         .args = {"write", "Gamma", "drive"},
         .errors = "Bootmix: no configuration named 'Gamma'\n",
         .exitCode = 1},
        {.name = "NoDirectory",
         .before = {{"bootmix.cfg", kDrive}},
         .args = {"write", "Beta", "drive"},
         .errors = "Bootmix: can't use directory 'drive': No such file or directory\n",
         .exitCode = 1},
        {.name = "DirectoryIsAFile",
         .before = cfg,
         .args = {"write", "Beta", "bootmix.cfg/"},
         .errors = "Bootmix: 'bootmix.cfg' is not a directory\n",
         .exitCode = 1},
        {.name = "FileWhereAFolderIsNeeded",
         .before = {{"bootmix.cfg", kDrive}, {"drive/CONFIG.SYS", "old"}, {"drive/win", "x"}},
         .args = {"write", "Beta", "drive"},
         .errors = "Bootmix: 'CONFIG.SYS' was not written by Bootmix; -f replaces it and keeps it as 'CONFIG.BAK'\n"
                   "Bootmix: 'drive/win' is not a directory\n",
         .exitCode = 1},
        {.name = "FolderWhereAFileIsNeeded",
         .before = {{"bootmix.cfg", kDrive}, {"drive/config.sys/", ""}},
         .args = {"write", "Beta", "drive"},
         .errors = "Bootmix: 'drive/config.sys' is not a regular file\n",
         .exitCode = 1},
        {.name = "OneNameAsFileAndFolder",
         .before = {{"bootmix.cfg",
                     Dos("[menu]\n\tA\tAlpha\n[file=C:\\WIN\\SYSTEM.INI]\n\tA\tx\n[file=win]\n\tA\ty\n")},
                    {"drive/", ""}},
         .args = {"write", "Alpha", "drive"},
         .errors = "Bootmix: 'drive/win' cannot be both a file and a folder\n",
         .exitCode = 1},
        {.name = "NulCharacter",
         .before = {{"bootmix.cfg", Dos("[menu]\n\tA\tAlpha\n[file=X]\n\tA\tx") + std::string(1, '\0') + "\r\n"},
                    {"drive/", ""}},
         .args = {"write", "Alpha", "drive"},
         .errors = "Bootmix: bootmix.cfg:4: NUL character\n",
         .exitCode = 1},
    };
}
INSTANTIATE_TEST_SUITE_P(Write, BootmixWrite, testing::ValuesIn(WriteCases()), CaseName);

// A section name that is refused, after one that is fine: the run ends
// before anything is written, inside the drive or above it.
Case RefusedSection(const std::string &name, const std::string &section, const std::string &refusal) {
    const std::string file = Dos("[menu]\n\tA\tAlpha\n[file=C:\\CONFIG.SYS]\n\tA\tFILES=30\n[file=" + section +
                                 "]\n\tA\tescaped\n[file=AUTOEXEC.BAT]\n\tA\tPATH C:\\DOS\n");
    return {.name = name,
            .before = {{"bootmix.cfg", file}, {"top/drive/", ""}},
            .args = {"write", "Alpha", "top/drive"},
            .errors = "Bootmix: section name '" + section + "' " + refusal + "\n",
            .exitCode = 1};
}

// Section names that leave the drive.
std::vector<Case> OutsideCases() {
    std::vector<Case> cases;
    const std::pair<const char *, std::string> names[] = {
        {"UpTwice", "..\\..\\x"},      {"UpFromTheDrive", "C:\\..\\x"},
        {"DownAndUp", "A\\..\\..\\x"}, {"AnyDotDotComponent", "A\\..\\x"},
        {"UpWithSlashes", "../x"},     {"DriveAlone", "C:"},
        {"RootAlone", "\\"},           {"DotsAndSlashes", "C:\\.\\\\"},
    };
    for (const auto &[name, section] : names)
        cases.push_back(RefusedSection(name, section, "points outside the directory"));
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Outside, BootmixWrite, testing::ValuesIn(OutsideCases()), CaseName);

// Section names that DOS cannot hold: a device in any case, with an
// extension or as a folder, a name that ends in '.' or ' ', a control
// character, a character no DOS name holds.
std::vector<Case> NotDosCases() {
    std::vector<Case> cases;
    const std::pair<const char *, std::string> names[] = {
        {"Console", "CON"},
        {"NullWithExtension", "C:\\nul.sys"},
        {"AuxAsAFolder", "C:\\Aux\\X.INI"},
        {"Printer", "prn.txt"},
        {"NumberedPort", "C:\\DOS\\COM9"},
        {"NumberedPrinter", "Lpt1.Log"},
        {"EndsInADot", "C:\\CONFIG."},
        {"FolderEndsInABlank", "C:\\WIN \\X.INI"},
        {"EndsInABlank", "CONFIG.SYS "},
        {"Escape", "C:\\A\x1b[2J.SYS"},
        {"Delete", "A\x7f"},
        {"Wildcard", "C:\\WIN\\*.INI"},
        {"Colon", "C:\\A:B"},
    };
    for (const auto &[name, section] : names) cases.push_back(RefusedSection(name, section, "is not a DOS file name"));
    return cases;
}
INSTANTIATE_TEST_SUITE_P(NotDos, BootmixWrite, testing::ValuesIn(NotDosCases()), CaseName);

// A path through a symbolic link at or below the directory is refused,
// wherever the link points and whatever the case of its name; nothing is
// written, there or where it points.
TEST(BootmixWriteLinks, NothingIsWrittenThroughALink) {
    struct Link {
        std::string what, name, target;  // the link, below the scratch directory
        std::vector<std::string> args;
        std::string refused;  // the path named in the message
    };
    const Link links[] = {
        {"folder to outside", "drive/WIN", "../outside", {"write", "Beta", "drive"}, "drive/WIN"},
        {"folder in another case", "drive/win", "../outside", {"write", "Beta", "drive"}, "drive/win"},
        {"folder to inside", "drive/WIN", "SYSTEM", {"write", "Beta", "drive"}, "drive/WIN"},
        {"file to outside", "drive/AUTOEXEC.BAT", "../outside/keep", {"write", "Alpha", "drive"}, "drive/AUTOEXEC.BAT"},
        {"dangling file", "drive/config.sys", "../outside/new", {"write", "Beta", "drive"}, "drive/config.sys"},
        {"the directory", "link", "drive", {"write", "Beta", "link"}, "link"},
        {"the directory with a slash", "link", "drive", {"write", "Beta", "link/"}, "link"},
    };
    for (const Link &link : links) {
        SCOPED_TRACE(link.what);
        harness::ScratchDir dir;
        harness::WriteBytes(dir / "bootmix.cfg", kDrive);
        std::filesystem::create_directories(dir / "drive/SYSTEM");
        std::filesystem::create_directories(dir / "outside");
        harness::WriteBytes(dir / "outside/keep", "keep");
        std::filesystem::create_symlink(link.target, dir / link.name);
        const std::map<std::string, std::string> before = harness::Tree(dir.path);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, link.args, "", {});
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.errors, "Bootmix: '" + link.refused + "' is a symbolic link\n");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(harness::Tree(dir.path), before);
    }
}

// A file replaced keeps its mode, also one found in another case; a new
// file gets the mode the umask leaves.
TEST(BootmixWriteModes, ModeOfAFileThereIsKept) {
    harness::ScratchDir dir;
    const Files old = {{"drive/CONFIG.SYS", "old"}, {"drive/win/system.ini", "old"}};
    for (const harness::File &file : Recorded(old)) harness::Make(dir, file);
    harness::WriteBytes(dir / "bootmix.cfg", kDrive);
    ASSERT_EQ(chmod((dir / "drive/CONFIG.SYS").c_str(), 0640), 0);
    ASSERT_EQ(chmod((dir / "drive/win/system.ini").c_str(), 0604), 0);
    harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"write", "Beta", "drive"}, "", {});
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.exitCode, 0);
    harness::ExpectFiles(
        dir,
        Recorded({{"bootmix.cfg", kDrive}, {"drive/CONFIG.SYS", kBetaConfig}, {"drive/win/system.ini", kBetaSystem}}));
    auto mode = [&dir](const std::string &name) {
        struct stat status;
        EXPECT_EQ(stat((dir / name).c_str(), &status), 0) << name;
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode("drive/CONFIG.SYS"), 0640u);
    EXPECT_EQ(mode("drive/win/system.ini"), 0604u);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(mode("drive/BOOTMIX.SUM"), 0666u & ~mask);
}

// Real start-up files, byte for byte.
std::string Corpus(const std::string &name) { return harness::ReadBytes(std::string(CORPUS_DIR) + "/" + name); }

// The lines of a text file that are not blank, as DOS text.
std::string NonBlankLines(const std::string &bytes) {
    std::string lines;
    for (const std::string &line : harness::LinesOf(bytes))
        if (line.find_first_not_of(" \t") != std::string::npos) lines += line + "\r\n";
    return lines;
}

// The lines of a DOS text file as the lines of a file section, each for
// the expression.
std::string Tagged(const std::string &lines, const std::string &expression) {
    std::string tagged;
    std::size_t at = 0;
    while (at < lines.size()) {
        std::size_t end = std::min(lines.find('\n', at), lines.size() - 1) + 1;
        tagged += "\t" + expression + "\t" + lines.substr(at, end - at);
        at = end;
    }
    return tagged;
}

// Files added with Enmix come back out of Bootmix write as they went in,
// line for line, as DOS text: blank lines aside, which Enmix does not add.
// A file with LF line ends comes back with CR LF.
TEST(BootmixWriteCorpus, WritesBackWhatEnmixAdded) {
    harness::ScratchDir dir;
    const std::string lfConfig = Replaced(Corpus("svardos-config.sys"), "\r\n", "\n");
    const harness::Files lineFiles = {{"svardos.sys", Corpus("svardos-config.sys")},
                                      {"svardos.bat", Corpus("svardos-autoexec.bat")},
                                      {"msdos.sys", Corpus("msdos622-menu-config.sys")},
                                      {"msdos.bat", Corpus("msdos622-menu-autoexec.bat")},
                                      {"lf.sys", lfConfig}};
    for (const harness::File &file : lineFiles) harness::Make(dir, file);
    struct Added {
        std::string name;
        std::vector<std::string> sections;
        std::string answers;           // to Enmix's questions
        std::string config, autoexec;  // what the configuration's files hold
    };
    const Added added[] = {
        {"SvarDOS",
         {"C:\\CONFIG.SYS=svardos.sys", "C:\\AUTOEXEC.BAT=svardos.bat"},
         "",
         Corpus("svardos-config.sys"),
         Corpus("svardos-autoexec.bat")},
        // Enmix asks whether the base names mean the sections there.
        {"MS-DOS 6.22",
         {"CONFIG.SYS=msdos.sys", "AUTOEXEC.BAT=msdos.bat"},
         "y\ny\n",
         Corpus("msdos622-menu-config.sys"),
         Corpus("msdos622-menu-autoexec.bat")},
        {"Line feeds", {"C:\\CONFIG.SYS=lf.sys"}, "", lfConfig, ""},
    };
    for (const Added &configuration : added) {
        std::vector<std::string> args = {"-Q", configuration.name};
        args.insert(args.end(), configuration.sections.begin(), configuration.sections.end());
        harness::Outcome outcome = harness::RunIn(dir, ENMIX, args, configuration.answers, {});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    }
    const std::string cfg = harness::ReadBytes(dir / "bootmix.cfg");

    // The one configuration without an AUTOEXEC.BAT is the only finding.
    harness::Outcome check = harness::RunIn(dir, BOOTMIX, {"check"}, "", {});
    EXPECT_EQ(check.output, "bootmix.cfg:4: configuration 'Line feeds' has no line in [AUTOEXEC.BAT]\n");
    EXPECT_EQ(check.errors, "");
    EXPECT_EQ(check.exitCode, 1);

    for (const Added &configuration : added) {
        SCOPED_TRACE(configuration.name);
        const std::string drive = "drive " + configuration.name;
        std::filesystem::create_directory(dir / drive);
        harness::Outcome outcome = harness::RunIn(dir, BOOTMIX, {"write", configuration.name, drive}, "", {});
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(outcome.exitCode, 0);
        Files written = {{"CONFIG.SYS", NonBlankLines(configuration.config)}};
        if (!configuration.autoexec.empty()) written.push_back({"AUTOEXEC.BAT", NonBlankLines(configuration.autoexec)});
        std::map<std::string, std::string> expected;
        for (const harness::File &file : Recorded(written, "")) expected[file.name] = file.bytes;
        EXPECT_EQ(harness::Tree(dir / drive), expected);
    }
    EXPECT_EQ(harness::ReadBytes(dir / "bootmix.cfg"), cfg);
}

// A configuration written into a folder goes onto a FAT disk image with
// mcopy and comes back out of it, with mcopy and mtype, byte for byte.
TEST(BootmixWriteImage, FilesGoOntoAFatImageAsWritten) {
    const std::string mkfs = harness::FindProgram("mkfs.fat"), mcopy = harness::FindProgram("mcopy"),
                      mtype = harness::FindProgram("mtype");

    ASSERT_NE(mkfs, "") << "mkfs.fat not found along PATH or in /usr/sbin, /sbin: install dosfstools (.ci/run does)";
    ASSERT_NE(mcopy, "") << "mcopy not found along PATH or in /usr/bin, /bin: install mtools (.ci/run does)";
    ASSERT_NE(mtype, "") << "mtype not found along PATH or in /usr/bin, /bin: install mtools (.ci/run does)";
    const std::vector<std::string> mtools = {"MTOOLS_SKIP_CHECK=1"};

    // Real files, larger than a cluster, with a folder; a section without a
    // line for the configuration makes no file.
    const std::string config = NonBlankLines(Corpus("msdos622-menu-config.sys"));
    const std::string autoexec = NonBlankLines(Corpus("msdos622-menu-autoexec.bat"));
    const std::string cfg = Dos("[menu]\n\tM\tMS-DOS 6.22\n\tS\tSvarDOS\n[file=C:\\CONFIG.SYS]\n") +
                            Tagged(config, "M") + Dos("[file=C:\\AUTOEXEC.BAT]\n") + Tagged(autoexec, "M") +
                            Dos("[file=C:\\WINDOWS\\SYSTEM.INI]\n\tM\t[boot]\n[file=C:\\SVARDOS\\X]\n\tS\tx\n");
    const std::map<std::string, std::string> files = {
        {"CONFIG.SYS", config}, {"AUTOEXEC.BAT", autoexec}, {"WINDOWS/SYSTEM.INI", Dos("[boot]\n")}};

    harness::ScratchDir dir;
    harness::WriteBytes(dir / "bootmix.cfg", cfg);
    std::filesystem::create_directories(dir / "drive");
    harness::Outcome written = harness::RunIn(dir, BOOTMIX, {"write", "MS-DOS 6.22", "drive"}, "", {});
    ASSERT_EQ(written.errors, "");
    ASSERT_EQ(written.exitCode, 0);
    std::map<std::string, std::string> expected = files;
    expected["WINDOWS/"] = "";
    expected["BOOTMIX.SUM"] =
        DriveRecord({{"CONFIG.SYS", config}, {"AUTOEXEC.BAT", autoexec}, {"WINDOWS/SYSTEM.INI", Dos("[boot]\n")}}, "")
            .bytes;
    ASSERT_EQ(harness::Tree(dir / "drive"), expected);

    harness::Outcome made = harness::RunIn(dir, mkfs.c_str(), {"-C", "drive.img", "1440"}, "", {});
    ASSERT_EQ(made.exitCode, 0) << made.output << made.errors;
    std::vector<std::string> copy = {"-i", "drive.img", "-s"};
    for (const auto &entry : std::filesystem::directory_iterator(dir / "drive")) copy.push_back(entry.path().string());
    copy.push_back("::");
    harness::Outcome copied = harness::RunIn(dir, mcopy.c_str(), copy, "", mtools);
    ASSERT_EQ(copied.exitCode, 0) << copied.output << copied.errors;

    std::filesystem::create_directories(dir / "back");
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string back = "back/" + Replaced(name, "/", "_");
        harness::Outcome out = harness::RunIn(dir, mcopy.c_str(), {"-i", "drive.img", "::" + name, back}, "", mtools);
        EXPECT_EQ(out.exitCode, 0) << out.output << out.errors;
        EXPECT_EQ(harness::ReadBytes(dir / back), bytes);
        harness::Outcome typed = harness::RunIn(dir, mtype.c_str(), {"-i", "drive.img", "::" + name}, "", mtools);
        EXPECT_EQ(typed.exitCode, 0) << typed.errors;
        EXPECT_EQ(typed.output, bytes);
    }
}

}  // namespace
