// A memo of a small value for each of many short texts: a text met again is
// looked up instead of worked out again. Made for the flag expressions of a
// large file, which repeat from line to line: a few expressions stand on
// most lines, and working one out costs more than looking it up.
//
// The memo is a fixed table: nothing is allocated, so nothing can fail. It
// keeps texts of up to TextMemoLongest characters while it is at most half
// full; any other text is simply not kept, and is worked out every time.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t TextMemoLongest = 15;  // a text and its NUL fill 16 bytes
constexpr int TextMemoBits = 16;
constexpr std::size_t TextMemoSize = std::size_t{1} << TextMemoBits;  // entries

struct TextMemoEntry {
    std::uint64_t text[2];  // the text's characters, the rest NUL
    std::int16_t value;
    std::uint16_t round;  // the memo's round when it was kept; another round's is empty
};

struct TextMemo {
    TextMemoEntry entries[TextMemoSize];
    std::uint16_t round;  // 0 before the first TextMemoClear
    std::size_t kept;
};

// Forgets every text.
void TextMemoClear(TextMemo *memo);

// The value kept for the text; false when there is none.
bool TextMemoFind(const TextMemo *memo, const char *text, std::int16_t *value);

// Keeps the value for the text, when it is short enough and there is room.
void TextMemoKeep(TextMemo *memo, const char *text, std::int16_t value);
