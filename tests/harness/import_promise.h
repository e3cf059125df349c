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
// cannot tell (then the file proves nothing either way). A FreeDOS choice
// 0 that no MENU line names, when it boots as the choice that an export
// boots with 0 (the menu's default, else the first after 0), may have no
// configuration of its own: that choice's then serves it, run with
// CONFIG=0.
struct Choices {
    std::vector<Choice> choices;
    std::string unknown;
    int zeroServer = -1;  // the place of that choice when choice 0 (at place 0) may be left to it, else -1
    std::vector<std::string> namesWithoutZero;  // then the names the import gives the others
};
Choices ChoicesOf(Dialect dialect, const Lines &config);

// For each choice, the place of the configuration made for it, from the
// names an import gave its configurations in menu order: as many as the
// choices, or one fewer when choice 0 is left to its server. Empty when
// the names fit neither.
std::vector<std::size_t> MadeFor(const Choices &choices, const std::vector<std::string> &names);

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
// with the error set when the models cannot boot it. A FreeDOS export's
// choice 0, which boots the default configuration, is not among them but
// in zero when that is given.
std::vector<Choice> ExportedChoices(Dialect dialect, const Lines &config, std::string *error, Choice *zero = nullptr);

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
