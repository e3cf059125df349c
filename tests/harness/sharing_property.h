// The property every sharing keeps (Enmix -S), shared by a test and a fuzz
// target: after a configuration is added with its lines shared into some
// sections, its lines in each of them are the line file's; every other
// configuration's lines are as they were; the lines added are the line
// file's less the most lines that can stand for its lines, in order; every
// line that changed differs only in its expression, as the line joins or
// leaves the configuration; a line that cannot leave it stops the sharing
// with nothing changed. Deleting the configuration again leaves every other
// configuration's lines as they were. Needs no GoogleTest.
#pragma once

#include <string>

#include "harness/deletion_property.h"

namespace property {

// A configuration file as RandomConfigFile makes it, whose section lines
// repeat a few texts, and now and then without the line end of its last
// line.
std::string RandomSharingFile(const Chooser &choose);

// How a check of a sharing ended.
struct SharingOutcome {
    std::string broken;    // what broke; empty when the property holds
    bool refused = false;  // a line could not leave the configuration, and nothing changed
};

// Adds a configuration to the file, in the directory, as Enmix -S does,
// with a line file for each of one to three sections (now and then a new
// one, and when twice now and then one named again, whose last line file
// is the one that counts) that the chooser makes, partly of the file's own
// texts, and checks the property. Nothing broken when the file cannot be
// read. Prints what the routines print; the caller silences it.
SharingOutcome CheckSharing(const std::string &dir, const std::string &bytes, const Chooser &choose, bool twice);

}  // namespace property
