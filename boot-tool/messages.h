// Every text of Bootmix. Messages go to standard error after "Bootmix: "
// (Complain); the help text, the version and the findings of check go to
// standard output. The line feed after a message or a finding is
// Complain's and PrintLine's, which show a terminal the control characters
// of what they print as ^X.
#pragma once

// Holds the fixed texts and printf formats that the verbs report with; nothing here runs. A caller
// picks a constant and hands it to Complain with its values, as LoadStartFile does with a file
// name and line number, so the conversions of a format and the arguments at every call must change
// together in number, order and type. A "%.*s" takes two arguments, an int length and then the
// text, which need not end in NUL. The help text carries its own line feeds, while a message for
// Complain ends without one.
constexpr char UsageText[] =
    "Usage: Bootmix [-C<file>] list\n"
    "       Bootmix [-C<file>] [-I<ids>] show \"Configuration\" [section]\n"
    "       Bootmix [-C<file>] [-I<ids>] [-v] [-f] [-n] [-p<n>]\n"
    "               write \"Configuration\" <directory>|<image>\n"
    "       Bootmix [-C<file>] [-I<ids>] check\n"
    "       Bootmix [-C<file>] [-D<configuration>[,<seconds>]] [-v] [-f] [-n]\n"
    "               [-p<n>] export msdos6|freedos <directory>|<image>\n"
    "       Bootmix [-C<file>] [-v] import msdos6|freedos <directory>\n"
    "       Bootmix --help | -h      Bootmix --version\n"
    "Lists, shows, writes, checks and exports the configurations of a\n"
    "Bootmix configuration file. It never changes the file; import makes a\n"
    "new one.\n"
    "\n"
    "Verbs:\n"
    "  list         each configuration: its ID token, a TAB, its name\n"
    "  show         the lines a configuration takes part in: of every file\n"
    "               section, each after its header, or of the named section\n"
    "  write        the configuration's files, DOS text, into a directory that\n"
    "               stands for the root of the DOS drive, or onto a FAT disk\n"
    "               image\n"
    "  check        the file's mistakes, one per line: FILE:LINE: message\n"
    "  export       the boot menu of MS-DOS 6 (CONFIG.SYS) or of FreeDOS\n"
    "               (FDCONFIG.SYS) and an AUTOEXEC.BAT, into a directory or\n"
    "               onto a FAT disk image\n"
    "  import       such a boot menu and its AUTOEXEC.BAT, from a directory, as\n"
    "               a new configuration file of one configuration per choice\n"
    "\n"
    "Options:\n"
    "  -C<file>     the configuration file; else the one CFGFILE names, else\n"
    "               bootmix.cfg in the current directory or along PATH\n"
    "  -I<ids>      more IDs that count as true (letters and digits)\n"
    "  -D<configuration>[,<seconds>]\n"
    "               export: the menu's default choice, and a countdown of\n"
    "               0 to 90 seconds before it is taken\n"
    "  -v           write, export: print the path of every file written;\n"
    "               import: each configuration made, as list prints it\n"
    "  -f           write, export: replace a file Bootmix did not write, or a\n"
    "               read-only one, keeping the old file as its .BAK\n"
    "  -n           write, export: print what the run would do, a file a\n"
    "               line, and change nothing\n"
    "  -p<n>        write, export: the partition, 1 to 4, of a hard disk\n"
    "               image; else its first FAT partition\n"
    "  -h, --help   print this help\n"
    "  --version    print the version\n"
    "\n"
    "Exit status: 0 success, 1 failure (check: findings), 2 usage error.\n"
    "See Bootmix(1) and BOOTMIX.DOC for complete documentation.\n";
constexpr char VersionLine[] = "Bootmix %s\n";

