#pragma once

#include <cstddef>

namespace sorrel::platform {

// This process's resident memory (working set) in KiB; 0 when the system does not tell.
long resident_memory_kib();

// A buffer of `size` bytes to be filled from front to back, which large pages back where the system
// offers them: one page fault per 2 MiB instead of one per 4 KiB, which on a virtual machine costs
// more than the filling. A larger buffer is placed and sized on large-page boundaries, since a
// large page serves only whole and aligned. Throws std::bad_alloc; freed by free_large_buffer with
// the same size.
char* allocate_large_buffer(std::size_t size);
void free_large_buffer(char* data, std::size_t size);

}  // namespace sorrel::platform
