#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "platform/process_memory.h"

namespace sorrel::platform {

long resident_memory_kib() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long>(counters.WorkingSetSize / 1024);
}

// Large pages on Windows need a privilege a user lacks; the normal ones serve.
char* allocate_large_buffer(std::size_t size) { return new char[size]; }
void free_large_buffer(char* data, std::size_t) { delete[] data; }

}  // namespace sorrel::platform
