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

// Room for the path of a section below the directory: a section name
// comes from one piece of a line.
constexpr int DrivePathSize = LineBufferSize;

// The path of the section name below the directory, folders separated by
// '/', empty and "." components dropped, in the size characters of path.
// False when the name is empty after that or holds a ".." component: it
// points outside the directory (a name that does not fit counts so too,
// though a name from one piece of a line always fits DrivePathSize).
bool DrivePath(const char *sectionName, char *path, std::size_t size);

// Opens the directory that stands for the root of the drive, for the rest
// of the run: a directory, not a symbolic link. False after saying why it
// cannot be used.
bool OpenDrive(const char *directory);

// Plans lines for the file that a section name (a DOS path) names on the
// drive, after the lines planned there before; the nodes of lines move.
// section names the section they come from, or is null for a file that
// the export makes, which no section may share. False after saying why it
// cannot be written.
bool AddToDrive(const char *dosName, List *lines, const char *section);

// Saves the planned files. Under an exclusive lock on the drive's record
// (BOOTMIX.SUM, made when missing; a run that finds it held says so once
// and waits), every action is decided before anything changes: a file is
// written where there is none; replaced where the record lists it with its
// size and CRC-32 and it may be written, else refused, or with -f kept as
// its .BAK first; a planned file without lines is not written; a file the
// record lists that the run does not write is removed, or refused when it
// changed since (with -f kept as its .BAK). With -n the decided actions
// are printed and nothing changes. Then every new file is written and
// synced beside its place, the new record as BOOTMIX.NEW, the files are
// put in place, the old ones removed, and BOOTMIX.NEW becomes BOOTMIX.SUM:
// a failure before the first file is in place leaves the drive as it was,
// one after it leaves what the next run repairs. noteFreedos: say that an
// FDCONFIG.SYS stays beside the CONFIG.SYS written. The run's exit code.
int SaveDrive(const BootmixRequest *request, bool noteFreedos);

// write "Configuration" <directory>: every file section of the file, for
// the configuration, into the directory, as DOS text; a section with no
// line for it gives no file, and sections of one path one file. Every
// check is made before the first file is written.
int WriteConfiguration(const BootmixRequest *request);
