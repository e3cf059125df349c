#include "support/space.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

char *SpaceBase = nullptr;
std::size_t SpaceSize = 0;
std::size_t SpaceNext = 16;  // the first bytes are never carved
std::size_t SpaceUsable = 0;

namespace {

constexpr std::size_t StepFirst = std::size_t{1} << 16;
constexpr std::size_t StepLast = std::size_t{1} << 25;
constexpr std::size_t LargestSpace = std::size_t{1} << 32;
constexpr std::size_t SmallestSpace = std::size_t{1} << 26;
constexpr std::uintptr_t HugePage = std::uintptr_t{1} << 21;

std::size_t Step = StepFirst;

// Reserves the space, as large as the system lets it be; false when it
// cannot be had at all.
bool Reserve() {
    for (std::size_t size = LargestSpace; size >= SmallestSpace; size /= 2) {
        void *space = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (space == MAP_FAILED) continue;
        SpaceBase = static_cast<char *>(space);
        SpaceSize = size;
        return true;
    }
    return false;
}

// Makes the space usable up to at least end; false when memory runs out.
bool MakeUsable(std::size_t end) {
    while (SpaceUsable < end) {
        std::size_t step = Step;
        if (step < end - SpaceUsable) step = (end - SpaceUsable + StepFirst - 1) / StepFirst * StepFirst;
        if (step > SpaceSize - SpaceUsable) return false;
        if (mprotect(SpaceBase + SpaceUsable, step, PROT_READ | PROT_WRITE) != 0) return false;
        SpaceUsable += step;
        if (Step < StepLast) Step *= 2;
    }
    return true;
}

}  // namespace

char *SpaceCarveGrowing(std::size_t size, std::size_t align) {
    if (SpaceBase == nullptr && !Reserve()) return nullptr;
    std::size_t start = (SpaceNext + align - 1) & ~(align - 1);
    if (start + size < start || (start + size > SpaceUsable && !MakeUsable(start + size))) return nullptr;
    SpaceNext = start + size;
    return SpaceBase + start;
}

char *SpaceCarveBlock(std::size_t size) {
    char *block = SpaceCarve(size, 1);
    if (block == nullptr) return nullptr;
    // Huge pages take a fault per 2 MB of a block that is filled at once.
    // The records stay in normal pages: they fill a few bytes at a time, and
    // each page is zeroed just before they use it, not megabytes earlier.
    auto first = (reinterpret_cast<std::uintptr_t>(block) + HugePage - 1) & ~(HugePage - 1);
    auto last = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(HugePage - 1);
    if (first < last) madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    return block;
}

char *SpaceText(const char *text, std::size_t length) {
    char *copy = SpaceCarve(length + 1, 1);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

std::size_t SpaceMark() { return SpaceNext; }

// What is given back is zero again, as the space's untouched pages are:
// the rest of the mark's page by hand, the pages after it by the system,
// which makes them anew when they are used again.
void SpaceRelease(std::size_t mark) {
    if (SpaceBase == nullptr || mark >= SpaceNext) return;
    std::size_t page = (mark + 4095) & ~std::size_t{4095};
    std::memset(SpaceBase + mark, 0, (page < SpaceNext ? page : SpaceNext) - mark);
    if (page < SpaceNext && madvise(SpaceBase + page, SpaceUsable - page, MADV_DONTNEED) != 0)
        std::memset(SpaceBase + page, 0, SpaceNext - page);
    SpaceNext = mark;
}

void SpaceFault() {
    std::fprintf(stderr, "a link or a name outside the space\n");
    std::abort();
}
