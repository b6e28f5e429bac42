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
void advise_large_pages(char*, std::size_t) {}

}  // namespace sorrel::platform
