#pragma once

// Whether a test run keeps the heap count, for the tests that need it: they
// fail where the count should be kept and is not, and skip only where it is
// left out by design.

#include "Model/ThreadHeap.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "AddressSanitized.h"

// The count is kept on the C library's own heap alone: not in a build with
// AddressSanitizer, nor under any allocator, heap tool or checker that a run
// of the tests names (VENDRIMO_TEST_HEAP, set by the runs under jemalloc,
// tcmalloc, the C library's malloc-debug library, heaptrack and valgrind),
// for all of which it steps aside.
inline bool heapCountExpected()
{
    if (addressSanitized())
        return false;
    const char* heap = std::getenv("VENDRIMO_TEST_HEAP");
    return !heap || !*heap;
}

#define SKIP_WHERE_THE_HEAP_IS_NOT_COUNTED()                                                                           \
    do {                                                                                                               \
        if (!heapCountExpected())                                                                                      \
            GTEST_SKIP() << "the count steps aside for this heap";                                                     \
        ASSERT_TRUE(ThreadHeap::counted()) << "the heap count is lost";                                                \
    } while (false)
