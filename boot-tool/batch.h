// The words of a batch line, as COMMAND.COM (MS-DOS) and FreeCOM (FreeDOS)
// read them: separators, the command word, the '@' that hides a line's
// echo, a SET of CONFIG. The export checks batch lines and the import
// follows their jumps with these.
#pragma once

// Only the first characters of a batch label count (COMMAND.COM).
constexpr int LabelLength = 8;

// The separators of a batch command line: white space, ',', ';' and '='.
bool IsSeparator(char c);
const char *SkipSeparators(const char *text);

// Whether the character ends a command word: the end, a separator, or a
// character that ends a DOS file name (GOTO:END runs GOTO, as ECHO. runs ECHO).
bool EndsWord(char c);

// The end of the command word that begins the text.
const char *WordEnd(const char *text);

// Whether the text begins with the word, in any case, and the word ends there.
bool IsWord(const char *text, const char *word);

// Where the command of the text begins: separators and the '@' that hides
// its echo, any number of them, are skipped.
const char *CommandStart(const char *text);

// Whether the operands of SET set CONFIG: its options (/P) left out, the
// name before the '=' is CONFIG in any case, with blanks around it or not.
bool SetsConfig(const char *operands);
