#include "Model/ThreadHeap.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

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
#include <malloc.h>
#include <sched.h>
#include <unistd.h>
#endif

#if defined(VENDRIMO_HEAP_COUNTED)

// The wrappers below take the place of the allocation functions' public names
// for the whole process (the executable's definitions come before those of
// every library, a preloaded one included). Each hands its call on to the
// definition that would have served it without them, found the first time
// one is called, so that a preloaded allocator or heap tool still gets every
// call. They are weak, so that a test program that replaces some of them to
// make allocations fail still links; its blocks then go uncounted.

namespace {

using std::size_t;

// The definitions that come after the executable's. Aligned functions the
// counting allocator lacks are served by its memalign (see resolve()); a
// counted reallocarray goes through realloc.
struct Next {
    void* (*allocate)(size_t) = nullptr;
    void* (*allocateZeroed)(size_t, size_t) = nullptr;
    void* (*resize)(void*, size_t) = nullptr;
    void (*release)(void*) = nullptr;
    void* (*memalign)(size_t, size_t) = nullptr;
    void* (*alignedAlloc)(size_t, size_t) = nullptr;
    int (*posixMemalign)(void**, size_t, size_t) = nullptr;
    void* (*valloc)(size_t) = nullptr;
    void* (*pvalloc)(size_t) = nullptr;
    void* (*resizeArray)(void*, size_t, size_t) = nullptr;
    size_t (*usableSize)(void*) = nullptr;
};

// C++'s allocation functions, which an allocator may define itself (jemalloc
// and tcmalloc do, and serve them without calling malloc, or call its free
// through the executable's). The executable's take their place too: each
// hands on to the next definition and counts the block itself, and the C
// functions count nothing while it runs, so a block is counted once however
// the next definition makes it.
enum Operator : int {
    newPlain,
    newArray,
    newNothrow,
    newArrayNothrow,
    newAligned,
    newArrayAligned,
    newAlignedNothrow,
    newArrayAlignedNothrow,
    deletePlain,
    deleteArray,
    deleteNothrow,
    deleteArrayNothrow,
    deleteSized,
    deleteArraySized,
    deleteAligned,
    deleteArrayAligned,
    deleteAlignedNothrow,
    deleteArrayAlignedNothrow,
    deleteSizedAligned,
    deleteArraySizedAligned,
    operatorCount
};

constexpr const char* operatorNames[operatorCount] = {
    "_Znwm",
    "_Znam",
    "_ZnwmRKSt9nothrow_t",
    "_ZnamRKSt9nothrow_t",
    "_ZnwmSt11align_val_t",
    "_ZnamSt11align_val_t",
    "_ZnwmSt11align_val_tRKSt9nothrow_t",
    "_ZnamSt11align_val_tRKSt9nothrow_t",
    "_ZdlPv",
    "_ZdaPv",
    "_ZdlPvRKSt9nothrow_t",
    "_ZdaPvRKSt9nothrow_t",
    "_ZdlPvm",
    "_ZdaPvm",
    "_ZdlPvSt11align_val_t",
    "_ZdaPvSt11align_val_t",
    "_ZdlPvSt11align_val_tRKSt9nothrow_t",
    "_ZdaPvSt11align_val_tRKSt9nothrow_t",
    "_ZdlPvmSt11align_val_t",
    "_ZdaPvmSt11align_val_t",
};

constinit void* g_operators[operatorCount] = {};

// How a block is charged. The count steps aside (charges nothing and says it
// is not kept) where the allocator that makes the blocks is not the one whose
// malloc_usable_size would size them, as under a heap tool that wraps the
// allocating functions only (sizing one allocator's block by another's
// function reads memory that is not a header), or where C++'s functions come
// from an object that may make blocks some other way.
enum class Charge { nothing, usableSize, glibcChunk };

enum State : int { unresolved, resolving, resolved };

constinit std::atomic<int> g_state = unresolved;
constinit Next g_next;
constinit Charge g_charge = Charge::nothing;

// Plain and zero-initialised, so that their first use on a thread allocates
// nothing (an allocation here would come back into these wrappers).
constinit thread_local qint64 t_held __attribute__((tls_model("initial-exec"))) = 0;
constinit thread_local bool t_resolving __attribute__((tls_model("initial-exec"))) = false;
constinit thread_local bool t_inOperator __attribute__((tls_model("initial-exec"))) = false;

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

template <class Function>
Function nextDefinition(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

const void* objectOf(const void* function)
{
    Dl_info info{};
    if (!function || !dladdr(function, &info))
        return nullptr;
    return info.dli_fbase;
}

size_t pageSize() { return size_t(sysconf(_SC_PAGESIZE)); }

// Stand-ins for functions the counting allocator does not define itself: a
// block of the C library's heap that the allocator would later be asked to
// free or size is a fault whether or not the count is kept, so they keep
// every block in the allocator that frees it.
void* alignedAllocByMemalign(size_t alignment, size_t size) { return g_next.memalign(alignment, size); }

int posixMemalignByMemalign(void** result, size_t alignment, size_t size)
{
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* memory = g_next.memalign(alignment, size);
    if (!memory)
        return ENOMEM;
    *result = memory;
    return 0;
}

void* vallocByMemalign(size_t size) { return g_next.memalign(pageSize(), size); }

void* pvallocByMemalign(size_t size)
{
    const size_t page = pageSize();
    size_t rounded = 0;
    if (__builtin_add_overflow(size, page - 1, &rounded)) {
        errno = ENOMEM;
        return nullptr;
    }
    return g_next.memalign(page, std::max(page, rounded / page * page));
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
    t_resolving = true;
    Next next;
    next.allocate = nextDefinition<decltype(next.allocate)>("malloc");
    next.allocateZeroed = nextDefinition<decltype(next.allocateZeroed)>("calloc");
    next.resize = nextDefinition<decltype(next.resize)>("realloc");
    next.release = nextDefinition<decltype(next.release)>("free");
    next.memalign = nextDefinition<decltype(next.memalign)>("memalign");
    next.alignedAlloc = nextDefinition<decltype(next.alignedAlloc)>("aligned_alloc");
    next.posixMemalign = nextDefinition<decltype(next.posixMemalign)>("posix_memalign");
    next.valloc = nextDefinition<decltype(next.valloc)>("valloc");
    next.pvalloc = nextDefinition<decltype(next.pvalloc)>("pvalloc");
    next.resizeArray = nextDefinition<decltype(next.resizeArray)>("reallocarray");
    next.usableSize = nextDefinition<decltype(next.usableSize)>("malloc_usable_size");

    // Counted only where the one object that sizes blocks also makes, moves
    // and frees them.
    const void* sizer = objectOf(reinterpret_cast<const void*>(next.usableSize));
    const auto sameObject = [&](auto function) {
        return sizer && objectOf(reinterpret_cast<const void*>(function)) == sizer;
    };
    // C++'s functions are the allocator's own or the C++ library's, which
    // take their blocks from malloc; those of a third are not known to.
    const void* cxxLibrary = objectOf(dlsym(RTLD_NEXT, "_ZSt15get_new_handlerv"));
    bool operatorsKnown = true;
    for (int which = 0; which < operatorCount; ++which) {
        g_operators[which] = dlsym(RTLD_NEXT, operatorNames[which]);
        operatorsKnown =
            operatorsKnown && (sameObject(g_operators[which]) || objectOf(g_operators[which]) == cxxLibrary);
    }
    const bool counting = sameObject(next.allocate) && sameObject(next.allocateZeroed) && sameObject(next.resize)
                          && sameObject(next.release) && sameObject(next.memalign) && operatorsKnown;
    const auto standIn = [&](auto& function, auto byMemalign) {
        if (!function || (counting && !sameObject(function)))
            function = byMemalign;
    };
    standIn(next.alignedAlloc, alignedAllocByMemalign);
    standIn(next.posixMemalign, posixMemalignByMemalign);
    standIn(next.valloc, vallocByMemalign);
    standIn(next.pvalloc, pvallocByMemalign);
    Charge charge = Charge::nothing;
    if (counting) {
        // The C library's heap puts a size word before each block, two
        // before a mapped one; other allocators keep no header in the block's
        // place and hand out their size class as its usable size.
        const bool glibc = sizer == objectOf(dlsym(RTLD_NEXT, "gnu_get_libc_version"));
        charge = glibc ? Charge::glibcChunk : Charge::usableSize;
    }
    g_next = next;
    g_charge = charge;
    t_resolving = false;
    g_state.store(resolved, std::memory_order_release);
}

// The definitions to hand a call on to, or null while this thread is finding
// them (the call is then the arena's).
const Next* next()
{
    if (g_state.load(std::memory_order_acquire) != resolved) [[unlikely]] {
        if (t_resolving)
            return nullptr;
        resolve();
    }
    return &g_next;
}

// What a block costs the heap that made it.
qint64 cost(void* memory)
{
    const size_t usable = g_next.usableSize(memory);
    if (g_charge == Charge::glibcChunk) {
        const auto* words = static_cast<const size_t*>(memory);
        constexpr size_t mapped = 0x2;
        if (words[-1] & mapped)
            return qint64(usable + 2 * sizeof(size_t) + words[-2]); // [-2]: the mapping's offset before the chunk
        return qint64(usable + sizeof(size_t));
    }
    return qint64(usable);
}

// Whether a block taken or given back now is counted: not where the count
// steps aside, nor inside one of C++'s functions, which counts its block.
inline bool counting() { return g_charge != Charge::nothing && !t_inOperator; }

inline void* taken(void* memory)
{
    if (memory && counting())
        t_held += cost(memory);
    return memory;
}

} // namespace

extern "C" {

__attribute__((weak)) void* malloc(size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->allocate(size)) : fromArena(size);
}

__attribute__((weak)) void* calloc(size_t count, size_t size) noexcept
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

__attribute__((weak)) void* realloc(void* memory, size_t size) noexcept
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

__attribute__((weak)) void* reallocarray(void* memory, size_t count, size_t size) noexcept
{
    const Next* heap = next();
    if (heap && !inArena(memory) && !counting() && heap->resizeArray)
        return heap->resizeArray(memory, count, size);
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(memory, bytes);
}

__attribute__((weak)) void free(void* memory) noexcept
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

__attribute__((weak)) size_t malloc_usable_size(void* memory) noexcept
{
    if (!memory)
        return 0;
    if (inArena(memory))
        return arenaSize(memory);
    const Next* heap = next();
    return heap && heap->usableSize ? heap->usableSize(memory) : 0;
}

__attribute__((weak)) void* memalign(size_t alignment, size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->memalign(alignment, size)) : fromArena(size, alignment);
}

