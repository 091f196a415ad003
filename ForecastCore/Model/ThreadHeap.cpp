#include "Model/ThreadHeap.h"

#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VENDRIMO_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VENDRIMO_HEAP_SANITIZED 1
#endif
#endif

#if defined(__GLIBC__) && !defined(VENDRIMO_HEAP_SANITIZED)
#define VENDRIMO_HEAP_COUNTED 1
#include <malloc.h>
#endif

#if defined(VENDRIMO_HEAP_COUNTED)

// The C library's allocator under its own names. The wrappers below take the
// place of its public names for the whole process (the executable's
// definitions come first), hand every call on unchanged and keep the count.
// They are weak, so that a test program that replaces some of them to make
// allocations fail still links; its blocks then go uncounted.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void __libc_free(void* memory);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

// Plain and zero-initialised, so that its first use on a thread allocates
// nothing (an allocation here would come back into these wrappers).
constinit thread_local qint64 t_held __attribute__((tls_model("initial-exec"))) = 0;

inline void* taken(void* memory)
{
    if (memory)
        t_held += qint64(malloc_usable_size(memory));
    return memory;
}

inline void givenBack(void* memory)
{
    if (memory)
        t_held -= qint64(malloc_usable_size(memory));
}

} // namespace

extern "C" {

__attribute__((weak)) void* malloc(std::size_t size) noexcept { return taken(__libc_malloc(size)); }

__attribute__((weak)) void* calloc(std::size_t count, std::size_t size) noexcept
{
    return taken(__libc_calloc(count, size));
}

__attribute__((weak)) void* realloc(void* memory, std::size_t size) noexcept
{
    const qint64 before = memory ? qint64(malloc_usable_size(memory)) : 0;
    void* moved = __libc_realloc(memory, size);
    // A failed realloc keeps the block as it was; one to size zero frees it.
    if (moved) {
        t_held += qint64(malloc_usable_size(moved)) - before;
    } else if (size == 0) {
        t_held -= before;
    }
    return moved;
}

__attribute__((weak)) void* reallocarray(void* memory, std::size_t count, std::size_t size) noexcept
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(memory, bytes);
}

__attribute__((weak)) void free(void* memory) noexcept
{
    givenBack(memory);
    __libc_free(memory);
}

__attribute__((weak)) void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    return taken(__libc_memalign(alignment, size));
}

__attribute__((weak)) void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return taken(__libc_memalign(alignment, size));
}

__attribute__((weak)) int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
        return EINVAL;
    const int saved = errno;
    void* memory = taken(__libc_memalign(alignment, size));
    if (!memory)
        return ENOMEM;
    errno = saved;
    *result = memory;
    return 0;
}

__attribute__((weak)) void* valloc(std::size_t size) noexcept { return taken(__libc_valloc(size)); }

__attribute__((weak)) void* pvalloc(std::size_t size) noexcept { return taken(__libc_pvalloc(size)); }

} // extern "C"

namespace ThreadHeap {

qint64 held() { return t_held; }

bool counted() { return true; }

} // namespace ThreadHeap

#else

namespace ThreadHeap {

qint64 held() { return 0; }

bool counted() { return false; }

} // namespace ThreadHeap

#endif
