#pragma once

#include <cstddef>

namespace sorrel::platform {

// This process's resident memory (working set) in KiB; 0 when the system does not tell.
long resident_memory_kib();

// Asks for large pages under `[data, data + size)`, a buffer about to be filled from front to back:
// one page fault per 2 MiB instead of one per 4 KiB, which on a virtual machine costs more than the
// filling. A hint: where the system declines, nothing changes.
void advise_large_pages(char* data, std::size_t size);

}  // namespace sorrel::platform
