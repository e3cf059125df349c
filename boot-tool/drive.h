// Writing a configuration's files into a directory that stands for the
// root of the DOS drive.
//
// A section name is a DOS path: its drive prefix ("C:") and leading
// backslashes are dropped, and a backslash (or a slash) separates folders,
// so C:\WIN\SYSTEM.INI is WIN/SYSTEM.INI below the directory. Names are
// matched as DOS matches them: a file or folder there whose name differs
// only in case is the same one, and keeps its own name. Nothing is written
// through a symbolic link.
#pragma once

#include "boot-tool/commandline.h"
#include "config/document.h"
#include "config/dosname.h"

// Opens the directory that stands for the root of the drive, for the rest
// of the run: a directory, not a symbolic link. False after saying why it
// cannot be used.
bool OpenDrive(const char *directory);

// Plans lines for the file that a section name (a DOS path) names on the
// drive, after the lines planned there before; the nodes of lines move.
// section names the section they come from, or is null for a file that
// the export makes, which no section may share. The path is checked as it
// stands on the drive now. False after saying why it cannot be written.
bool AddToDrive(const char *dosName, List *lines, const char *section);

// Makes the folders the planned files need and saves every file as the
// tools save theirs, as DOS text, printing the path of each when verbose.
// Every file is written and synced beside its place before the first one
// is put in place: a failure until then leaves the drive as it was (the
// folders made are taken away again). False after saying why one failed.
bool SaveDrive(bool verbose);

// write "Configuration" <directory>: every file section of the file, for

// the configuration, into the directory, as DOS text; a section with no
// line for it gives an empty file, and sections of one path one file.
// Every check is made before the first file is written.
int WriteConfiguration(const BootmixRequest *request);
