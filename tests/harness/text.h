// Texts the tests build files from; needs no GoogleTest, so that the fuzz
// targets share it.
#pragma once

#include <string>
#include <vector>

namespace harness {

// The text with every line feed as the CR LF of a DOS text file.
inline std::string Dos(const std::string &text) {
    std::string dos;
    for (char c : text) {
        if (c == '\n') dos += '\r';
        dos += c;
    }
    return dos;
}

// The lines of the text, without their line ends (LF, or CR LF).
inline std::vector<std::string> LinesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

inline std::string Repeat(std::size_t count, char c) { return std::string(count, c); }

// The text with every from replaced by to.
inline std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// A piece of a long line as the reader takes it: 255 characters, the start
// filled up.
inline std::string Piece(const std::string &start, char fill) { return start + Repeat(255 - start.size(), fill); }

}  // namespace harness
