// Fuzz target: JudgeDosName and DrivePath on any section name that one
// piece of a line holds. Write either refuses the name, or its path lies
// inside the directory: components separated by single '/', none of them
// empty, "." or "..", a device name, or anything else DOS cannot hold.
// What the judge blames is in the name and has that fault; a name judged
// fine is 8.3 throughout, and one that is not 8.3 has such a component.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/dosname.h"
#include "fuzz/support.h"

namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool IsDevice(std::string_view component) {
    std::string base = Upper(component.substr(0, component.find('.')));
    base.erase(base.find_last_not_of(' ') + 1);
    static const char *const devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                          "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                          "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    for (const char *device : devices)
        if (base == device) return true;
    return false;
}

bool DosHolds(std::string_view component) {
    if (component.empty() || component == "." || component == ".." || IsDevice(component)) return false;
    if (component.back() == '.' || component.back() == ' ') return false;
    for (char c : component) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || std::strchr("\"*:<>?|/\\", c) != nullptr) return false;
    }
    return true;
}

// An 8.3 name of a file DOS holds: 1 to 8 characters, then perhaps a dot
// and 1 to 3 more, none of them one that short names leave out.
bool IsShort(std::string_view component) {
    std::size_t dot = component.find('.');
    std::size_t base = dot == std::string_view::npos ? component.size() : dot;
    std::size_t extension = dot == std::string_view::npos ? 0 : component.size() - dot - 1;
    if (base < 1 || base > 8 || extension > 3) return false;
    for (std::size_t i = 0; i < component.size(); ++i)
        if (i != dot && std::strchr(" \"*+,./:;<=>?[]|", component[i]) != nullptr) return false;
    return true;
}

std::vector<std::string_view> Split(std::string_view text, const char *separators) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find_first_of(separators, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool Within(std::string_view part, const std::string &whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string name(reinterpret_cast<const char *>(data), size);
    // Up to a NUL, and no longer than the name of a header Enmix makes.
    name.resize(std::min(std::strlen(name.c_str()), static_cast<std::size_t>(LongestNewSectionName)));
    DosNameVerdict verdict = JudgeDosName(name.c_str());
    char path[DrivePathSize];
    bool hasPath = DrivePath(name.c_str(), path, sizeof path);
    Require(hasPath == (verdict.fault < DosNameOutside), "a name has a path unless it is empty or points outside");
    Require((verdict.fault == DosNameFine || verdict.fault == DosNameEmpty) == verdict.component.empty() &&
                (verdict.component.empty() || Within(verdict.component, name)),
            "a fault is blamed on a component of the name");
    if (verdict.fault == DosNameOutside) Require(verdict.component == "..", "outside is '..'");
    if (verdict.fault == DosNameNotDos) Require(!DosHolds(verdict.component), "the component blamed DOS cannot hold");
    if (DriveRefuses(verdict.fault)) return 0;

    std::string_view written(path);
    bool anyLong = false;
    for (std::string_view component : Split(written, "/")) {
        Require(DosHolds(component), "every component of a written path is one DOS holds");
        anyLong = anyLong || !IsShort(component);
    }
    Require(anyLong == (verdict.fault == DosNameNotShort), "a name is not 8.3 when one of its components is not");
    if (verdict.fault == DosNameNotShort) Require(!IsShort(verdict.component), "the component blamed is not 8.3");
    return 0;
}
