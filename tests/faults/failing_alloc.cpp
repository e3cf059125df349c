// Allocation failure on demand, for test builds of the tools.
//
// A test build links this file with
//   -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=strdup,--wrap=mprotect
// so that every call of those in the library and the program comes here
// first: the four of the heap, and mprotect, with which the space of the
// lists grows. With FAIL_ALLOCATION=n in the environment, the n-th call
// (counting all five together, from 1) fails as exhausted memory would: it
// returns null (mprotect -1) with errno ENOMEM, and "Failing allocation n" goes to
// standard error so that the test knows the run got that far. Every other
// call is passed on. Allocations made inside the C and C++ run-times do not
// pass through here and never fail.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void *__real_malloc(std::size_t size);
void *__real_calloc(std::size_t count, std::size_t size);
void *__real_realloc(void *memory, std::size_t size);
char *__real_strdup(const char *text);
int __real_mprotect(void *address, std::size_t length, int protection);
}

namespace {

// The number of the call to fail, or 0 for none.
long FailingCall() {
    const char *value = std::getenv("FAIL_ALLOCATION");
    return value != nullptr ? std::strtol(value, nullptr, 10) : 0;
}

// Counts one call; true when it is the one to fail, which is then reported.
bool Fails() {
    static const long failing = FailingCall();
    static long calls = 0;
    if (++calls != failing) return false;
    char report[64];
    int length = std::snprintf(report, sizeof report, "Failing allocation %ld\n", calls);
    if (write(STDERR_FILENO, report, static_cast<std::size_t>(length)) < 0) std::abort();
    errno = ENOMEM;
    return true;
}

}  // namespace

extern "C" {

void *__wrap_malloc(std::size_t size) { return Fails() ? nullptr : __real_malloc(size); }

void *__wrap_calloc(std::size_t count, std::size_t size) { return Fails() ? nullptr : __real_calloc(count, size); }

void *__wrap_realloc(void *memory, std::size_t size) { return Fails() ? nullptr : __real_realloc(memory, size); }

char *__wrap_strdup(const char *text) { return Fails() ? nullptr : __real_strdup(text); }

int __wrap_mprotect(void *address, std::size_t length, int protection) {
    return Fails() ? -1 : __real_mprotect(address, length, protection);
}
}
