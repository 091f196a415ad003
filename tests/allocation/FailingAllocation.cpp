#include "FailingAllocation.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

// The allocator the replacements below hand on to. Memory from it is freed by
// the free everyone calls, so nothing else of the C library needs replacing:
// the C library's own, or under AddressSanitizer the sanitizer's, which has to
// see every block it is later handed to free.
extern "C" {
#if defined(__SANITIZE_ADDRESS__)
void* __interceptor_malloc(std::size_t size);
void* __interceptor_calloc(std::size_t count, std::size_t size);
void* __interceptor_realloc(void* memory, std::size_t size);
#else
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
#endif
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
void* nextMalloc(std::size_t size) { return __interceptor_malloc(size); }
void* nextCalloc(std::size_t count, std::size_t size) { return __interceptor_calloc(count, size); }
void* nextRealloc(void* memory, std::size_t size) { return __interceptor_realloc(memory, size); }
#else
void* nextMalloc(std::size_t size) { return __libc_malloc(size); }
void* nextCalloc(std::size_t count, std::size_t size) { return __libc_calloc(count, size); }
void* nextRealloc(void* memory, std::size_t size) { return __libc_realloc(memory, size); }
#endif

struct Countdown {
    bool armed = false;
    FailingAllocation::Counting counting = FailingAllocation::Counting::operatorNew;
    long nth = 0;
    long counted = 0;
    bool failed = false;
};

constinit thread_local Countdown countdown;

// Counts an allocation of the kind being counted; true when it is the one to fail.
bool failsNow(FailingAllocation::Counting kind)
{
    if (!countdown.armed || countdown.counting != kind)
        return false;
    ++countdown.counted;
    if (countdown.counted != countdown.nth)
        return false;
    countdown.failed = true;
    return true;
}

void* allocate(std::size_t size)
{
    if (failsNow(FailingAllocation::Counting::operatorNew))
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    // posix_memalign is not replaced: an aligned allocation counts here in either way of counting.
    if (failsNow(FailingAllocation::Counting::operatorNew) || failsNow(FailingAllocation::Counting::everyAllocation))
        throw std::bad_alloc();
    void* memory = nullptr;
    const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    if (posix_memalign(&memory, align, size == 0 ? 1 : size) == 0)
        return memory;
    throw std::bad_alloc();
}

// A failed C allocation, as the C library reports one.
void* noMemory()
{
    errno = ENOMEM;
    return nullptr;
}

} // namespace

FailingAllocation::FailingAllocation(long nth, Counting counting) { countdown = {true, counting, nth, 0, false}; }

FailingAllocation::~FailingAllocation() { countdown = {}; }

bool FailingAllocation::failed() const { return countdown.failed; }

long FailingAllocation::allocations() const { return countdown.counted; }

extern "C" void* malloc(std::size_t size) noexcept
{
    if (failsNow(FailingAllocation::Counting::everyAllocation))
        return noMemory();
    return nextMalloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    if (failsNow(FailingAllocation::Counting::everyAllocation))
        return noMemory();
    return nextCalloc(count, size);
}

extern "C" void* realloc(void* memory, std::size_t size) noexcept
{
    // A realloc to nothing frees: it cannot fail.
    if (size != 0 && failsNow(FailingAllocation::Counting::everyAllocation))
        return noMemory();
    return nextRealloc(memory, size);
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