// The command line. A usage error is followed by TryHelpLine.
constexpr char TryHelpLine[] = "Try 'Bootmix --help'.\n";
constexpr char EmptyConfigFileName[] = "empty configuration file name";
constexpr char BadIds[] = "'-I' takes IDs, letters and digits, not '%c'";
constexpr char BadPartition[] = "'-p' takes a partition, 1 to 4";
// The upper limit comes in as an argument, but UsageText spells out "0 to 90 seconds", so a new
// limit has to be changed there as well.
constexpr char BadDefault[] = "'-D' takes a configuration and, after a comma, 0 to %d seconds";
constexpr char OptionNeedsValue[] = "option '-%c' needs a value";
constexpr char OptionTakesNoValue[] = "option '%.*s' takes no value";
constexpr char UnknownShortOption[] = "unknown option '-%c'";
constexpr char UnknownLongOption[] = "unknown option '%.*s'";
constexpr char MissingVerb[] = "missing verb: list, show, write, check, export or import";
constexpr char UnknownVerb[] = "unknown verb '%s'";
constexpr char VerbTakesNoOption[] = "%s takes no option '%s'";
// The second value is a phrase, not a count. With the operand text of main.cpp's Verbs, export
// reads "export needs msdos6 or freedos and a directory", so a phrase in that table has to fit
// after "needs".
constexpr char VerbNeedsOperands[] = "%s needs %s";
constexpr char ExtraArgument[] = "extra argument '%s'";
constexpr char VerbTakesNot[] = "%s takes %s, not '%s'";

// Every verb.
constexpr char NoMemory[] = "out of memory";
// OutputWritten says this when the last flush of standard output fails or an earlier write left
// its error flag set. The exit code then becomes ExitFailure even if the verb itself succeeded.
constexpr char CantWriteOutput[] = "can't write the output: %s";

// Reading the configuration file.
constexpr char ReaderWarning[] = "%s:%d: %.*s";  // the warning's text, without its line feed
// LoadStartFile gives the path here but the bare file name in messages that point at a line. The
// reason is strerror of the error kept in Failure, not of errno, which later calls may have
// changed.
constexpr char CantOpenFile[] = "can't open '%s': %s";
// LoadStartFile counts a line before it tests it, so the number starts at 1. The file is refused
// because its lines are kept as NUL-terminated strings, which would end early at such a character.
constexpr char NulCharacterAt[] = "%s:%d: NUL character";
// For a file that opened but failed while loading. Running out of memory at that point is told
// apart by Failed::Memory and reported as such.
constexpr char CantReadFile[] = "can't read '%s': %s";
constexpr char NotRegularFile[] = "'%s' is not a regular file";
constexpr char ForeignLinkFile[] = "'%s' is a link that another user owns";
constexpr char NoConfigurationNamed[] = "no configuration named '%s'";

// show.
constexpr char NoSection[] = "no section '%s'";

// write and export: the drive.
constexpr char CantUseEntry[] = "can't use '%s': %s";
constexpr char IsSymbolicLink[] = "'%s' is a symbolic link";
constexpr char IsNotDirectory[] = "'%s' is not a directory";
constexpr char FileAndFolder[] = "'%s' cannot be both a file and a folder";
constexpr char CantMakeFolder[] = "can't make folder '%s': %s";
constexpr char CantWriteFile[] = "can't write '%s': %s";
// The value is the path of the file, not of its directory. SaveNewFile keeps this case apart from
// CantWriteFile, yet still returns false, so import ends in failure.
constexpr char CantSyncDirectory[] = "can't sync the directory of '%s': %s";
constexpr char CantUseDirectory[] = "can't use directory '%s': %s";
constexpr char PointsOutside[] = "section name '%s' points outside the directory";
constexpr char NotDosName[] = "section name '%s' is not a DOS file name";
constexpr char SameFileAsExport[] = "section '%s' is written to the same file as the export's '%s'";
constexpr char CantRemoveFile[] = "can't remove '%s': %s";
constexpr char WaitingForRelease[] = "waiting for another program to release '%s'...";
// The drive's own paths below, as the drive spells them.
constexpr char NotWrittenByBootmix[] = "'%s' was not written by Bootmix; -f replaces it and keeps it as '%s'";
constexpr char ReadOnlyTarget[] = "'%s' is read-only; -f replaces it and keeps it as '%s'";
constexpr char ChangedSinceWritten[] = "'%s' changed since Bootmix wrote it; left as it is";
constexpr char KeptTwice[] = "'%s' and '%s' would both be kept as '%s'";
constexpr char KeptOverWritten[] = "'%s' would be kept as '%s', which the run writes";
constexpr char BackupThere[] = "'%s' would be kept as '%s', which is there already; move it away first";
constexpr char OneDosFile[] = "'%s' and '%s' are one DOS file";
constexpr char FreedosReadsFirst[] = "FreeDOS reads '%s' before '%s'";
constexpr char ReplacesConfigFile[] = "section '%s' would replace the configuration file";
constexpr char ReplacesRecord[] = "section '%s' would replace Bootmix's record '%s'";

