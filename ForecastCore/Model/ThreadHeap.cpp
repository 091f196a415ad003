#include "Model/ThreadHeap.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define VENDRIMO_HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VENDRIMO_HEAP_SANITIZED 1
#endif
#endif

#if defined(__GLIBC__) && !defined(VENDRIMO_HEAP_SANITIZED)
#define VENDRIMO_HEAP_COUNTED 1
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <sched.h>
#include <valgrind/valgrind.h>
#endif

#if defined(VENDRIMO_HEAP_COUNTED)

// The wrappers below take the place of the C library's allocation functions
// for the whole process (the executable's definitions come before those of
// every library, a preloaded one included). Each hands its call on to the
// definition that would have served it without them, found the first time
// one is called, so that a preloaded allocator, a heap tool or a checker
// still gets every call.
//
// The count is kept on the C library's own heap alone, where a block's cost
// is read from the header the heap keeps before it, and where nothing that
// sizes a block allocates. Anywhere else (another allocator, the C library's
// malloc-debug library, a heap tool, valgrind, a program that replaces some
// of these functions itself) it steps aside: every call is handed on
// uncounted and the readers' own counts hold alone. C++'s allocation
// functions are left to the C++ library, which takes its blocks from malloc
// on that heap; where anything else defines them the count steps aside too.
//
// The wrappers are weak aliases, so that a test program that replaces some of
// them to make allocations fail still links; the count then steps aside.

