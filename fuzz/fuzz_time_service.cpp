// The time service's text output and the API host's ping reply as the time probes read them, and
// the clock comparison on whatever time the reply gives. Input: one byte picks exit code and
// outcome, the rest is standard output.
#include <cstddef>
#include <cstdint>
#include <string>

#include "diagnostics/clock_skew.h"
#include "diagnostics/time_service_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  sorrel::platform::CommandResult run;
  run.outcome =
      (data[0] & 0x80) != 0 ? sorrel::platform::CommandOutcome::timed_out : sorrel::platform::CommandOutcome::exited;
  run.exit_code = (data[0] & 0x40) != 0 ? 1 : 0;
  run.stdout_text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string status = sorrel::time_service_status(run);
  if (status != "Synchronized (NTP source only)" && status != "Not Synchronized" && status != "Unable to query") {
    __builtin_trap();
  }
  if (const auto host_time = sorrel::api_host_time(run)) {
    for (const double now : {0.0, 1.7e9, -1.0, 1e300}) {
      if (const auto skew = sorrel::judge_clock_skew(now, *host_time)) {
        if (skew->time_skew_seconds < 0) __builtin_trap();  // the skew has no sign
      }
    }
  }
  return 0;
}