// write and export: a FAT disk image as the drive. ToolSaid ends in what
// the tool said, its first line.
constexpr char PartitionOfDirectory[] = "'%s' is a directory; -p names a partition of a disk image";
constexpr char CantUseImage[] = "can't use image '%s': %s";
constexpr char NotFatImage[] = "'%s' is neither a directory nor a FAT disk image";
constexpr char NoPartitionTable[] = "'%s' is a FAT image without partitions; -p is for a hard disk image";
constexpr char NoFatPartition[] = "'%s' has no FAT partition";
// The partition number comes before the image's name, the reverse of most messages with a number,
// so the arguments cannot be copied from a neighbouring call.
constexpr char NotFatPartition[] = "partition %d of '%s' is not a FAT partition";
constexpr char NotImageName[] = "'%s' is not a name the mtools can give a file on '%s'";
constexpr char CantRunTool[] = "can't run %s: %s";
constexpr char ToolSaid[] = "image '%s': %s";
constexpr char ToolExited[] = "image '%s': %s ended with status %d";
// A process ended by a signal has no exit status, hence a text apart from ToolExited. This one
// names the tool but not the image.
constexpr char ToolKilled[] = "%s was ended by signal %d";
constexpr char CantSyncImage[] = "can't sync image '%s': %s";

// export. A refusal of a line names it: "FILE:LINE: " and the reason.
constexpr char RefusedLine[] = "%s:%d: %s";
constexpr char MsdosTooMany[] = "MS-DOS menus hold at most %d items";
constexpr char FreedosTooMany[] = "FreeDOS menus hold at most %d items";
constexpr char NothingToExport[] = "'%s' has no configuration to export";
// printf does not expand conversions inside a "%s" argument. A reason with a conversion of its
// own, like this one, must be formatted before it is handed to RefusedLine.
constexpr char BlockHeaderLine[] = "a block header cannot be exported to %s";
constexpr char MenuDirectiveLine[] = "a MENU directive cannot be exported to %s";
constexpr char OtherBlocksLine[] = "%s directives cannot be exported to %s";
constexpr char ChoicePrefixLine[] = "a line with a choice prefix cannot be exported to %s";
constexpr char GotoVariable[] = "a GOTO to the label a variable names cannot be exported";
constexpr char NoLabelNameLeft[] = "label ':%s' needs a name of its own, and BMX1 to BMX%u are all taken";
constexpr char SetsConfigLine[] = "a line that sets CONFIG cannot be exported";
constexpr char SectionDiffers[] = "section '%s' differs between configurations";
constexpr char MenuTextCut[] = "the menu text of '%s' is cut to %d characters";

