// What the fuzz targets share: silence, scratch files in memory, the
// property check and a check of the lists of a read document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Sends standard output, where the routines print their messages and
// warnings, to /dev/null.
void SilenceOutput();

// The path of a file in a scratch directory of this process, made at the
// first call in /dev/shm (memory: saving there costs no disk sync), else in
// the temporary directory. The directory goes when the program ends.
std::string ScratchPath(const char *name);

void WriteFileBytes(const std::string &path, const std::uint8_t *data, std::size_t size);
std::string ReadFileBytes(const std::string &path);

// The choices of a property test drawn from the fuzzer's input, a byte a
// choice; past the end of the input every choice is the first.
template <typename Chooser>
Chooser ChooserOf(const std::uint8_t *data, std::size_t size) {
    return [data, size, used = std::size_t{0}](unsigned bound) mutable {
        return used < size ? static_cast<unsigned>(data[used++] % bound) : 0u;
    };
}

// Ends the run with a report on standard error when a property is broken.
void Require(bool holds, const char *property);

// Writes the bytes to the scratch file input.cfg and reads that into a new
// Document: true when the reader accepts it. The caller releases the
// Document with ReleaseDocument.
bool ReadInput(const std::uint8_t *data, std::size_t size);

// Requires every list of the Document to be whole: each succ and pred pair
// agrees and both sentinels are intact.
void RequireWholeDocument();
