// Test support: scratch directories, file bytes, the document, program runs.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config/document.h"

namespace harness {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct ScratchDir {
    std::string path;
    // In memory (/dev/shm, where there is one) for tests that save many
    // files: a sync there costs nothing.
    explicit ScratchDir(bool inMemory = false);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    // The path of a name inside the directory.
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

// A test of the Document: a scratch directory with the path of a
// configuration file in it, and a Document released before and after.
struct DocumentTest : testing::Test {
    ScratchDir dir;
    std::string path = dir / "bootmix.cfg";
    void SetUp() override { ReleaseDocument(); }
    void TearDown() override { ReleaseDocument(); }
    // Writes the bytes to path and reads them; the test fails unless the
    // reader accepts them.
    void Read(const std::string &bytes);
};

// The whole file as bytes; fails the test when it cannot be read.
std::string ReadBytes(const std::string &path);
void WriteBytes(const std::string &path, const std::string &bytes);
bool Exists(const std::string &path);

// A program along PATH or in the system directories (/usr/sbin, /sbin,
// /usr/bin, /bin, /usr/games); empty when it is nowhere.
std::string FindProgram(const std::string &name);

// Every entry below the directory, symbolic links not followed: a folder
// as "name/", a link as "name -> target", a file by its bytes.
std::map<std::string, std::string> Tree(const std::string &top);

// Sets or clears the file's immutable flag (root only, on a file system
// that has it); false when that cannot be done.
bool SetImmutable(const std::string &path, bool on);

// What the call printed on standard output, caught through a pipe of
// our own while it runs.
std::string CaptureOutput(const std::function<void()> &call);

// What a call printed on standard output, and its result.
struct Printed {
    int result;
    std::string output;
};

// ReadConfigFile and WriteConfigFile as the tools call them: the warnings
// and the failure printed in the tools' words. The result of the routine.
int ReadAsTheTools(const char *path);
int WriteAsTheTools(const char *path);

// Runs ReadAsTheTools or WriteAsTheTools and catches what it prints.
Printed ReadDocument(const std::string &path);
Printed WriteDocument(const std::string &path);

// The texts as an argv or envp array, ended by a null pointer; the
// pointers stay valid while the texts do.
std::vector<char *> Pointers(const std::vector<std::string> &texts);

// How a program run ended and what it printed.
struct Outcome {
    int exitCode;        // -1 when a signal ended it
    int signal;          // the signal that ended it, or 0
    std::string output;  // standard output
    std::string errors;  // standard error
};

// How a program is started beyond its arguments, input and environment.
struct Setup {
    long fileSizeLimit = -1;            // bytes a file may grow to; -1: no limit of its own
    long addressSpaceLimit = -1;        // bytes of address space the program may have; -1: no limit
    bool ignoreFileSizeSignal = false;  // then a write past the limit fails instead of killing
    bool inputClosed = false;           // standard input is not open at all
    long killAfterMicroseconds = -1;    // killSignal after this long; -1: never
    int killSignal = SIGKILL;
};

// Runs a program with the given arguments (argv[0] is its path), standard
// input, working directory (empty: this one) and environment (exactly
// these NAME=VALUE entries), and waits for it to end.
Outcome Run(const std::vector<std::string> &argv, const std::string &input = "", const std::string &workdir = "",
            const std::vector<std::string> &environment = {}, const Setup &setup = {});

}  // namespace harness
