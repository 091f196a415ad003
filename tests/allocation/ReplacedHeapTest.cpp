#include "Model/ThreadHeap.h"

#include <cstdlib>
#include <gtest/gtest.h>

// This program replaces malloc, calloc and realloc with its own, which take
// their blocks past the heap count: counting the frees of such blocks would
// count what was never taken, so the count steps aside for the whole program.
TEST(ReplacedHeap, TheCountStepsAsideForAProgramThatReplacesTheAllocator)
{
    EXPECT_FALSE(ThreadHeap::counted());
    const qint64 before = ThreadHeap::held();
    std::free(std::malloc(1000));
    delete[] new char[1000];
    EXPECT_EQ(ThreadHeap::held(), before);
}
