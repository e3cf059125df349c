// Finding a file in the current directory or along PATH, with DOS joining:
// PATH elements are separated by ';' or '!', and a directory is joined to a
// name with a backslash unless it ends in ':', '/' or a backslash. Paths go
// to the system as they are, with no translation.
#pragma once

#include <cstdint>

// One walk over the directories of PATH.
struct DirTracker {
    std::int16_t hasDir;  // 1 while dir holds a directory taken from PATH
    char *next;           // the first character of pathCopy not yet taken; null without PATH
    char *pathCopy;       // PATH as it was when the walk began
    char *dir;            // the current element, as long as PATH can make it
};

// Gives the last component of the path (after its last '/') the name of
// the entry of its directory that equals it ignoring ASCII case, the first
// of them in strcmp order, as DOS finds a name; false when there is none.
// Such a name has the same length.
bool TakeCaseVariant(char *path);

// 1 if the file can be opened for reading, else 0.

int FileExists(const char *path);

// Writes the directory, a backslash where needed, and the name; either may
// be null. The output must hold both and the backslash.
void JoinPath(char *output, const char *dir, const char *name);

// A new walk standing on the first element of PATH, to be released with
// FreeMem. Null, with ErrorCode and ErrorText set, when memory runs out.
DirTracker *XIO_GetFirstPath();

// Moves the walk to the next element; hasDir tells whether there was one.
int XIO_GetNextPath(DirTracker *tracker);

// Looks for name in the current directory, then in every PATH directory
// that holds the marker (every directory when the marker is null), each
// whatever its case, as DOS finds it: where the exact name is not there, an
// entry of that directory whose name equals it ignoring ASCII case (the
// first in strcmp order). Gives 1 with the path found, under the entry's own
// name, as a new heap text in *found, else 0; when memory ran out,
// ErrorCode and ErrorText say so.
int FindFileOnPath(const char *name, const char *marker, char **found);
