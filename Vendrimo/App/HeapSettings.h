#pragma once

// Keeps blocks of up to 32 MB in the heap, and up to 64 MB freed at its top,
// rather than handing each back to the system when it is freed. Qt's PDF
// writer reads every finished page through a buffer of 10 MB: with the C
// library's own thresholds each page mapped, touched and gave back fresh
// memory, which took half the time of a report of a thousand pages. Call it
// first thing in main, before a thread starts.
void keepLargeBlocksInTheHeap();
