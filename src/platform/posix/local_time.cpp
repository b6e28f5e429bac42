/*
 * Breaks a system clock time into local calendar fields through localtime_r, which uses no shared
 * static buffer.
 */
#include "platform/local_time.h"

#include <time.h>

namespace sorrel::platform {

std::tm to_local_tm(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace sorrel::platform
