// Records and texts carved from a few large heap blocks that are released
// all at once: a document of a million lines is a handful of allocations
// instead of several per line, and giving it back is one walk of the blocks.
//
// Nothing carved is released on its own. The blocks grow from BlockSizeFirst
// to BlockSizeLast, each twice the one before; a request larger than a block
// gets a block of its own.
#pragma once

#include <cstddef>

struct BlockHeader;

struct Blocks {
    BlockHeader *last = nullptr;  // the newest block, the one carved from
    char *next = nullptr;         // its first free byte
    char *end = nullptr;          // its end
    std::size_t nextSize = 0;     // the size of the block to come, or 0 for the first
};

constexpr std::size_t BlockSizeFirst = std::size_t{1} << 16;
constexpr std::size_t BlockSizeLast = std::size_t{1} << 25;

// size bytes aligned to align (a power of two), zero-filled. Null when
// memory runs out.
void *BlocksCarve(Blocks *blocks, std::size_t size, std::size_t align);

// A copy of the first length characters of text, NUL-terminated. Null when
// memory runs out.
char *BlocksText(Blocks *blocks, const char *text, std::size_t length);

// Releases every block; the chain is empty again.
void BlocksRelease(Blocks *blocks);

// A zero-filled record of the type carved from the blocks.
template <typename Record>
Record *BlocksRecord(Blocks *blocks) {
    return static_cast<Record *>(BlocksCarve(blocks, sizeof(Record), alignof(Record)));
}
