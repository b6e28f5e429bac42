/*
 * Supplies the real system time, read afresh at each call.
 */
#include "common/clock.h"

namespace sorrel {

Clock system_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

}  // namespace sorrel
