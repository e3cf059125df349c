// Fuzz target: sharing lines (Enmix -S, and -R for a configuration of the
// file with an ID of its own). The input's bytes make the choices of a
// random configuration file (menus of up to eight configurations, shared
// IDs and IDs of two characters, the three operators, parentheses, implicit
// ORs, malformed lines, long lines, repeated texts), of the configuration
// added or replaced, and of line files drawn partly from its texts, for one
// to three sections, a new one or one named twice among them. The shared
// configuration must have the line files' lines, every other configuration
// its own, with the fewest lines added (as ShareLines counts them too) and
// every changed line changed only in its expression (or, replacing, as a
// deletion strips IDs); a refusal of a new configuration must change
// nothing; deleting the configuration again must keep every other
// configuration's lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support.h"
#include "harness/sharing_property.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SilenceOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const std::string dir = ScratchPath(".");
    property::Chooser choose = ChooserOf<property::Chooser>(data, size);
    std::string file = property::RandomSharingFile(choose);
    property::SharingOutcome outcome = property::CheckSharing(dir, file, choose, true);
    if (!outcome.broken.empty()) std::fprintf(stderr, "%s\nin the file\n%s\n", outcome.broken.c_str(), file.c_str());
    Require(outcome.broken.empty(), "a sharing keeps the property of sharing");
    return 0;
}
