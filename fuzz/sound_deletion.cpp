// Fuzz target: sound deletions. The input's bytes make the choices of a
// random configuration file (menus of up to eight configurations, the three
// operators, parentheses, implicit ORs, malformed lines, long lines); every
// configuration of it is deleted in turn. Each deletion must leave the other
// configurations' lines as they were, and a configuration added afterwards
// must take part in its own lines and in those that hold for an ID no line
// names, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support.h"
#include "harness/deletion_property.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SilenceOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const std::string dir = ScratchPath(".");
    property::Chooser choose = ChooserOf<property::Chooser>(data, size);
    std::string broken = property::CheckDeletions(dir, property::RandomConfigFile(choose));
    if (!broken.empty()) std::fprintf(stderr, "%s\n", broken.c_str());
    Require(broken.empty(), "a deletion keeps every other configuration's lines");
    return 0;
}
