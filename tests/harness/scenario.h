// End-to-end runs of a tool: the files of a scratch directory before, the
// environment, arguments and input, and what the run must print, return
// and leave behind, byte for byte.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/harness.h"
#include "harness/text.h"

namespace harness {

// A file of the scratch directory: its name there and its bytes. A name
// that ends in '/' stands for a directory.
struct File {
    std::string name, bytes;
};
using Files = std::vector<File>;

// One run and everything it is expected to leave behind. In the
// environment, the arguments and the expected output, "{dir}" stands for
// the scratch directory's absolute path.
struct Case {
    std::string name{};  // says what the case shows; also the test's name
    Files before{};
    std::vector<std::string> environment{};
    std::vector<std::string> args{};  // after the program name
    std::string input{};              // standard input, then its end
    Setup setup{};
    std::string output{};
    std::string errors{};  // standard error
    int exitCode = 0;
    std::optional<Files> after{};  // every file afterwards; none: exactly the files before
};

// Test names and failure reports show a case by its name.
void PrintTo(const Case &c, std::ostream *os);
std::string CaseName(const testing::TestParamInfo<Case> &info);

// The record that write and export keep in the drive folder (a name that
// ends in '/'): a line for each file of the list below it, in their order,
// "CRC SIZE DOSPATH" and CR LF; folders and the record itself are not
// listed.
File DriveRecord(const Files &files, const std::string &drive = "drive/");

// The files and, after them, their record.
Files Recorded(Files files, const std::string &drive = "drive/");

// The text with "{dir}" replaced by the directory.
std::string Expand(std::string text, const std::string &dir);

// Makes the file in the scratch directory, with the directories it needs.
void Make(const ScratchDir &dir, const File &file);

// Checks that the scratch directory holds exactly these files and the
// directories that hold them.
void ExpectFiles(const ScratchDir &dir, const Files &expected);

// Runs the program in the scratch directory, "{dir}" expanded.
Outcome RunIn(const ScratchDir &dir, const char *program, const std::vector<std::string> &args,
              const std::string &input, const std::vector<std::string> &environment, const Setup &setup = {});

// Makes the files before, runs the program and checks every outcome.
void RunCase(const char *program, const Case &c);

// A run whose configuration file draws reader warnings, so that the tool
// stops at the key prompt.
struct PromptRun {
    std::vector<std::string> argv;  // the program's path first
    std::string file;               // bootmix.cfg, with warnings
    std::string beforePrompt;       // the output up to the prompt
    std::string afterGoingOn;       // the output after a key that goes on
    std::string fileAfter;          // bootmix.cfg after a key that goes on
};

// Drives the prompt on a pseudo-terminal with a plain key, ESC alone and
// F1: each is read without echo, ESC stops with "Configuration file not
// changed." and the file as it was, the other keys go on, and the
// terminal's mode is the same afterwards.
void ExpectWarningsPrompt(const PromptRun &run);

// Texts that both tools print.
inline const std::string kNotChanged = "Configuration file not changed.\n";
inline const std::string kPrompt = "Press any key to continue or ESC to quit.\n";

// A message of a library routine, printed with a line feed of its own.
std::string Failure(const std::string &message);
std::string Warning(int line, const std::string &path, const std::string &what);
std::string Unrecognized(int line, const std::string &path);

}  // namespace harness
