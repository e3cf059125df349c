/*
 * Computes the checksum a byte at a time, with a table built at compile time.
 */
#include "support/crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

}  // namespace

std::uint32_t Crc32(const void *bytes, std::size_t size, std::uint32_t crc) {
    const auto *at = static_cast<const unsigned char *>(bytes);
    // Undoes the previous call's final inversion, so data can be summed in pieces; the default 0
    // becomes the all-ones start.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = Table[(crc ^ at[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
