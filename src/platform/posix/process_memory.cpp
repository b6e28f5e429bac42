/*
 * Reads the process's resident size from /proc and hands out buffers backed by 2 MiB pages where
 * MADV_HUGEPAGE exists. Allocation and release both choose their form from the size alone, so
 * nothing is stored beside the buffer.
 */
#include "platform/process_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <new>
#include <string>

namespace sorrel::platform {

long resident_memory_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) {
      try {
        // stol skips the blanks after the colon and stops before the unit, so "VmRSS:   5120 kB"
        // gives 5120.
        return std::stol(line.substr(6));
      } catch (const std::exception&) {
        return 0;
      }
    }
  }
  return 0;
}

#ifdef MADV_HUGEPAGE
namespace {

constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

// Smaller buffers are not worth a large page's rounding.
bool in_large_pages(std::size_t size) { return size >= LARGE_PAGE / 2; }
// Rounds up by masking, which needs a power of two: 3 MiB becomes 4 MiB, while exactly 2 MiB
// stays.
std::size_t whole_large_pages(std::size_t size) { return (size + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1); }

}  // namespace

char* allocate_large_buffer(std::size_t size) {
  if (!in_large_pages(size)) return new char[size];
  const std::size_t whole = whole_large_pages(size);
  auto* data = static_cast<char*>(::operator new (whole, std::align_val_t{LARGE_PAGE}));
  // A hint: where the system declines, the normal pages serve.
  madvise(data, whole, MADV_HUGEPAGE);
  return data;
}

void free_large_buffer(char* data, std::size_t size) {
  // Must repeat the allocation's choice: delete[] fits only the new[] form, the aligned delete
  // only the other.
  if (!in_large_pages(size)) {
    delete[] data;
    return;
  }
  ::operator delete (data, std::align_val_t{LARGE_PAGE});
}
#else
char* allocate_large_buffer(std::size_t size) { return new char[size]; }
void free_large_buffer(char* data, std::size_t) { delete[] data; }
#endif

}  // namespace sorrel::platform
