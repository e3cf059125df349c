// Fuzz target: the reader and the writer. Whenever the reader accepts a byte
// string, writing the document back gives the same bytes, except that each
// LF not preceded by CR comes back as CR LF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/document.h"
#include "fuzz/support.h"

namespace {

// The bytes that the writer must give back for the input.
std::string WrittenForm(const std::uint8_t *data, std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r')) bytes += '\r';
        bytes += static_cast<char>(data[i]);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SilenceOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const std::string output = ScratchPath("output.cfg");
    if (ReadInput(data, size)) {
        RequireWholeDocument();
        HeldFile held;
        Failure failure;
        Require(OpenHeldFile(output.c_str(), &held, &failure) && WriteConfigFile(&held, &failure) == 0,
                "an accepted document can be written");
        Require(ReadFileBytes(output) == WrittenForm(data, size), "the file comes back as read, LF as CR LF");
    }
    ReleaseDocument();
    return 0;
}
