#include "platform/process_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace sorrel::platform {

long resident_memory_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) {
      try {
        return std::stol(line.substr(6));
      } catch (const std::exception&) {
        return 0;
      }
    }
  }
  return 0;
}

void advise_large_pages(char* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // Only whole large pages inside the buffer: its edges may share pages with other allocations.
  constexpr std::uintptr_t large = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + large - 1) & ~(large - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(large - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace sorrel::platform
