#include "Model/ThreadHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <new>
#include <thread>
#include <vector>

#include "HeapCountSupport.h"

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

using Mallctl = int (*)(const char*, void*, std::size_t*, void*, std::size_t);

// jemalloc's control function, where jemalloc serves the process.
Mallctl jemallocControl()
{
    static const auto control = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
    return control;
}

// What the heap itself says it gave: jemalloc's count of the calling thread's
// bytes allocated and not deallocated, else the bytes the C library's heap
// has in use, its mapped blocks included (the whole process's, so it is read
// over work that dwarfs what anything else does meanwhile).
qint64 heapSays()
{
    if (const Mallctl control = jemallocControl()) {
        std::uint64_t allocated = 0;
        std::uint64_t deallocated = 0;
        std::size_t length = sizeof(std::uint64_t);
        control("thread.allocated", &allocated, &length, nullptr, 0);
        length = sizeof(std::uint64_t);
        control("thread.deallocated", &deallocated, &length, nullptr, 0);
        return qint64(allocated - deallocated);
    }
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

void onFreshThread(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}

} // namespace

// The count is kept, on the heap of the plain build and under a preloaded
// allocator alike, and steps aside only for a heap tool that sizes no block
// of its own; where it steps aside it counts nothing, and every call still
// works.
TEST(ThreadHeap, IsKeptWhereverTheAllocatorSizesItsOwnBlocks)
{
    const char* heap = std::getenv("VENDRIMO_TEST_HEAP");
    if (heap && std::strcmp(heap, "jemalloc") == 0) {
        ASSERT_NE(jemallocControl(), nullptr) << "jemalloc is not the process's allocator";
    }
    EXPECT_EQ(ThreadHeap::counted(), heapCountExpected());
    if (ThreadHeap::counted())
        return;
    const qint64 before = ThreadHeap::held();
    void* block = std::malloc(1000);
    block = std::realloc(block, 100'000);
    ASSERT_NE(block, nullptr);
    std::free(block);
    void* aligned = nullptr;
    ASSERT_EQ(posix_memalign(&aligned, 4096, 100), 0);
    std::free(aligned);
    EXPECT_EQ(ThreadHeap::held(), before);
}

// The count follows what the heap says it gave, each block's header
// included, through every way of taking and giving back a block: a heap of
// tiny blocks is seen whole, a realloc counts the difference (to size zero,
// the whole block given back), calloc, the aligned functions and C++'s new
// and delete (which an allocator may serve without malloc) count alike.
TEST(ThreadHeap, CountsWhatTheHeapSaysItGave)
{
    SKIP_WHERE_THE_HEAP_IS_NOT_COUNTED();
    heapSays(); // finds the heap's own measure before anything is measured

    std::vector<void*> blocks;
    blocks.reserve(1'000'000);
    const auto takeEach = [&](int count, const std::function<void*()>& take) {
        return [&blocks, count, take] {
            blocks.clear();
            for (int i = 0; i < count; ++i) {
                void* block = take();
                ASSERT_NE(block, nullptr);
                static_cast<volatile char*>(block)[0] = 1;
                blocks.push_back(block);
            }
        };
    };
    const auto reallocEach = [&](std::size_t size) {
        return [&blocks, size] {
            for (void*& block : blocks) {
                block = std::realloc(block, size);
                ASSERT_TRUE(block || size == 0);
            }
        };
    };
    const auto freeEach = [&] {
        for (void* block : blocks)
            std::free(block);
        blocks.clear();
    };
    const auto alignedEach = [&](int count, std::size_t alignment, std::size_t size) {
        return takeEach(count, [=] {
            void* block = nullptr;
            return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
        });
    };

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"a million blocks of 24 bytes", takeEach(1'000'000, [] { return std::malloc(24); })},
        {"given back", freeEach},
        {"a million blocks of 40 bytes", takeEach(1'000'000, [] { return std::malloc(40); })},
        {"given back", freeEach},
        {"new of 24 bytes", takeEach(1'000'000, [] { return static_cast<void*>(new char[24]); })},
        {"deleted",
         [&] {
             for (void* block : blocks)
                 delete[] static_cast<char*>(block);
             blocks.clear();
         }},
        {"new of 100 bytes at 64", takeEach(100'000, [] { return ::operator new(100, std::align_val_t(64)); })},
        {"deleted",
         [&] {
             for (void* block : blocks)
                 ::operator delete(block, std::align_val_t(64));
             blocks.clear();
         }},
        {"calloc of 200 bytes", takeEach(100'000, [] { return std::calloc(1, 200); })},
        {"realloc grown to 2000 bytes", reallocEach(2000)},
        {"realloc shrunk to 100 bytes", reallocEach(100)},
        {"realloc grown to 1000 bytes", reallocEach(1000)},
        {"realloc to size zero (what an allocator hands back for it freed)",
         [&] {
             reallocEach(0)();
             freeEach();
         }},
        {"memalign of 100 bytes at 64", takeEach(100'000, [] { return memalign(64, 100); })},
        {"given back", freeEach},
        {"aligned_alloc of 512 bytes at 256", takeEach(50'000, [] { return aligned_alloc(256, 512); })},
        {"given back", freeEach},
        {"posix_memalign of 300 bytes at 128", alignedEach(50'000, 128, 300)},
        {"given back", freeEach},
        {"valloc of 3000 bytes", takeEach(10'000, [] { return valloc(3000); })},
        {"given back", freeEach},
        {"blocks too large for the heap's arena", takeEach(8, [] { return std::malloc(40 * mebibyte); })},
        {"grown in place of their mapping", reallocEach(60 * mebibyte)},
        {"given back", freeEach},
        {"large blocks at a page's alignment", takeEach(8, [] { return memalign(4096, 40 * mebibyte + 100); })},
        {"given back", freeEach},
    };

    onFreshThread([&] {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const qint64 heapBefore = heapSays();
            const qint64 heldBefore = ThreadHeap::held();
            step.act();
            const qint64 heapGave = heapSays() - heapBefore;
            const qint64 counted = ThreadHeap::held() - heldBefore;
            ASSERT_GT(std::abs(heapGave), 4 * mebibyte) << "too little to tell a miscount from noise";
            EXPECT_NEAR(double(counted), double(heapGave), 0.03 * double(std::abs(heapGave)) + 64 * 1024);
        }
    });
}
