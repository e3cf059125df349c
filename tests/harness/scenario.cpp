/*
 * Runs a program in a scratch directory and compares what it prints, returns and leaves on disk
 * with what a case expects. RunCase is the main path: it makes the files before, has RunIn expand
 * "{dir}" and start the program, then checks the outcome and hands the directory to ExpectFiles.
 * ExpectWarningsPrompt takes another path, driving the program through a terminal, one fresh
 * directory for each key. Directories are named with a '/' at the end throughout, so one list of
 * names and bytes can describe both kinds.
 */
#include "harness/scenario.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "harness/terminal.h"
#include "support/crc32.h"

namespace harness {

namespace {

// Every file and directory below the scratch directory, by name.
std::map<std::string, std::string> Snapshot(const ScratchDir &dir) {
    std::map<std::string, std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path)) {
        std::string name = std::filesystem::relative(entry.path(), dir.path).string();
        // A directory gets the '/' and empty bytes that ExpectFiles gives it, so that a missing or
        // extra folder shows up just as a file does.
        if (entry.is_directory())
            found[name + "/"] = "";
        else
            found[name] = ReadBytes(entry.path().string());
    }
    return found;
}

std::vector<std::string> Expanded(const std::vector<std::string> &texts, const std::string &dir) {
    std::vector<std::string> expanded;
    for (const std::string &text : texts) expanded.push_back(Expand(text, dir));
    return expanded;
}

}  // namespace

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

std::string CaseName(const testing::TestParamInfo<Case> &info) { return info.param.name; }

File DriveRecord(const Files &files, const std::string &drive) {
    std::string record;
    for (const File &file : files) {
        // Skipping the record itself keeps the result the same when the list already holds one.
        if (!file.name.starts_with(drive) || file.name.ends_with('/') || file.name == drive + "BOOTMIX.SUM") continue;
        // Room for the longest case: 8 hex digits, a blank, 20 digits of a 64-bit size, a blank
        // and the final null make 31.
        char line[32];
        std::snprintf(line, sizeof line, "%08X %zu ", Crc32(file.bytes.data(), file.bytes.size()), file.bytes.size());
        // With drive "drive/", the file "drive/DOS/A.SYS" is listed as "DOS\A.SYS".
        record += line + Replaced(file.name.substr(drive.size()), "/", "\\") + "\r\n";
    }
    return {drive + "BOOTMIX.SUM", record};
}

Files Recorded(Files files, const std::string &drive) {
    files.push_back(DriveRecord(files, drive));
    return files;
}

std::string Expand(std::string text, const std::string &dir) { return Replaced(text, "{dir}", dir); }

void Make(const ScratchDir &dir, const File &file) {
    if (file.name.ends_with('/')) {
        std::filesystem::create_directories(dir / file.name);
        return;
    }
    std::filesystem::path path = dir / file.name;
    std::filesystem::create_directories(path.parent_path());
    WriteBytes(path.string(), file.bytes);
}

void ExpectFiles(const ScratchDir &dir, const Files &expected) {
    std::map<std::string, std::string> wanted;
    for (const File &file : expected) {
        // Of two entries with one name the later counts, as it does when Make writes them in turn.
        wanted[file.name] = file.bytes;
        // The directories that hold a file are there as well.
        for (auto up = std::filesystem::path(file.name).parent_path(); !up.empty(); up = up.parent_path())
            wanted[up.string() + "/"] = "";
    }
    std::map<std::string, std::string> found = Snapshot(dir);
    for (const auto &[name, bytes] : wanted) {
        auto it = found.find(name);
        if (it == found.end())
            ADD_FAILURE() << "missing file '" << name << "'";
        else
            EXPECT_EQ(it->second, bytes) << "in file '" << name << "'";
    }
    // These failures don't stop the test, so one run reports every missing, differing and
    // unexpected name.
    for (const auto &[name, bytes] : found)
        if (!wanted.contains(name)) ADD_FAILURE() << "unexpected file '" << name << "' holding '" << bytes << "'";
}

Outcome RunIn(const ScratchDir &dir, const char *program, const std::vector<std::string> &args,
              const std::string &input, const std::vector<std::string> &environment, const Setup &setup) {
    std::vector<std::string> argv = {program};
    for (const std::string &arg : args) argv.push_back(Expand(arg, dir.path));
    // The input is passed on as it stands: "{dir}" in it is not expanded.
    return Run(argv, input, dir.path, Expanded(environment, dir.path), setup);
}

void RunCase(const char *program, const Case &c) {
    ScratchDir dir;
    for (const File &file : c.before) Make(dir, file);
    Outcome outcome = RunIn(dir, program, c.args, c.input, c.environment, c.setup);
    EXPECT_EQ(outcome.output, Expand(c.output, dir.path));
    EXPECT_EQ(outcome.errors, Expand(c.errors, dir.path));
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    // An empty list in after differs from none: it demands an empty directory.
    ExpectFiles(dir, c.after.value_or(c.before));
}

void ExpectWarningsPrompt(const PromptRun &run) {
    struct Key {
        std::string what, bytes;
        bool goesOn;
    };
    // F1 also begins with the ESC byte, so the program must tell a lone ESC from the start of a
    // longer sequence.
    const Key keys[] = {
        {"plain key", "x", true},
        {"ESC alone", "\x1b", false},
        {"function key F1", "\x1bOP", true},
    };
    for (const Key &key : keys) {
        SCOPED_TRACE(key.what);
        ScratchDir dir;
        WriteBytes(dir / "bootmix.cfg", run.file);
        Terminal terminal(run.argv, dir.path);
        // Echo must be on at the start, or the mode comparison at the end would not show that it
        // was restored. A failure here leaves the function, and the remaining keys are not tried.
        ASSERT_NE(terminal.initialMode.c_lflag & ECHO, 0u);
        // On a terminal every line feed shows as CR LF.
        EXPECT_EQ(terminal.ReadUntil(Dos(kPrompt)), Dos(run.beforePrompt));
        // A key typed before the program has switched the terminal's mode could still be echoed
        // and spoil the output compared next.
        terminal.WaitForKeyMode();
        terminal.Type(key.bytes);
        EXPECT_EQ(terminal.ReadRest(), Dos(key.goesOn ? run.afterGoingOn : kNotChanged));
        int status = terminal.Wait();
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), key.goesOn ? 0 : 1);
        EXPECT_TRUE(SameMode(terminal.Mode(), terminal.initialMode));
        EXPECT_EQ(ReadBytes(dir / "bootmix.cfg"), key.goesOn ? run.fileAfter : run.file);
    }
}

std::string Failure(const std::string &message) { return "ERROR: " + message + "\n"; }

std::string Warning(int line, const std::string &path, const std::string &what) {
    return "Warning: line " + std::to_string(line) + ", file " + path + ": " + what + "\n";
}

std::string Unrecognized(int line, const std::string &path) {
    return Warning(line, path, "Unrecognized or out of context entry.");
}

}  // namespace harness