__attribute__((weak)) void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->alignedAlloc(alignment, size)) : fromArena(size, alignment);
}

__attribute__((weak)) int posix_memalign(void** result, size_t alignment, size_t size) noexcept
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

__attribute__((weak)) void* valloc(size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->valloc(size)) : fromArena(size, 4096);
}

__attribute__((weak)) void* pvalloc(size_t size) noexcept
{
    const Next* heap = next();
    return heap ? taken(heap->pvalloc(size)) : fromArena(size, 4096);
}

} // extern "C"

namespace {

// Marks the thread as inside one of C++'s functions while it lives.
class InOperator {
public:
    InOperator() : m_outer(t_inOperator) { t_inOperator = true; }
    ~InOperator() { t_inOperator = m_outer; }
    InOperator(const InOperator&) = delete;
    InOperator& operator=(const InOperator&) = delete;

private:
    bool m_outer;
};

template <class Function, class... Arguments>
void* newThrough(Operator which, size_t size, Arguments... arguments)
{
    if (!next())
        return fromArena(size);
    void* memory = nullptr;
    {
        const InOperator inside;
        memory = reinterpret_cast<Function>(g_operators[which])(size, arguments...);
    }
    return taken(memory);
}

template <class Function, class... Arguments>
void deleteThrough(Operator which, void* memory, Arguments... arguments)
{
    if (!memory || inArena(memory) || !next())
        return;
    if (counting())
        t_held -= cost(memory);
    const InOperator inside;
    reinterpret_cast<Function>(g_operators[which])(memory, arguments...);
}

using Nothrow = const std::nothrow_t&;
using Alignment = std::align_val_t;

} // namespace

