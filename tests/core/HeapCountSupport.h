#pragma once

// Whether a test run keeps the heap count, for the tests that need it: they
// fail where the count should be kept and is not, and skip only where it is
// left out by design.

#include "Model/ThreadHeap.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "AddressSanitized.h"

// Every build keeps the count but one with AddressSanitizer, whose own
// allocator the count leaves alone; and every heap but one that a run of the
// tests names as a heap tool the count steps aside for
// (VENDRIMO_TEST_HEAP=heaptrack, set by the run under it).
inline bool heapCountExpected()
{
    if (addressSanitized())
        return false;
    const char* heap = std::getenv("VENDRIMO_TEST_HEAP");
    return !heap || std::strcmp(heap, "heaptrack") != 0;
}

#define SKIP_WHERE_THE_HEAP_IS_NOT_COUNTED()                                                                           \
    do {                                                                                                               \
        if (!heapCountExpected())                                                                                      \
            GTEST_SKIP() << "the count steps aside for this heap";                                                     \
        ASSERT_TRUE(ThreadHeap::counted()) << "the heap count is lost";                                                \
    } while (false)
