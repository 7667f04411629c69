#pragma once
// The program's heap in large pages. Opening a document makes thousands of small allocations (a
// long animation's frames, masks, records, rows and thumbnails' offscreens), and every fresh 4 KB
// page of them costs a fault the first time it is written: on a virtual machine a launch with a
// 380-frame file took nearly 4,000 of them. Called once at the start of the program, this grows the
// heap in one step of kHeapStep bytes and asks the kernel to back that stretch with large pages
// where it offers them (a fault per 2 MB), and keeps the step as the heap's growth and slack from
// then on. Only advice: where the kernel has no large pages the heap is the same, in small ones.

#include <cstddef>

namespace host {

// The heap's step of growth, and the free space at its top it keeps (virtual: unwritten pages cost
// nothing).
inline constexpr size_t kHeapStep = size_t(32) << 20;

// Answers whether the heap's first step was given the advice (false where the heap could not grow
// or the kernel refused it; the program runs the same either way).
bool UseLargePagesForHeap();

}  // namespace host
