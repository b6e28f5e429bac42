#include "common/clock.h"

#include <array>

namespace sorrel {

Clock system_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

std::tm to_local_tm(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  return local;
}

std::string format_local_time(std::chrono::system_clock::time_point when, const char* format) {
  const std::tm local = to_local_tm(when);
  std::array<char, 256> buffer{};
  const std::size_t length = std::strftime(buffer.data(), buffer.size(), format, &local);
  return {buffer.data(), length};
}

}  // namespace sorrel
