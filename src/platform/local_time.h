#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace sorrel::platform {

// Broken-down local time of the process's time zone.
std::tm to_local_tm(std::chrono::system_clock::time_point when);

// strftime on the local time of `when`.
std::string format_local_time(std::chrono::system_clock::time_point when, const char* format);

}  // namespace sorrel::platform
