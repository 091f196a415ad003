#pragma once

// What the calling thread holds of the C library's heap: the blocks it took
// and has not given back, each by what it costs the heap (its usable size and
// the size word or two the heap keeps before it). The count is kept as each
// block is taken and given back, by this library's wrappers of the C
// library's allocation functions, so reading it costs the same whatever the
// heap holds, takes no lock and sees nothing that other threads do meanwhile.
// A block one thread takes and another gives back lowers the second's count,
// so a count is only meaningful as a difference over work done on one thread.
//
// The wrappers hand every call on to the allocator the process would use
// without them (a preloaded one, a heap tool or a checker before the C
// library's). The count is kept only where the way it sizes a block has been
// proven: on the C library's own heap, with no other allocator, heap tool,
// malloc-debug library or valgrind in the process. Everywhere else it steps
// aside: every call is handed on uncounted, and readers rely on their own
// counts. Nothing a wrapper does while it counts comes back to be counted.

#include <QtGlobal>

namespace ThreadHeap {

// The calling thread's count; it may be below zero (a thread that gave back
// more than it took). Zero always where the count is not kept.
qint64 held();

// Whether the count is kept: not in a build with AddressSanitizer, whose own
// allocator the wrappers would bypass, nor where the count steps aside.
bool counted();

} // namespace ThreadHeap
