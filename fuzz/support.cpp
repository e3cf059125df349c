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
    if (!std::filesystem::is_directory(parent, error)) parent = std::filesystem::temp_directory_path();
    std::string pattern = (parent / "bootmix-fuzz-XXXXXX").string();
    Require(mkdtemp(pattern.data()) != nullptr, "a scratch directory can be made");
    ScratchDirectory = pattern;
    std::atexit(RemoveScratch);
}

void RequireWholeList(const List *list) {
    Require(list->tail == nullptr, "a list's tail field is null");
    const Node *previous = reinterpret_cast<const Node *>(list);
    for (const Node *node = list->head; node->succ != nullptr; node = node->succ) {
        Require(node->pred == previous, "each node's pred is the node before it");
        previous = node;
    }
    Require(list->tailPred == previous, "a list's tailPred is its last node");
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

void RequireWholeDocument() {
    RequireWholeList(&Document.LineList);
    RequireWholeList(Document.MenuList);
    RequireWholeList(Document.SectionList);
    for (Node *section = Document.SectionList->head; section->succ != nullptr; section = section->succ)
        RequireWholeList(&static_cast<FileType *>(section)->entries);
}
