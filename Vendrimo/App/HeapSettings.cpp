#include "App/HeapSettings.h"

#include <malloc.h>

void keepLargeBlocksInTheHeap()
{
    // Set by hand, neither slides any more as blocks are freed.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}
