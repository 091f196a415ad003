#pragma once

// What the calling thread holds of the heap: the blocks it took and has not
// given back, each by what it costs the heap (its usable size, and on the C
// library's heap the size word or two the allocator keeps before it). The
// count is kept as each block is taken and given back, by this library's
// wrappers of the allocation functions, so reading it costs the same whatever
// the heap holds, takes no lock and sees nothing that other threads do
// meanwhile. A block one thread takes and another gives back lowers the
// second's count, so a count is only meaningful as a difference over work done
// on one thread.
//
// The wrappers hand every call on to the allocator the process would use
// without them (a preloaded one, or a heap tool, before the C library's) and
// size each block by that same allocator. Where the functions that make
// blocks and the one that sizes them are not of one allocator (a heap tool
// that wraps only the first), the count steps aside: every call is handed on
// uncounted, and readers rely on their own counts.

#include <QtGlobal>

namespace ThreadHeap {

// The calling thread's count; it may be below zero (a thread that gave back
// more than it took). Zero always where the count is not kept.
qint64 held();

// Whether the count is kept: not in a build with AddressSanitizer, whose own
// allocator the wrappers would bypass, nor where the count steps aside.
bool counted();

} // namespace ThreadHeap
