// Test support: scratch directories and file bytes.
#pragma once

#include <string>

namespace harness {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct ScratchDir {
    std::string path;
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    // The path of a name inside the directory.
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

// The whole file as bytes; fails the test when it cannot be read.
std::string ReadBytes(const std::string &path);
void WriteBytes(const std::string &path, const std::string &bytes);
bool Exists(const std::string &path);

}  // namespace harness
