#include "diagnostics/clock_skew.h"

#include <cmath>

namespace sorrel {

double round_half_even(double value) {
  const double lower = std::floor(value);
  const double fraction = value - lower;
  if (fraction < 0.5) return lower;
  if (fraction > 0.5) return lower + 1.0;
  return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::optional<ClockSkew> judge_clock_skew(double local_seconds, double host_seconds) {
  const double skew = std::fabs(local_seconds - host_seconds);
  // Beyond 2^53 a double no longer holds whole seconds; no real clock is that far off.
  if (!std::isfinite(skew) || skew > 9007199254740992.0) return std::nullopt;
  ClockSkew judged;
  judged.sync_status = skew <= MAX_SYNCHRONIZED_SKEW_SECONDS ? "Synchronized" : "Not Synchronized";
  judged.time_skew_seconds = static_cast<std::int64_t>(round_half_even(skew));
  return judged;
}

}  // namespace sorrel
