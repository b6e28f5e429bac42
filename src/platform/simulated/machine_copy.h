#pragma once

#include <chrono>
#include <string>

namespace sorrel::platform {

// Makes `copy` a fresh copy of the bundled simulated computer `machine` (what was at `copy` goes)
// and moves the times of the copy's product logs, so that a default collection of the last hour
// finds lines: the newest header line becomes `age` before `now`, every other line keeps its
// distance to it, and a set-aside log's dated name and each log's modification time move along.
// The files of `machine` are never written.
void copy_bundled_machine(const std::string& machine, const std::string& copy,
                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now(),
                          std::chrono::seconds age = std::chrono::minutes(3));

}  // namespace sorrel::platform
