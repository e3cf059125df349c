#include "support/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Values that zlib's crc32 and PKZIP give.
TEST(Crc32, KnownValues) {
    const struct {
        std::string bytes;
        std::uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(1, '\0'), 0xD202EF8Du},
        {std::string(4, '\xff'), 0xFFFFFFFFu},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Crc32(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
    }
}

// A CRC continued over a split gives that of the whole.
TEST(Crc32, ContinuesOverPieces) {
    const std::string text = "FILES=30\r\nBUFFERS=20\r\n\x1a";
    std::uint32_t whole = Crc32(text.data(), text.size());
    for (std::size_t split = 0; split <= text.size(); ++split)
        EXPECT_EQ(Crc32(text.data() + split, text.size() - split, Crc32(text.data(), split)), whole) << split;
}

}  // namespace
