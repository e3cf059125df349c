// The promise of "Bootmix import", checked on the boot models: for every
// choice of the original menu, the configuration made of it shows exactly
// the CONFIG.SYS lines DOS runs for that choice, and its AUTOEXEC.BAT runs
// the same commands in the same order as the original with that choice;
// the export of the imported file boots every choice as the original did.
// Needs no GoogleTest, so that the fuzz target shares it.
#pragma once

#include <string>
#include <vector>

#include "harness/dosboot.h"

namespace promise {

using dosboot::Lines;

enum class Dialect { Msdos6, Freedos };

// A choice of the original menu as the models boot it.
struct Choice {
    std::string name;   // the configuration's name the import gives it
    std::string value;  // what CONFIG is; empty: not set
    Lines config;       // the CONFIG.SYS lines that run, blank lines left out
};

// The choices of the CONFIG.SYS in menu order; unknown says why the models
// cannot tell (then the file proves nothing either way).
struct Choices {
    std::vector<Choice> choices;
    std::string unknown;
};
Choices ChoicesOf(Dialect dialect, const Lines &config);

dosboot::Shell ShellOf(Dialect dialect);

// Compares the runs of two batch files, each with CONFIG set to its value,
// over every runtime: the same commands in the same order, ended alike.
// Empty when they agree; else what differs. unknown is set instead when
// the model cannot run the first (the reference) file.
std::string CompareRuns(Dialect dialect, const std::string &value, const Lines &reference,
                        const std::string &otherValue, const Lines &other,
                        const std::vector<dosboot::Runtime> &runtimes, std::string *unknown);

// The choices of an exported menu (CONFIG.SYS or FDCONFIG.SYS lines) as the
// models boot them, its own line that offers the digits left out; empty
// with the error set when the models cannot boot it.
std::vector<Choice> ExportedChoices(Dialect dialect, const Lines &config, std::string *error);

// The runtimes a batch file of these lines may meet: every file that an
// IF EXIST names exists or not, every program leaves a few ERRORLEVELs,
// drawn from the seed.
std::vector<dosboot::Runtime> RuntimesFor(const Lines &autoexec, unsigned seed, std::size_t count);

// A configuration as "Bootmix show" prints it: the lines of each section,
// by the section's file name after "[file=".
struct Shown {
    Lines config, autoexec;
};
Shown ReadShown(const std::string &output);

}  // namespace promise
