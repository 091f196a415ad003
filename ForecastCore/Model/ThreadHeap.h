#pragma once

// What the calling thread holds of the C library's heap: the blocks it took
// and has not given back, by the size the allocator gives each. The count is
// kept as each block is taken and given back, by this library's wrappers of
// the C library's allocation functions, so reading it costs the same whatever
// the heap holds, takes no lock and sees nothing that other threads do
// meanwhile. A block one thread takes and another gives back lowers the
// second's count, so a count is only meaningful as a difference over work done
// on one thread.

#include <QtGlobal>

namespace ThreadHeap {

// The calling thread's count; it may be below zero (a thread that gave back
// more than it took). Zero always where the count is not kept.
qint64 held();

// Whether the count is kept: not in a build with AddressSanitizer, whose own
// allocator the wrappers would bypass.
bool counted();

} // namespace ThreadHeap
