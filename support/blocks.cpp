#include "support/blocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

struct BlockHeader {
    BlockHeader *previous;
};

namespace {

constexpr std::size_t HugePage = std::size_t{1} << 21;

// Links a new block of at least size usable bytes; false when memory runs
// out.
bool AddBlock(Blocks *blocks, std::size_t size) {
    std::size_t blockSize = blocks->nextSize != 0 ? blocks->nextSize : BlockSizeFirst;
    if (blockSize < size + sizeof(BlockHeader)) blockSize = size + sizeof(BlockHeader);
    auto *block = static_cast<BlockHeader *>(std::malloc(blockSize));
    if (block == nullptr) return false;
    // A large block is touched page by page as it fills: huge pages take a
    // fault per 2 MB instead of per 4 KB.
    if (blockSize >= 2 * HugePage) {
        auto start = (reinterpret_cast<std::uintptr_t>(block) + HugePage - 1) & ~(HugePage - 1);
        auto stop = (reinterpret_cast<std::uintptr_t>(block) + blockSize) & ~(HugePage - 1);
        if (stop > start) madvise(reinterpret_cast<void *>(start), stop - start, MADV_HUGEPAGE);
    }
    block->previous = blocks->last;
    blocks->last = block;
    blocks->next = reinterpret_cast<char *>(block + 1);
    blocks->end = reinterpret_cast<char *>(block) + blockSize;
    if (blocks->nextSize < BlockSizeLast) blocks->nextSize = blocks->nextSize == 0 ? 2 * BlockSizeFirst : 2 * blocks->nextSize;
    return true;
}


// size bytes aligned to align, as they are; null when memory runs out.
char *Take(Blocks *blocks, std::size_t size, std::size_t align) {
    auto aligned = [blocks, align] {
        return reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(blocks->next) + align - 1) & ~(align - 1));
    };
    if ((blocks->last == nullptr || aligned() + size > blocks->end) && !AddBlock(blocks, size + align)) return nullptr;
    char *taken = aligned();
    blocks->next = taken + size;
    return taken;
}

}  // namespace

void *BlocksCarve(Blocks *blocks, std::size_t size, std::size_t align) {
    char *carved = Take(blocks, size, align);
    if (carved != nullptr) std::memset(carved, 0, size);
    return carved;
}

char *BlocksText(Blocks *blocks, const char *text, std::size_t length) {
    char *copy = Take(blocks, length + 1, 1);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void BlocksRelease(Blocks *blocks) {
    while (BlockHeader *block = blocks->last) {
        blocks->last = block->previous;
        std::free(block);
    }
    *blocks = Blocks{};
}