// Weak, as the C functions are, for a test program's own.
__attribute__((weak)) void* operator new(size_t size) { return newThrough<void* (*)(size_t)>(newPlain, size); }

__attribute__((weak)) void* operator new[](size_t size) { return newThrough<void* (*)(size_t)>(newArray, size); }

__attribute__((weak)) void* operator new(size_t size, Nothrow nothrow) noexcept
{
    return newThrough<void* (*)(size_t, Nothrow)>(newNothrow, size, nothrow);
}

__attribute__((weak)) void* operator new[](size_t size, Nothrow nothrow) noexcept
{
    return newThrough<void* (*)(size_t, Nothrow)>(newArrayNothrow, size, nothrow);
}

__attribute__((weak)) void* operator new(size_t size, Alignment alignment)
{
    return newThrough<void* (*)(size_t, Alignment)>(newAligned, size, alignment);
}

__attribute__((weak)) void* operator new[](size_t size, Alignment alignment)
{
    return newThrough<void* (*)(size_t, Alignment)>(newArrayAligned, size, alignment);
}

__attribute__((weak)) void* operator new(size_t size, Alignment alignment, Nothrow nothrow) noexcept
{
    return newThrough<void* (*)(size_t, Alignment, Nothrow)>(newAlignedNothrow, size, alignment, nothrow);
}