namespace {

using std::size_t;

// The definitions that come after the executable's. Where the count is kept
// they are all the C library's.
struct Next {
    void* (*allocate)(size_t) = nullptr;
    void* (*allocateZeroed)(size_t, size_t) = nullptr;
    void* (*resize)(void*, size_t) = nullptr;
    void* (*resizeArray)(void*, size_t, size_t) = nullptr;
    void (*release)(void*) = nullptr;
    void* (*memalign)(size_t, size_t) = nullptr;
    void* (*alignedAlloc)(size_t, size_t) = nullptr;
    int (*posixMemalign)(void**, size_t, size_t) = nullptr;
    void* (*valloc)(size_t) = nullptr;
    void* (*pvalloc)(size_t) = nullptr;
    size_t (*usableSize)(void*) = nullptr;
};

enum State : int { unresolved, resolving, resolved };

constinit std::atomic<int> g_state = unresolved;
constinit Next g_next;
constinit bool g_counting = false;

// Plain and zero-initialised, so that their first use on a thread allocates
// nothing (an allocation here would come back into these wrappers).
constinit thread_local qint64 t_held __attribute__((tls_model("initial-exec"))) = 0;
// Set while a wrapper does work of its own (finding the definitions, sizing
// a block): whatever that work allocates or frees comes back into the
// wrappers, and is handed on uncounted, or served from the arena while the
// definitions are not yet known.
constinit thread_local bool t_busy __attribute__((tls_model("initial-exec"))) = false;

class Busy {
public:
    Busy() : m_outer(t_busy) { t_busy = true; }
    ~Busy() { t_busy = m_outer; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool m_outer;
};

// What dlsym and dladdr allocate while the definitions are being found (an
// error text, a thread's slot for it) comes from here: nothing else can
// serve it yet. Its blocks are never given back, never handed on and never
// counted; each keeps its size in the word before it.
constexpr size_t arenaBytes = 64 * 1024;
alignas(64) constinit unsigned char g_arena[arenaBytes] = {};
constinit size_t g_arenaUsed = 0; // only the resolving thread moves it

bool inArena(const void* memory)
{
    const auto at = reinterpret_cast<std::uintptr_t>(memory);
    const auto begin = reinterpret_cast<std::uintptr_t>(g_arena);
    return at >= begin && at < begin + arenaBytes;
}

size_t arenaSize(const void* memory) { return static_cast<const size_t*>(memory)[-1]; }

void* fromArena(size_t size, size_t alignment = 16)
{
    if (alignment < 16 || (alignment & (alignment - 1)) != 0)
        alignment = 16;
    const size_t start = (g_arenaUsed + sizeof(size_t) + alignment - 1) / alignment * alignment;
    if (start > arenaBytes || size > arenaBytes - start) {
        errno = ENOMEM;
        return nullptr;
    }
    g_arenaUsed = start + size;
    unsigned char* memory = g_arena + start;
    reinterpret_cast<size_t*>(memory)[-1] = size;
    return memory; // zeroed: the arena's bytes are used once
}

// The version of the C library's allocation functions that every library of
// the process binds to. A checker such as the C library's malloc-debug
// library defines them under that version alone, which a lookup by name
// passes over; an allocator such as jemalloc defines them with no version,
// which a lookup by version passes over. A library's call reaches whichever
// of the two comes first.
#if defined(__x86_64__)
constexpr const char* baseVersion = "GLIBC_2.2.5";
#elif defined(__aarch64__)
constexpr const char* baseVersion = "GLIBC_2.17";
#else
constexpr const char* baseVersion = nullptr;
#endif

const link_map* mapOf(void* function)
{
    Dl_info info{};
    void* map = nullptr;
    if (!function || !dladdr1(function, &info, &map, RTLD_DL_LINKMAP))
        return nullptr;
    return static_cast<const link_map*>(map);
}

// The definition a library's call would reach without the executable's.
template <class Function>
Function nextDefinition(const char* name, const char* version = baseVersion)
{
    void* byName = dlsym(RTLD_NEXT, name);
    void* byVersion = version ? dlvsym(RTLD_NEXT, name, version) : nullptr;
    void* reached = byName ? byName : byVersion;
    if (byName && byVersion && byName != byVersion) {
        // The objects are searched in the order they were loaded.
        const link_map* versioned = mapOf(byVersion);
        for (const link_map* map = versioned; map; map = map->l_next)
            if (map == mapOf(byName) && map != versioned)
                reached = byVersion;
    }
    return reinterpret_cast<Function>(reached);
}

const void* objectOf(const void* function)
{
    Dl_info info{};
    if (!function || !dladdr(function, &info))
        return nullptr;
    return info.dli_fbase;
}

} // namespace

// The wrappers themselves, under names of their own so that the process's
// definitions can be told to be these (see resolve()).
extern "C" {
__attribute__((visibility("hidden"))) void* vendrimoCountingMalloc(size_t size) noexcept;
__attribute__((visibility("hidden"))) void* vendrimoCountingCalloc(size_t count, size_t size) noexcept;
__attribute__((visibility("hidden"))) void* vendrimoCountingRealloc(void* memory, size_t size) noexcept;
__attribute__((visibility("hidden"))) void* vendrimoCountingReallocarray(void* memory, size_t count,
                                                                         size_t size) noexcept;
__attribute__((visibility("hidden"))) void vendrimoCountingFree(void* memory) noexcept;
__attribute__((visibility("hidden"))) size_t vendrimoCountingUsableSize(void* memory) noexcept;
__attribute__((visibility("hidden"))) void* vendrimoCountingMemalign(size_t alignment, size_t size) noexcept;
__attribute__((visibility("hidden"))) void* vendrimoCountingAlignedAlloc(size_t alignment, size_t size) noexcept;
__attribute__((visibility("hidden"))) int vendrimoCountingPosixMemalign(void** result, size_t alignment,
                                                                        size_t size) noexcept;
__attribute__((visibility("hidden"))) void* vendrimoCountingValloc(size_t size) noexcept;
__attribute__((visibility("hidden"))) void* vendrimoCountingPvalloc(size_t size) noexcept;
}

namespace {

// Whether the count may be kept: the process's allocation functions are
// these wrappers, the next definitions of every one of them and of C++'s
// are the C library's (C++'s the C++ library's, which takes its blocks
// from malloc), and no valgrind tool stands in for them by redirection,
// which dlsym does not show.
bool onTheCLibrarysOwnHeap(const Next& next)
{
    if (RUNNING_ON_VALGRIND)
        return false;
    const struct {
        const char* name;
        const void* wrapper;
    } ours[] = {
        {"malloc", reinterpret_cast<const void*>(&vendrimoCountingMalloc)},
        {"calloc", reinterpret_cast<const void*>(&vendrimoCountingCalloc)},
        {"realloc", reinterpret_cast<const void*>(&vendrimoCountingRealloc)},
        {"reallocarray", reinterpret_cast<const void*>(&vendrimoCountingReallocarray)},
        {"free", reinterpret_cast<const void*>(&vendrimoCountingFree)},
        {"malloc_usable_size", reinterpret_cast<const void*>(&vendrimoCountingUsableSize)},
        {"memalign", reinterpret_cast<const void*>(&vendrimoCountingMemalign)},
        {"aligned_alloc", reinterpret_cast<const void*>(&vendrimoCountingAlignedAlloc)},
        {"posix_memalign", reinterpret_cast<const void*>(&vendrimoCountingPosixMemalign)},
        {"valloc", reinterpret_cast<const void*>(&vendrimoCountingValloc)},
        {"pvalloc", reinterpret_cast<const void*>(&vendrimoCountingPvalloc)},
    };
    for (const auto& function : ours)
        if (dlsym(RTLD_DEFAULT, function.name) != function.wrapper)
            return false;

    const void* cLibrary = objectOf(dlsym(RTLD_NEXT, "gnu_get_libc_version"));
    if (!cLibrary)
        return false;
    const void* handedOnTo[] = {
        reinterpret_cast<const void*>(next.allocate),     reinterpret_cast<const void*>(next.allocateZeroed),
        reinterpret_cast<const void*>(next.resize),       reinterpret_cast<const void*>(next.resizeArray),
        reinterpret_cast<const void*>(next.release),      reinterpret_cast<const void*>(next.memalign),
        reinterpret_cast<const void*>(next.alignedAlloc), reinterpret_cast<const void*>(next.posixMemalign),
        reinterpret_cast<const void*>(next.valloc),       reinterpret_cast<const void*>(next.pvalloc),
        reinterpret_cast<const void*>(next.usableSize),
    };
    for (const void* function : handedOnTo)
        if (objectOf(function) != cLibrary)
            return false;

    static constexpr const char* cxxFunctions[] = {
        "_Znwm",
        "_Znam",
        "_ZnwmRKSt9nothrow_t",
        "_ZnamRKSt9nothrow_t",
        "_ZnwmSt11align_val_t",
        "_ZnamSt11align_val_t",
        "_ZdlPv",
        "_ZdaPv",
        "_ZdlPvm",
        "_ZdaPvm",
        "_ZdlPvSt11align_val_t",
        "_ZdaPvSt11align_val_t",
    };
    const void* cxxLibrary = objectOf(dlsym(RTLD_DEFAULT, "_ZSt15get_new_handlerv"));
    if (!cxxLibrary)
        return false;
    for (const char* name : cxxFunctions)
        if (objectOf(dlsym(RTLD_DEFAULT, name)) != cxxLibrary)
            return false;
    return true;
}

// Finds the next definitions once for the process. The first allocation of
// a process comes before any second thread can exist (starting a thread
// allocates), so the wait below is one a thread meets only in theory; calls
// the resolving thread makes meanwhile are served from the arena.
void resolve()
{
    int expected = unresolved;
    if (!g_state.compare_exchange_strong(expected, resolving, std::memory_order_acq_rel)) {
        while (g_state.load(std::memory_order_acquire) != resolved)
            sched_yield();
        return;
    }
    const Busy busy;
    Next next;
    next.allocate = nextDefinition<decltype(next.allocate)>("malloc");
    next.allocateZeroed = nextDefinition<decltype(next.allocateZeroed)>("calloc");
    next.resize = nextDefinition<decltype(next.resize)>("realloc");
    next.resizeArray = nextDefinition<decltype(next.resizeArray)>("reallocarray", "GLIBC_2.26");
    next.release = nextDefinition<decltype(next.release)>("free");
    next.memalign = nextDefinition<decltype(next.memalign)>("memalign");
    next.alignedAlloc = nextDefinition<decltype(next.alignedAlloc)>("aligned_alloc", "GLIBC_2.16");
    next.posixMemalign = nextDefinition<decltype(next.posixMemalign)>("posix_memalign");
    next.valloc = nextDefinition<decltype(next.valloc)>("valloc");
    next.pvalloc = nextDefinition<decltype(next.pvalloc)>("pvalloc");
    next.usableSize = nextDefinition<decltype(next.usableSize)>("malloc_usable_size");
    g_counting = onTheCLibrarysOwnHeap(next);
    g_next = next;
    g_state.store(resolved, std::memory_order_release);
}

// The definitions to hand a call on to, or null while this thread is finding
// them (the call is then the arena's).
const Next* next()
{
    if (g_state.load(std::memory_order_acquire) != resolved) [[unlikely]] {
        if (t_busy)
            return nullptr;
        resolve();
    }
    return &g_next;
}

// Whether a block taken or given back now is counted: only where the count
// is kept, and never for what a wrapper's own work allocates.
inline bool counting() { return g_counting && !t_busy; }

// What a block costs the C library's heap: its usable size and the size word
// before it, or for a block of its own mapping the two words before it and
// the mapping's offset before the block.
qint64 cost(void* memory)
{
    const Busy busy;
    const size_t usable = g_next.usableSize(memory);
    const auto* words = static_cast<const size_t*>(memory);
    constexpr size_t mapped = 0x2;
    if (words[-1] & mapped)
        return qint64(usable + 2 * sizeof(size_t) + words[-2]);
    return qint64(usable + sizeof(size_t));
}

inline void* taken(void* memory)
{
    if (memory && counting())
        t_held += cost(memory);
    return memory;
}

} // namespace

extern "C" {

void* vendrimoCountingMalloc(size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->allocate(size)) : fromArena(size);
}

void* vendrimoCountingCalloc(size_t count, size_t size) noexcept
{
    const Next* heap = next();
    if (heap)
        return taken(heap->allocateZeroed(count, size));
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return fromArena(bytes);
}

void* vendrimoCountingRealloc(void* memory, size_t size) noexcept
{
    const Next* heap = next();
    if (!heap) {
        // While resolving, only an arena block can move, and only within it.
        if (memory && !inArena(memory)) {
            errno = ENOMEM;
            return nullptr;
        }
        void* moved = fromArena(size);
        if (moved && memory)
            std::memcpy(moved, memory, std::min(size, arenaSize(memory)));
        return moved;
    }
    if (inArena(memory)) {
        // Moved out of the arena, which keeps the old block.
        if (size == 0)
            return nullptr;
        void* moved = taken(heap->allocate(size));
        if (moved)
            std::memcpy(moved, memory, std::min(size, arenaSize(memory)));
        return moved;
    }
    if (!counting())
        return heap->resize(memory, size);
    const qint64 before = memory ? cost(memory) : 0;
    void* moved = heap->resize(memory, size);
    // A failed realloc keeps the block as it was; one to size zero that
    // gives nothing back has freed it.
    if (moved) {
        t_held += cost(moved) - before;
    } else if (size == 0) {
        t_held -= before;
    }
    return moved;
}

void* vendrimoCountingReallocarray(void* memory, size_t count, size_t size) noexcept
{
    const Next* heap = next();
    if (heap && !inArena(memory) && !counting())
        return heap->resizeArray(memory, count, size);
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return vendrimoCountingRealloc(memory, bytes);
}

void vendrimoCountingFree(void* memory) noexcept
{
    if (!memory || inArena(memory))
        return;
    const Next* heap = next();
    // A block freed while the definitions are being found was made before
    // any of this: it is left where it is rather than handed to a stranger.
    if (!heap)
        return;
    if (counting())
        t_held -= cost(memory);
    heap->release(memory);
}

size_t vendrimoCountingUsableSize(void* memory) noexcept
{
    if (!memory)
        return 0;
    if (inArena(memory))
        return arenaSize(memory);
    const Next* heap = next();
    return heap && heap->usableSize ? heap->usableSize(memory) : 0;
}

void* vendrimoCountingMemalign(size_t alignment, size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->memalign(alignment, size)) : fromArena(size, alignment);
}

