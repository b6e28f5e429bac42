#pragma once

#include <chrono>
#include <functional>

namespace sorrel {

// Injectable source of "now", so run folder names and report stamps are testable.
using Clock = std::function<std::chrono::system_clock::time_point()>;

Clock system_clock();

}  // namespace sorrel
