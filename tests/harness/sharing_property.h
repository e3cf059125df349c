// The property every sharing keeps (Enmix -S and -R), shared by a test and
// a fuzz target: after a configuration is added, or an existing one's lines
// replaced, with its lines shared into some sections, its lines in each of
// them are the line file's; every other configuration's lines are as they
// were; the lines added are the line file's less the most lines that can
// stand for its lines, in order; every line that changed differs only in
// its expression, as the line joins or leaves the configuration (a line of
// a configuration being replaced may first lose the IDs that one alone has,
// as a deletion takes them out, or be dropped); a line that cannot leave it
// stops the sharing, with nothing changed for a new configuration. Deleting
// the configuration again leaves every other configuration's lines as they
// were. Needs no GoogleTest.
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
    std::string broken;     // what broke; empty when the property holds
    bool refused = false;   // a line could not leave the configuration, and nothing was saved
    bool replaced = false;  // the lines of a configuration of the file were replaced (-R), else one was added (-S)
};

// Adds a configuration to the file, in the directory, as Enmix -S does, or
// (half the time, when one has an ID no other has) replaces the lines of a
// configuration of the file as Enmix -R does, with a line file for each of
// one to three sections (now and then a new one, and when twice now and
// then one named again, whose last line file is the one that counts) that
// the chooser makes, partly of the file's own texts, and checks the
// property. Most line files go to ShareLines itself, whose counts are
// checked too; the others go through Enmix's reading of line files. Nothing
// broken when the file cannot be read. Prints what the routines print; the
// caller silences it.
SharingOutcome CheckSharing(const std::string &dir, const std::string &bytes, const Chooser &choose, bool twice);

}  // namespace property
