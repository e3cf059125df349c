// The limits of the tools, every one derived from the line buffer in which
// DOS tools read a text file: a line of the configuration file is read in
// pieces of at most LineBufferSize - 1 characters, and whatever the tools
// write as one line must come back as one piece.
#pragma once

// A piece of a line with its line feed, and the NUL after it.
constexpr int LineBufferSize = 256;

// The most characters of a piece, its line feed included: 255.
constexpr int LongestPiece = LineBufferSize - 1;

// A line of a line file with its line feed, so that TAB, ID, TAB and the
// line are one piece: 252.
constexpr int LongestLineFileLine = LongestPiece - 3;

// A configuration name, so that the menu line TAB, ID, TAB, name and line
// feed is one piece: 251.
constexpr int LongestConfigName = LongestPiece - 4;

// The name of a section Enmix makes, so that "[file=", the name, "]" and
// the line feed are one piece: 247.
constexpr int LongestNewSectionName = LongestPiece - 8;

// A typed answer: only its first LineBufferSize - 1 characters count.
constexpr int AnswerBufferSize = LineBufferSize;
