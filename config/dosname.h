// Section names as files of a DOS drive: where below the directory that
// stands for the root of the drive a section's file goes, and whether DOS
// can hold the name.
//
// A section name is a DOS path: its drive prefix ("C:") and leading
// backslashes are dropped, and a backslash (or a slash) separates folders,
// so C:\WIN\SYSTEM.INI is WIN/SYSTEM.INI below the directory. Nothing here
// prints.
#pragma once

#include <cstddef>
#include <string_view>

#include "support/limits.h"

// Room for the path of a section below the directory: a section name
// comes from one piece of a line.
constexpr int DrivePathSize = LineBufferSize;

// The path of the section name below the directory, folders separated by
// '/', empty and "." components dropped, in the size characters of path.
// False when the name is empty after that or holds a ".." component: it
// points outside the directory (a name that does not fit counts so too,
// though a name from one piece of a line always fits DrivePathSize).
bool DrivePath(const char *sectionName, char *path, std::size_t size);

// What is wrong with a section name as a file of a DOS drive, from the
// least to the worst.
enum DosNameFault {
    DosNameFine,
    // A component that is not an 8.3 name: a base of 1 to 8 characters and
    // an extension of at most 3, none of them a blank or one of "*+,.:;<=>?[]|.
    DosNameNotShort,
    // A component DOS cannot hold: a device name (CON, PRN, AUX, NUL,
    // COM1-COM9, LPT1-LPT9, with or without an extension, in any case), one
    // that ends in '.' or ' ', or one that holds a control character or a
    // character no DOS file name holds: " * : < > ? |
    DosNameNotDos,
    DosNameOutside,  // a ".." component: it points outside the drive
    DosNameEmpty,    // nothing is left of it once empty and "." components are dropped
};

// The verdict on a section name: its worst fault, and the component to
// blame (a view into the name; the first of those with that fault), or an
// empty view for a fine or an empty name.
struct DosNameVerdict {
    DosNameFault fault;
    std::string_view component;
};

// Judges the section name, component by component, as DrivePath takes it
// apart. Its length is not judged.
DosNameVerdict JudgeDosName(const char *sectionName);

// Whether write refuses a section name with the fault: one DOS cannot hold
// or that gives no path below the directory. A name that is not 8.3 is
// written.
constexpr bool DriveRefuses(DosNameFault fault) { return fault >= DosNameNotDos; }
