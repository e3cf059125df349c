/*
 * Gives the fuzz targets one scratch directory per process, made by the first ScratchPath call and
 * removed on normal exit. ReadInput stores the fuzzer's bytes there, then opens and parses them
 * into the global Document, whose lists RequireWholeDocument can check afterwards. Failed checks
 * end in Require, which aborts so that the fuzzer records the input as a crash.
 */
#include "fuzz/support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/document.h"

namespace {

std::string ScratchDirectory;

void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchDirectory, ignored);
}

void MakeScratch() {
    std::error_code error;
    std::filesystem::path parent = "/dev/shm";
    // With an error_code, a missing /dev/shm gives false instead of an exception.
    if (!std::filesystem::is_directory(parent, error)) parent = std::filesystem::temp_directory_path();
    std::string pattern = (parent / "bootmix-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so pattern holds the real directory name
    // afterwards.
    Require(mkdtemp(pattern.data()) != nullptr, "a scratch directory can be made");
    ScratchDirectory = pattern;
    std::atexit(RemoveScratch);
}

void RequireWholeList(const List *list) {
    const char *broken = ListCheck(list);
    // ListCheck gives null for a whole list; otherwise its text becomes the report.
    Require(broken == nullptr, broken);
}

}  // namespace

void SilenceOutput() { Require(std::freopen("/dev/null", "w", stdout) != nullptr, "/dev/null can be opened"); }

std::string ScratchPath(const char *name) {
    if (ScratchDirectory.empty()) MakeScratch();
    return ScratchDirectory + "/" + name;
}

void WriteFileBytes(const std::string &path, const std::uint8_t *data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    Require(out.good(), "a scratch file can be written");
}

std::string ReadFileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    Require(in.good(), "a scratch file can be read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Require(bool holds, const char *property) {
    if (holds) return;
    std::fprintf(stderr, "Broken: %s\n", property);
    std::abort();
}

bool ReadInput(const std::uint8_t *data, std::size_t size) {
    static const std::string input = ScratchPath("input.cfg");
    WriteFileBytes(input, data, size);
    // Reports are dropped, since malformed input is routine here.
    ReaderReport report = {[](void *, std::int32_t, const char *) {}, nullptr};
    HeldFile held;
    Failure failure;
    return OpenHeldFile(input.c_str(), &held, &failure) && ReadConfigFile(&held, &report, &failure) == 0;
}

void RequireWholeDocument() {
    RequireWholeList(Document.LineList);
    RequireWholeList(Document.MenuList);
    RequireWholeList(Document.SectionList);
    // Walking the sections follows their links, so SectionList itself is checked first.
    for (FileType *section : ListRecords<FileType>(Document.SectionList)) RequireWholeList(&section->entries);
}
