// What Enmix and Unmix say: every text the two tools print on standard
// output, in the manner of DOS tools, and the stages of their runs that
// speak: the lock on the configuration file, the pause after the reader's
// warnings, and what a failure of the reader, the writer or the lock means.
// The routines below them return a Failure (support/failure.h); these turn
// it into words.
#pragma once

#include <cstdint>

#include "support/failure.h"
#include "support/filelock.h"

// The start of every run.
constexpr char BannerLine[] = "%s(tm)  Version %s\n";
constexpr char UnknownOptionLine[] = "Error: unknown option '%s'.\n";

// The configuration file, read and written by both tools.
constexpr char NotChangedMessage[] = "Configuration file not changed.\n";
constexpr char EmptyFileNameLine[] = "Error: empty configuration file name.\n";
constexpr char NotRegularLine[] = "Error: '%s' is not a regular file.\n";
constexpr char ReadOnlyLine[] = "Error: configuration file '%s' is read-only.\n";
constexpr char ForeignLinkLine[] = "Error: configuration file '%s' is a link that another user owns.\n";
constexpr char ReplacedLine[] = "Error: configuration file '%s' was replaced during the run.\n";
constexpr char WaitingLine[] = "Waiting for another program to release '%s'...\n";
constexpr char ReadWarningLine[] = "Warning: line %d, file %s: %s";  // the warning's text ends in its line feed
constexpr char CantOpenLine[] = "Couldn't open configuration file '%s'\n";
constexpr char NulCharacterLine[] = "Error: NUL character at line %d, file %s\n";
constexpr char CantReadLine[] = "Error: Couldn't read configuration file '%s'\n";
constexpr char NoMemoryLine[] = "Error, insufficent memory.\n";
constexpr char RecordMemoryLine[] = "Error: Out of memory at line %5d: %s\n";
constexpr char CouldntReadLine[] = "Couldn't read configuration file.\n";
constexpr char KeyPromptLine[] = "Press any key to continue or ESC to quit.\n";
constexpr char CantCreateLine[] = "Couldn't create configuration file '%s': %s\n";
constexpr char CantWriteLine[] = "Couldn't write configuration file '%s': %s\n";
constexpr char CantSyncLine[] = "Couldn't sync the directory of configuration file '%s': %s\n";

// Enmix.
constexpr char NameLineBreakLine[] = "Error: configuration name holds a line break.\n";
constexpr char EmptyNameLine[] = "Error: empty configuration name.\n";
constexpr char LongNameLine[] = "Error: configuration name longer than %d characters.\n";
constexpr char ReadingLine[] = "Reading configuration file '%s'.\n";
constexpr char MissingEqualsLine[] = "Missing '=' in file-list expression: %s.\n";
constexpr char NameExistsLine[] = "Error: configuration name '%s' already exists.\n";
constexpr char NoUniqueIdLine[] = "Unable to generate unique ID.\n";
constexpr char UpdatingLine[] = "Updating configuration file '%s'.\n";
constexpr char NewMenuLine[] = "Creating new [menu] section.\n";
constexpr char AddingLine[] = "Adding '%s' to [menu] section.\n";
constexpr char NewSectionLine[] = "Creating new file section [%s].\n";
constexpr char DidYouMeanLine[] = "You specified '%s'. Did you mean '%s'? ";
constexpr char MergingLine[] = "Merging lines from '%s' into [%s] section.\n";
constexpr char DroppedMarkLine[] = "Dropped the UTF-8 byte-order mark of '%s'.\n";
constexpr char EnmixNoMemoryLine[] = "Out of memory: %s\n";
constexpr char SharedCountLine[] = "%d lines shared, %d added, %d taken out.\n";
constexpr char CannotLeaveLine[] = "Error: line %d can't leave out configuration '%s'.\n";
constexpr char NoConfigurationLine[] = "Error: no configuration '%s'.\n";
constexpr char NoOwnIdLine[] = "Error: configuration '%s' has no ID of its own.\n";
constexpr char ReplaceNeedsFileLine[] = "Error: -R needs a section=file argument.\n";
constexpr char NotOnDriveLine[] = "Error: section name '%s' can't be written to a DOS drive.\n";
// Through ErrorText, after "ERROR: ".
constexpr char BadSectionNameText[] = "Bad file section name '%s'.\n";
constexpr char CantOpenLineFileText[] = "Can't open file '%s'.\n";
constexpr char NulInLineFileText[] = "NUL character in file '%s'.\n";
constexpr char LongLineText[] = "Line %d of file '%s' is too long.\n";
constexpr char CantReadLineFileText[] = "Can't read file '%s'.\n";

// Unmix.
constexpr char CantFindLine[] = "Couldn't find configuration file '%s'\n";
constexpr char NoPartLine[] = "Error: The CFG file %s has no %s.\n";
constexpr char DeleteQuestion[] = "Delete configuration \"%s\"? ";
constexpr char NoMatchLine[] = "No matching configuration name. ";
constexpr char IdsDontMatchLine[] = "Error: IDs don't match!?! %s\n";
constexpr char DeletedLine[] = "Configuration \"%s\" deleted.\n";

// Prints what the failure of a stage on the configuration file at path
// means; "Configuration file not changed." follows where it is so.
void SayFailure(const Failure &failure, const char *path);

// SayFailure for a reading of the file, then the line that says that the
// file could not be read.
void SayReadFailure(const Failure &failure, const char *path);

// Prints a warning of the reader about the line of the file at path, a
// text.
void SayWarning(void *path, std::int32_t line, const char *text);

// Holds and locks the file at path for the rest of the run (as long as held
// lives), saying so while another program holds it, and checks that it may
// be replaced: a file whose owner has no write bit is read-only for every
// user, root included. False after saying why not; a file that cannot be
// opened is left to the reader or the save to report.
bool LockForChange(const char *path, HeldFile *held);

// After reader warnings, asks for a key. False when the user pressed ESC
// (the run stops; this has been said). Without warnings it asks nothing.
bool ContinueAfterWarnings(std::int32_t warnings);
