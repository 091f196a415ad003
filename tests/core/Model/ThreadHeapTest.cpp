#include "Model/ThreadHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <link.h>
#include <malloc.h>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <valgrind/valgrind.h>
#include <vector>

#include "HeapCountSupport.h"

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

// What the C library's heap says it has in use, its mapped blocks included
// (the whole process's, so it is read over work that dwarfs what anything
// else does meanwhile).
qint64 heapSays()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The shared object a run of the tests preloads for the heap it names, or
// null for the C library's own heap and for valgrind, which loads none that
// the process can name.
const char* preloadedFor(const std::string& heap)
{
    static const std::map<std::string, const char*> objects = {
        {"jemalloc", "libjemalloc.so.2"},
        {"tcmalloc", "libtcmalloc_minimal.so.4"},
        {"malloc-debug", "libc_malloc_debug.so.0"},
        {"heaptrack", "libheaptrack_preload.so"},
    };
    const auto found = objects.find(heap);
    return found == objects.end() ? nullptr : found->second;
}

// Whether the process has loaded a shared object of this file name.
bool isLoaded(const char* fileName)
{
    bool found = false;
    std::pair<const char*, bool*> wanted{fileName, &found};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            const auto* wanted = static_cast<std::pair<const char*, bool*>*>(data);
            const char* slash = std::strrchr(info->dlpi_name, '/');
            if (std::strcmp(slash ? slash + 1 : info->dlpi_name, wanted->first) == 0)
                *wanted->second = true;
            return 0;
        },
        &wanted);
    return found;
}

void onFreshThread(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}

} // namespace

// The count is kept on the C library's own heap and nowhere else: under
// every allocator, heap tool and checker that a run names it steps aside,
// counts nothing, and every call still works. Each run first makes sure the
// heap it names is the one the process really has, so that a run whose tool
// is missing fails rather than passing on the plain heap.
TEST(ThreadHeap, IsKeptOnlyOnTheCLibrarysOwnHeap)
{
    const char* named = std::getenv("VENDRIMO_TEST_HEAP");
    const std::string heap = named ? named : "";
    if (heap == "valgrind") {
        EXPECT_TRUE(RUNNING_ON_VALGRIND) << "not run under valgrind";
    } else if (!heap.empty()) {
        const char* object = preloadedFor(heap);
        ASSERT_NE(object, nullptr) << "no such heap: " << heap;
        EXPECT_TRUE(isLoaded(object)) << object << " is not loaded";
    } else {
        EXPECT_FALSE(RUNNING_ON_VALGRIND) << "a run under valgrind names it";
    }
    EXPECT_EQ(ThreadHeap::counted(), heapCountExpected());
    if (ThreadHeap::counted())
        return;
    const qint64 before = ThreadHeap::held();
    void* block = std::malloc(1000);
    block = std::realloc(block, 100'000);
    ASSERT_NE(block, nullptr);
    block = reallocarray(block, 1000, 300);
    ASSERT_NE(block, nullptr);
    static_cast<volatile char*>(block)[299'999] = 1;
    std::free(block);
    void* aligned = nullptr;
    ASSERT_EQ(posix_memalign(&aligned, 4096, 100), 0);
    std::free(aligned);
    delete[] new char[5000];
    EXPECT_EQ(ThreadHeap::held(), before);
}

// The count follows what the heap says it gave, each block's header
// included, through every way of taking and giving back a block: a heap of
// tiny blocks is seen whole, a realloc or reallocarray counts the difference
// (a realloc to size zero, the whole block given back), calloc, the aligned
// functions and C++'s new and delete count alike.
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
    const auto reallocarrayEach = [&](std::size_t count, std::size_t size) {
        return [&blocks, count, size] {
            for (void*& block : blocks) {
                block = reallocarray(block, count, size);
                ASSERT_NE(block, nullptr);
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
        {"malloc of 100 bytes", takeEach(200'000, [] { return std::malloc(100); })},
        {"reallocarray grown to 50 by 20 bytes", reallocarrayEach(50, 20)},
        {"reallocarray shrunk to 3 by 8 bytes", reallocarrayEach(3, 8)},
        {"given back", freeEach},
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
