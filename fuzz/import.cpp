// Fuzz target: Bootmix import of any pair of texts. The input's first byte
// picks the dialect (even: MS-DOS 6, odd: FreeDOS); the bytes up to the
// first NUL are the CONFIG.SYS, the bytes after it the AUTOEXEC.BAT (none
// without a NUL), each split into lines at its line feeds. The import must
// never crash, and when it takes the files and the boot models know them
// (harness/import_promise.h), every configuration it made keeps the promise:
// in menu order, the CONFIG.SYS lines DOS runs for its choice, and an
// AUTOEXEC.BAT that runs the same commands in the same order as the
// original over a few runtimes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "boot-tool/import.h"
#include "config/document.h"
#include "config/selection.h"
#include "fuzz/support.h"
#include "harness/import_promise.h"
#include "harness/text.h"
#include "support/failure.h"
#include "support/filelock.h"

namespace {

using harness::LinesOf;

std::vector<const char *> Pointers(const promise::Lines &lines) {
    std::vector<const char *> pointers;
    for (const std::string &line : lines) pointers.push_back(line.c_str());
    return pointers;
}

// The lines of the file section of that name that the configuration's IDs
// select, as show prints them.
promise::Lines ShownLines(const char *section, const char *ids) {
    promise::Lines lines;
    for (const FileType *file : ListRecords<FileType>(Document.SectionList)) {
        if (std::string(file->name.get()) != section) continue;
        for (const ConfigType *entry : ListRecords<ConfigType>(&file->entries)) {
            if (!TakesPart(entry, ids, nullptr)) continue;
            std::string text;
            ForEachLinePart(entry->line, [&text](std::string_view part) { text += part; });
            lines.push_back(text);
        }
    }
    return lines;
}

// Runs the import; its reports go to standard error.
bool Import(promise::Dialect dialect, const promise::Lines &config, const promise::Lines *autoexec) {
    const std::vector<const char *> configLines = Pointers(config);
    const std::vector<const char *> autoexecLines = autoexec ? Pointers(*autoexec) : std::vector<const char *>{};
    const StartFile configFile = {"CONFIG.SYS", configLines.data(), static_cast<int>(configLines.size())};
    const StartFile autoexecFile = {"AUTOEXEC.BAT", autoexecLines.data(), static_cast<int>(autoexecLines.size())};
    return ImportStartFiles(dialect == promise::Dialect::Msdos6 ? Msdos6 : Freedos, configFile,
                            autoexec ? &autoexecFile : nullptr);
}

// The promise for every configuration the import made.
void RequirePromise(promise::Dialect dialect, const promise::Lines &config, const promise::Lines &autoexec,
                    unsigned seed) {
    const promise::Choices choices = promise::ChoicesOf(dialect, config);
    if (!choices.unknown.empty()) return;
    std::vector<const ConfigType *> configurations;
    std::vector<std::string> names;
    for (const ConfigType *entry : ListRecords<ConfigType>(Document.MenuList)) {
        configurations.push_back(entry);
        names.push_back(entry->name.get());
    }
    const std::vector<std::size_t> madeFor = promise::MadeFor(choices, names);
    if (madeFor.empty()) {
        std::fprintf(stderr, "DOS offers\n");
        for (const promise::Choice &choice : choices.choices) std::fprintf(stderr, "  '%s'\n", choice.name.c_str());
        std::fprintf(stderr, "but the import made\n");
        for (const std::string &name : names) std::fprintf(stderr, "  '%s'\n", name.c_str());
    }
    Require(!madeFor.empty(), "a configuration for every choice DOS offers");
    const std::vector<dosboot::Runtime> runtimes = promise::RuntimesFor(autoexec, seed, 3);
    for (std::size_t i = 0; i < madeFor.size(); ++i) {
        const promise::Choice &choice = choices.choices[i];
        const ConfigType *made = configurations[madeFor[i]];
        const promise::Lines shown = ShownLines("CONFIG.SYS", made->token.get());
        if (shown != choice.config) {
            std::fprintf(stderr, "choice %zu (%s): CONFIG.SYS lines differ; DOS runs\n", i + 1, choice.name.c_str());
            for (const std::string &line : choice.config) std::fprintf(stderr, "  %s\n", line.c_str());
            std::fprintf(stderr, "but it shows\n");
            for (const std::string &line : shown) std::fprintf(stderr, "  %s\n", line.c_str());
            Require(false, "a configuration shows the CONFIG.SYS lines DOS runs for its choice");
        }
        std::string unknown;
        const std::string differs = promise::CompareRuns(dialect, choice.value, autoexec, choice.value,
                                                         ShownLines("AUTOEXEC.BAT", made->token.get()), runtimes,
                                                         &unknown);
        if (!differs.empty())
            std::fprintf(stderr, "choice %zu (%s): %s\n", i + 1, choice.name.c_str(), differs.c_str());
        Require(differs.empty(), "a configuration's AUTOEXEC.BAT runs as the original with its choice");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SilenceOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const promise::Dialect dialect = data[0] % 2 == 0 ? promise::Dialect::Msdos6 : promise::Dialect::Freedos;
    const std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::size_t split = bytes.find('\0');
    const promise::Lines config = LinesOf(bytes.substr(0, split));
    promise::Lines autoexec;
    if (split != std::string::npos) {
        std::string rest = bytes.substr(split + 1);
        for (char &c : rest)
            if (c == '\0') c = ' ';  // a line is a C string
        autoexec = LinesOf(rest);
    }
    // Files with longer lines are refused before they are imported.
    for (const promise::Lines *lines : {&config, static_cast<const promise::Lines *>(&autoexec)})
        for (const std::string &line : *lines)
            if (line.size() > static_cast<std::size_t>(LongestStartLine)) return 0;
    Failure failure;
    Require(NewDocument(&failure), "a new document");
    const bool imported = Import(dialect, config, split != std::string::npos ? &autoexec : nullptr);
    if (imported) {
        // The file as import saves it, read back as show reads it.
        static const std::string saved = ScratchPath("imported.cfg");
        HeldFile held;
        Require(OpenHeldFile(saved.c_str(), &held, &failure) && WriteConfigFile(&held, &failure) == 0,
                "the imported file can be saved");
        const std::string bytes = ReadFileBytes(saved);
        ReleaseDocument();
        Require(ReadInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()),
                "the imported file reads back");
        RequirePromise(dialect, config, autoexec, static_cast<unsigned>(size));
    }
    ReleaseDocument();
    return 0;
}
