// The CRC-32 of zlib and PKZIP (the reflected polynomial 0xEDB88320, all
// ones before and after), as the drive's record lists a file's.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of the bytes, continued from the CRC of the bytes before
// them (0 for none).
std::uint32_t Crc32(const void *bytes, std::size_t size, std::uint32_t crc = 0);
