#include "support/space.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

SpaceState State = {nullptr, 0, 16, 0};  // the first bytes are never carved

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
        State.base = static_cast<char *>(space);
        State.size = size;
        return true;
    }
    return false;
}

// Makes the space usable up to at least end; false when memory runs out.
bool MakeUsable(std::size_t end) {
    while (State.usable < end) {
        std::size_t step = Step;
        if (step < end - State.usable) step = (end - State.usable + StepFirst - 1) / StepFirst * StepFirst;
        if (step > State.size - State.usable) return false;
        if (mprotect(State.base + State.usable, step, PROT_READ | PROT_WRITE) != 0) return false;
        State.usable += step;
        if (Step < StepLast) Step *= 2;
    }
    return true;
}

}  // namespace

const SpaceState &Space = State;

char *SpaceCarveGrowing(std::size_t size, std::size_t align) {
    if (State.base == nullptr && !Reserve()) return nullptr;
    std::size_t start = (State.next + align - 1) & ~(align - 1);
    if (start + size < start || (start + size > State.usable && !MakeUsable(start + size))) return nullptr;
    State.next = start + size;
    SpaceUnpoison(State.base + start, size);
    return State.base + start;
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

std::size_t SpaceMark() { return State.next; }

// What is given back is zero again, as the space's untouched pages are:
// the rest of the mark's page by hand, the pages after it by the system,
// which makes them anew when they are used again.
void SpaceRelease(std::size_t mark) {
    if (State.base == nullptr || mark >= State.next) return;
    auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t page = (mark + pageSize - 1) & ~(pageSize - 1);
    // The gaps between the carvings made since an earlier release are still
    // poisoned, and the filling below crosses them.
    SpaceUnpoison(State.base + mark, State.next - mark);
    std::memset(State.base + mark, 0, (page < State.next ? page : State.next) - mark);
    if (page < State.next && madvise(State.base + page, State.usable - page, MADV_DONTNEED) != 0)
        std::memset(State.base + page, 0, State.next - page);
    SpacePoison(State.base + mark, State.next - mark);
    State.next = mark;
}

void SpaceFault() {
    std::fprintf(stderr, "a link or a name outside the space\n");
    std::abort();
}