// import. A line of a start-up file is named "FILE:LINE: ".
constexpr char AlreadyExists[] = "'%s' already exists";
// The first value may name two files: for FreeDOS it reads "no FDCONFIG.SYS or CONFIG.SYS in 'C'",
// for MS-DOS 6 only CONFIG.SYS. A missing AUTOEXEC.BAT is no error and never gets here from
// LoadStartFiles.
constexpr char NoStartFile[] = "no %s in '%s'";
// The length leaves out the line feed. The check is made as the file is read and again in
// ShareChoiceLines, on the lines as they are about to be shared.
constexpr char LongStartLine[] = "%s:%d: line longer than %d characters";
constexpr char NoBlockItem[] = "%s:%d: no block '%.*s': DOS does not show this item";
constexpr char PastDocumentedItems[] = "%s:%d: item %d of one menu: MS-DOS 6 documents %d";
constexpr char IncludesMissing[] = "%s:%d: no block '%.*s' to include";
constexpr char IncludesItself[] = "%s:%d: block '%.*s' is included into itself";
constexpr char SubmenuInItself[] = "%s:%d: submenu '%.*s' is inside itself";
constexpr char NoChoice[] = "%s:%d: the menu offers no choice";
// Said when ChooseId returns 0 for a choice; the line is that choice's. Nothing has been saved by
// then, so no file is left behind.
constexpr char MoreChoicesThanIds[] = "%s:%d: more choices than IDs";
// UniqueName adds " (block)" to a name already taken, which costs the block's length plus 3.
// "Games" with block GAMES needs 5 + 5 + 3 = 13 characters.
constexpr char LongChoiceName[] = "%s:%d: the choice's name would be longer than %d characters";
// ReportDefault passes the ID and the seconds twice, once for the sentence and once for the
// option. ID A with 5 seconds ends in "export with -DA,5". A countdown of 0 also comes here, since
// the test is for 0 or more.
constexpr char MenuDefault[] = "the menu's default was '%s' after %d seconds: export with -D%s,%d";
// For a negative countdown, which stands for a menu that waits; the option then has no comma and
// seconds.
constexpr char MenuDefaultWaits[] = "the menu's default was '%s': export with -D%s";
// The batch file is read once for each choice, so PrintRemark marks the line and says this only
// the first time. Both texts go in as a length cast to int and a pointer, the compared one first.
constexpr char ComparesInCaseLine[] = "%s:%d: compares CONFIG with '%.*s', which differs from '%.*s' only in case";
constexpr char UsesConfigLine[] = "%s:%d: uses CONFIG, whose value an export may change";
constexpr char RunByNoItem[] = "%s:%d: run by no menu item; kept as comment lines";
constexpr char RunByNoItems[] = "%s:%d-%d: run by no menu item; kept as comment lines";

// check: each finding is printed as "FILE:LINE: message" on standard output.
constexpr char FindingLine[] = "%s:%d: %s";
// The findings from here on hold no file or line of their own; FindingLine puts those in front,
// and takes the finding as finished text.
constexpr char SharedId[] = "configurations '%s' and '%s' share the ID '%c'";
constexpr char SameName[] = "configurations '%s' and '%s' have the same name";
constexpr char UnknownId[] = "'%c' names no configuration";
constexpr char LineForNone[] = "this line takes part in no configuration";
constexpr char SameFile[] = "sections '%s' and '%s' are written to the same file";
constexpr char NotShortName[] = "'%.*s' is not an 8.3 name";
constexpr char ConfigurationInNoLine[] = "configuration '%s' takes part in no line";
constexpr char NoLineInFile[] = "configuration '%s' has no line in [%s]";
constexpr char LooksLike[] = "section '%s' looks like '%s'";
// For a text that begins with AB and a TAB this shows 'AB'; the length keeps the TAB and what
// follows out of the quotes.
constexpr char IdsBeforeTab[] = "the text begins with '%.*s' and a TAB: is a '|' missing?";
constexpr char ByteOrderMark[] = "line holds a UTF-8 byte-order mark";
constexpr char LoneCarriageReturn[] = "line holds a carriage return without a line feed";
