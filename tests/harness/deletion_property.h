// The property every deletion keeps, shared by a test and a fuzz target:
// deleting a configuration leaves every other configuration's lines as they
// were, and a configuration added afterwards takes part in its own lines
// and in those that hold for an ID no line names, nothing else. The random
// files and the look at a document are shared with the property of sharing
// (sharing_property.h). Needs no GoogleTest.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace property {

// Gives a number below bound, which is more than 0.
using Chooser = std::function<unsigned(unsigned bound)>;

// One of the options, as the chooser picks.
std::string Pick(const Chooser &choose, const std::vector<std::string> &options);

// How RandomConfigFile makes the lines of its file sections.
struct LineStyle {
    // The text of the line of the number (the first line of the first
    // section is 1); "line 1", "line 2"... when there is none.
    std::function<std::string(int number)> text;
    // About one line in this many is longer than a piece, half as many
    // just fill one.
    unsigned longOdds = 6;
};

// A configuration file as DOS text: a menu of one to eight configurations
// (now and then with an ID of two characters or one that two of them
// share), up to three file sections with expressions of '|', '&', '-',
// parentheses and implicit ORs over their IDs and others, malformed
// expressions, comments, lines longer than a piece whose later pieces may
// look like entries, and lines of one piece at or just within a piece.
std::string RandomConfigFile(const Chooser &choose, const LineStyle &style = {});

// Deletes each configuration of the file in turn, each time from the file
// as given, in the directory, and checks the property. Empty when it holds
// (or the file cannot be read), else what broke. Prints what the routines
// print; the caller silences it.
std::string CheckDeletions(const std::string &dir, const std::string &bytes);

// Deletes the k-th configuration of the menu of the loaded Document as
// Unmix does, saves and reads the file again in the directory, and checks
// the property: empty when it holds, else what broke.
std::string CheckDeletion(const std::string &dir, std::size_t k);

// Reads the file into a new Document; the numbers of the lines the reader
// warns about go to warned, when given. False when the reader refuses it.
bool Load(const std::string &path, std::vector<std::int32_t> *warned = nullptr);

// Writes the Document to the file as the tools do; false when that fails.
bool Save(const std::string &path);

// The tokens of the menu, in order.
std::vector<std::string> Tokens();

// The texts of one configuration's lines, section by section, as Bootmix
// show has them.
using Lines = std::vector<std::vector<std::string>>;

// The lines of the Document that the configuration of the IDs takes part in.
Lines LinesOf(const std::string &ids);

// A report of what broke, with the lines before and after.
std::string Broken(const std::string &what, const Lines &before, const Lines &after);

}  // namespace property