__attribute__((weak)) void* operator new[](size_t size, Alignment alignment, Nothrow nothrow) noexcept
{
    return newThrough<void* (*)(size_t, Alignment, Nothrow)>(newArrayAlignedNothrow, size, alignment, nothrow);
}

__attribute__((weak)) void operator delete(void* memory) noexcept
{
    deleteThrough<void (*)(void*)>(deletePlain, memory);
}

__attribute__((weak)) void operator delete[](void* memory) noexcept
{
    deleteThrough<void (*)(void*)>(deleteArray, memory);
}

__attribute__((weak)) void operator delete(void* memory, Nothrow nothrow) noexcept
{
    deleteThrough<void (*)(void*, Nothrow)>(deleteNothrow, memory, nothrow);
}

__attribute__((weak)) void operator delete[](void* memory, Nothrow nothrow) noexcept
{
    deleteThrough<void (*)(void*, Nothrow)>(deleteArrayNothrow, memory, nothrow);
}

__attribute__((weak)) void operator delete(void* memory, size_t size) noexcept
{
    deleteThrough<void (*)(void*, size_t)>(deleteSized, memory, size);
}

__attribute__((weak)) void operator delete[](void* memory, size_t size) noexcept
{
    deleteThrough<void (*)(void*, size_t)>(deleteArraySized, memory, size);
}

__attribute__((weak)) void operator delete(void* memory, Alignment alignment) noexcept
{
    deleteThrough<void (*)(void*, Alignment)>(deleteAligned, memory, alignment);
}

__attribute__((weak)) void operator delete[](void* memory, Alignment alignment) noexcept
{
    deleteThrough<void (*)(void*, Alignment)>(deleteArrayAligned, memory, alignment);
}

__attribute__((weak)) void operator delete(void* memory, Alignment alignment, Nothrow nothrow) noexcept
{
    deleteThrough<void (*)(void*, Alignment, Nothrow)>(deleteAlignedNothrow, memory, alignment, nothrow);
}

__attribute__((weak)) void operator delete[](void* memory, Alignment alignment, Nothrow nothrow) noexcept
{
    deleteThrough<void (*)(void*, Alignment, Nothrow)>(deleteArrayAlignedNothrow, memory, alignment, nothrow);
}

__attribute__((weak)) void operator delete(void* memory, size_t size, Alignment alignment) noexcept
{
    deleteThrough<void (*)(void*, size_t, Alignment)>(deleteSizedAligned, memory, size, alignment);
}

__attribute__((weak)) void operator delete[](void* memory, size_t size, Alignment alignment) noexcept
{
    deleteThrough<void (*)(void*, size_t, Alignment)>(deleteArraySizedAligned, memory, size, alignment);
}

namespace ThreadHeap {

qint64 held() { return t_held; }

bool counted()
{
    next();
    return g_charge != Charge::nothing;
}

} // namespace ThreadHeap

#else

namespace ThreadHeap {

qint64 held() { return 0; }

bool counted() { return false; }

} // namespace ThreadHeap

#endif
