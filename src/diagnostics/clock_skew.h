#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sorrel {

// Largest distance to the API host's clock still counted as synchronised, inclusive.
inline constexpr double MAX_SYNCHRONIZED_SKEW_SECONDS = 120.0;

struct ClockSkew {
  std::string sync_status;  // "Synchronized" or "Not Synchronized"
  std::int64_t time_skew_seconds = 0;
};

// Compares the local clock with the API host's, both in seconds since the Unix epoch. nullopt when the
// distance is no finite number that a whole number can hold (a garbage `time`).
std::optional<ClockSkew> judge_clock_skew(double local_seconds, double host_seconds);

// Nearest whole number, halves to the even neighbour.
double round_half_even(double value);

}  // namespace sorrel