void* vendrimoCountingAlignedAlloc(size_t alignment, size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->alignedAlloc(alignment, size)) : fromArena(size, alignment);
}

int vendrimoCountingPosixMemalign(void** result, size_t alignment, size_t size) noexcept
{
    const Next* heap = next();
    if (!heap) {
        void* memory = fromArena(size, alignment);
        if (!memory)
            return ENOMEM;
        *result = memory;
        return 0;
    }
    const int status = heap->posixMemalign(result, alignment, size);
    if (status == 0)
        taken(*result);
    return status;
}

void* vendrimoCountingValloc(size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->valloc(size)) : fromArena(size, 4096);
}

void* vendrimoCountingPvalloc(size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->pvalloc(size)) : fromArena(size, 4096);
}

__attribute__((weak, alias("vendrimoCountingMalloc"))) void* malloc(size_t size) noexcept;
__attribute__((weak, alias("vendrimoCountingCalloc"))) void* calloc(size_t count, size_t size) noexcept;
__attribute__((weak, alias("vendrimoCountingRealloc"))) void* realloc(void* memory, size_t size) noexcept;
__attribute__((weak, alias("vendrimoCountingReallocarray"))) void* reallocarray(void* memory, size_t count,
                                                                                size_t size) noexcept;
__attribute__((weak, alias("vendrimoCountingFree"))) void free(void* memory) noexcept;
__attribute__((weak, alias("vendrimoCountingUsableSize"))) size_t malloc_usable_size(void* memory) noexcept;
__attribute__((weak, alias("vendrimoCountingMemalign"))) void* memalign(size_t alignment, size_t size) noexcept;
__attribute__((weak, alias("vendrimoCountingAlignedAlloc"))) void* aligned_alloc(size_t alignment,
                                                                                 size_t size) noexcept;
__attribute__((weak, alias("vendrimoCountingPosixMemalign"))) int posix_memalign(void** result, size_t alignment,
                                                                                 size_t size) noexcept;
__attribute__((weak, alias("vendrimoCountingValloc"))) void* valloc(size_t size) noexcept;
__attribute__((weak, alias("vendrimoCountingPvalloc"))) void* pvalloc(size_t size) noexcept;

} // extern "C"

namespace ThreadHeap {

qint64 held() { return t_held; }

bool counted()
{
    next();
    return g_counting;
}

} // namespace ThreadHeap

#else

namespace ThreadHeap {

qint64 held() { return 0; }

bool counted() { return false; }

} // namespace ThreadHeap

#endif
