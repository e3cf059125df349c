#include "config/dosname.h"

#include <algorithm>
#include <cstring>

#include "support/dosstr.h"

namespace {

// The section name less its drive prefix.
const char *WithoutDrive(const char *name) {
    return IsLetter(static_cast<unsigned char>(name[0])) && name[1] == ':' ? name + 2 : name;
}

// The component of the name at *name, up to the next backslash or slash;
// *name moves past that separator.
std::string_view TakeComponent(const char **name) {
    std::string_view component(*name, std::strcspn(*name, "\\/"));
    *name += component.size();
    if (**name != '\0') ++*name;
    return component;
}

// Whether the text is the word, ignoring case.
bool IsWord(std::string_view text, std::string_view word) {
    return text.size() == word.size() && strnicmp(text.data(), word.data(), word.size()) == 0;
}

// Whether the base of a name (before its first '.', less the blanks at its
// end) names a device of DOS.
bool IsDeviceName(std::string_view component) {
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
        if (IsWord(base, device)) return true;
    bool numbered = base.size() == 4 && base[3] >= '1' && base[3] <= '9';
    return numbered && (IsWord(base.substr(0, 3), "COM") || IsWord(base.substr(0, 3), "LPT"));
}

bool IsControl(unsigned char c) { return c < ' ' || c == 0x7F; }

bool CanHold(std::string_view component) {
    if (component.back() == '.' || component.back() == ' ' || IsDeviceName(component)) return false;
    return std::none_of(component.begin(), component.end(), [](char c) {
        return IsControl(static_cast<unsigned char>(c)) || std::strchr("\"*:<>?|", c) != nullptr;
    });
}

// Whether a name DOS can hold is an 8.3 name.
bool IsShortName(std::string_view component) {
    std::size_t dot = component.find('.');
    std::string_view base = component.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
    auto isShortCharacter = [](char c) { return std::strchr(" \"*+,./:;<=>?[]|", c) == nullptr; };
    return !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
           std::all_of(base.begin(), base.end(), isShortCharacter) &&
           std::all_of(extension.begin(), extension.end(), isShortCharacter);
}

DosNameFault FaultOf(std::string_view component) {
    if (component == "..") return DosNameOutside;
    if (!CanHold(component)) return DosNameNotDos;
    return IsShortName(component) ? DosNameFine : DosNameNotShort;
}

}  // namespace

bool DrivePath(const char *sectionName, char *path, std::size_t size) {
    char *end = path;
    for (const char *name = WithoutDrive(sectionName); *name != '\0';) {
        std::string_view component = TakeComponent(&name);
        if (component.empty() || component == ".") continue;
        if (component == ".." || static_cast<std::size_t>(end - path) + 1 + component.size() >= size) return false;
        if (end != path) *end++ = '/';
        end = std::copy(component.begin(), component.end(), end);
    }
    *end = '\0';
    return end != path;
}

DosNameVerdict JudgeDosName(const char *sectionName) {
    DosNameVerdict verdict = {DosNameFine, {}};
    bool named = false;  // a component is left
    for (const char *name = WithoutDrive(sectionName); *name != '\0';) {
        std::string_view component = TakeComponent(&name);
        if (component.empty() || component == ".") continue;
        named = true;
        DosNameFault fault = FaultOf(component);
        if (fault > verdict.fault) verdict = {fault, component};
    }
    return named ? verdict : DosNameVerdict{DosNameEmpty, {}};
}
