// Every node, list and name of the lists lives in one reserved range of
// addresses, the space, so that a link or a name is a 32-bit offset into it
// (a Ref) instead of a pointer: the records of a file of a million lines
// stay small, and they are carved from the space instead of being a heap
// block each.
//
// The space is reserved on first use, as large as the system allows up to
// 4 GiB, and made usable a step at a time as it fills, each step twice the
// one before. Nothing carved is released on its own: SpaceRelease gives back
// everything carved since a mark, at once. In an AddressSanitizer build
// what it gives back is poisoned until it is carved anew, so that a read
// through a Ref to something released is reported.
#pragma once

#include <cstddef>
#include <cstdint>

// AddressSanitizer's poisoning in its builds (g++ and clang name them
// apart), nothing in others.
#if defined(__SANITIZE_ADDRESS__)
#define BOOTMIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BOOTMIX_ASAN 1
#endif
#endif

#ifdef BOOTMIX_ASAN
#include <sanitizer/asan_interface.h>
inline void SpacePoison(char *place, std::size_t size) { __asan_poison_memory_region(place, size); }
inline void SpaceUnpoison(char *place, std::size_t size) { __asan_unpoison_memory_region(place, size); }
#else
inline void SpacePoison(char *, std::size_t) {}
inline void SpaceUnpoison(char *, std::size_t) {}
#endif

// The state of the space, which is space.cpp's: the rest of the program
// reads it through Space below, and only SpaceCarve moves next, inline so
// that a carving costs no call.
struct SpaceState {
    char *base;          // the start of the space, or null before its first use
    std::size_t size;    // its size, 0 before its first use
    std::size_t next;    // the offset of the first byte not carved; 0 is never carved
    std::size_t usable;  // how much of the space is usable from its start
};

// The space's state, to read.
extern const SpaceState &Space;

// SpaceCarve for a carving that needs the space reserved or grown first.
char *SpaceCarveGrowing(std::size_t size, std::size_t align);

// size bytes aligned to align (a power of two), zero-filled. Null when
// memory runs out. Every byte of the space that it has not handed out since
// it was made usable or released is zero, so nothing needs filling; and
// most carvings fit what is usable, so that a carving for the records of
// every line takes a few instructions.
inline char *SpaceCarve(std::size_t size, std::size_t align) {
    std::size_t start = (Space.next + align - 1) & ~(align - 1);
    if (start + size < start || start + size > Space.usable) return SpaceCarveGrowing(size, align);
    const_cast<SpaceState &>(Space).next = start + size;  // the one change made outside space.cpp
    SpaceUnpoison(Space.base + start, size);
    return Space.base + start;
}

// SpaceCarve for a large block that is filled at once, such as a whole
// file's text: in huge pages where the system has them.
char *SpaceCarveBlock(std::size_t size);

// A copy of the first length characters of text, NUL-terminated. Null when
// memory runs out.
char *SpaceText(const char *text, std::size_t length);

// Where the next carving starts, for SpaceRelease.
std::size_t SpaceMark();

// Gives back everything carved since the mark; what was carved before stays.
void SpaceRelease(std::size_t mark);

// Stops the program at a place outside the space given to a Ref.
[[noreturn]] void SpaceFault();

// The offset of a place in the space; 0 for null. A place outside the space
// is a fault of the program, which stops it.
inline std::uint32_t SpaceOffset(const void *place) {
    if (place == nullptr) return 0;
    std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(place) - reinterpret_cast<std::uintptr_t>(Space.base);
    if (offset >= Space.size) SpaceFault();
    return static_cast<std::uint32_t>(offset);
}

// A zero-filled record of the type carved from the space.
template <typename Record>
Record *SpaceRecord() {
    return reinterpret_cast<Record *>(SpaceCarve(sizeof(Record), alignof(Record)));
}

// A pointer into the space kept as its 32-bit offset; offset 0 is null. It
// converts to and from a plain pointer, so that a field of this type reads
// like one. A Ref is never passed to printf: the copy below is the
// compiler's cue to refuse it there.
template <typename T>
struct Ref {
    std::uint32_t offset;

    Ref() = default;
    Ref(std::nullptr_t) : offset(0) {}
    Ref(T *place) : offset(SpaceOffset(place)) {}
    Ref(const Ref &other) : offset(other.offset) {}
    Ref &operator=(const Ref &other) {
        offset = other.offset;
        return *this;
    }
    T *get() const { return offset != 0 ? reinterpret_cast<T *>(Space.base + offset) : nullptr; }
    operator T *() const { return get(); }
    T *operator->() const { return get(); }
};
