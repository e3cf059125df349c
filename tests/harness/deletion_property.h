// The property every deletion keeps, shared by a test and a fuzz target:
// deleting a configuration leaves every other configuration's lines as they
// were, and a configuration added afterwards takes part in its own lines
// and in those that hold for an ID no line names, nothing else. Needs no
// GoogleTest.
#pragma once

#include <functional>
#include <string>

namespace property {

// Gives a number below bound, which is more than 0.
using Chooser = std::function<unsigned(unsigned bound)>;

// A configuration file as DOS text: a menu of one to eight configurations
// (now and then with an ID of two characters or one that two of them
// share), up to three file sections with expressions of '|', '&', '-',
// parentheses and implicit ORs over their IDs and others, malformed
// expressions, comments, and lines longer than a piece whose later pieces
// may look like entries.
std::string RandomConfigFile(const Chooser &choose);

// Deletes each configuration of the file in turn, each time from the file
// as given, in the directory, and checks the property. Empty when it holds
// (or the file cannot be read), else what broke. Prints what the routines
// print; the caller silences it.
std::string CheckDeletions(const std::string &dir, const std::string &bytes);

}  // namespace property
