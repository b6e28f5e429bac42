/*
 * Formats a time point as local time with strftime.
 */
#include "platform/local_time.h"

#include <array>

namespace sorrel::platform {

std::string format_local_time(std::chrono::system_clock::time_point when, const char* format) {
  const std::tm local = to_local_tm(when);
  std::array<char, 256> buffer{};
  // Gives 0, hence an empty string, when the text and its terminator exceed the buffer.
  const std::size_t length = std::strftime(buffer.data(), buffer.size(), format, &local);
  return {buffer.data(), length};
}

}  // namespace sorrel::platform
