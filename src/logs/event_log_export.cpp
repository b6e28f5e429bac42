/*
 * Exports the chosen Windows event logs by running wevtutil once for each. The window is turned
 * into a count of milliseconds once, and both runs use that same text in their query. Progress and
 * failures go to the log sink, and each run comes back as a bool, so a failed export does not stop
 * the other.
 */
#include "logs/event_log_export.h"

#include <exception>
#include <filesystem>

#include "common/text.h"
#include "common/utf8_path.h"
#include "logs/time_window.h"
#include "platform/paths.h"

namespace sorrel {
namespace {

struct EventLog {
  const char* title;  // as the result lines name it
  const char* channel;
  const char* file_name;
};

// A relative folder is resolved against this process's current directory, so the target does not
// depend on how wevtutil treats relative paths.
std::string full_path(const std::string& folder) {
  return utf8_from_path(std::filesystem::absolute(path_from_utf8(folder)));
}

bool export_one(const platform::CommandRunner& commands, const std::string& wevtutil, const std::string& run_folder,
                const std::string& milliseconds, const EventLog& event_log, const LineSink& log) {
  const std::string title = event_log.title;
  log("  Exporting " + title + " logs...");
  // Standard exceptions from building the arguments or running the command become a logged error
  // and false, which lets the caller go on to the next log.
  try {
    // The window is decimal digits only, so nothing the user typed can change the query.
    const std::vector<std::string> args = {
        "epl", event_log.channel, "/q:*[System[TimeCreated[timediff(@SystemTime) <= " + milliseconds + "]]]",
        platform::join_path(full_path(run_folder), event_log.file_name), "/overwrite:true"};
    const platform::CommandResult result = commands.run_hidden(wevtutil, args, event_log_export_timeout_seconds);
    switch (result.outcome) {
      case platform::CommandOutcome::exited:
        if (result.exit_code == 0) return true;
        log("  ERROR: " + title + " log export failed (exit " + std::to_string(result.exit_code) +
            "): " + trim(result.stderr_text));
        return false;
      case platform::CommandOutcome::timed_out: log("  ERROR: " + title + " log export timed out."); return false;
      case platform::CommandOutcome::failed_to_start:
        log("  ERROR: " + title + " log export failed: " + result.message);
        return false;
    }
    // Reached only when the outcome is none of the three values handled above.
    log("  ERROR: " + title + " log export failed: unknown outcome");
  } catch (const std::exception& failure) {
    log("  ERROR: " + title + " log export failed: " + failure.what());
  }
  return false;
}

}  // namespace

std::string milliseconds_since(std::chrono::system_clock::time_point start, std::chrono::system_clock::time_point now) {
  if (now <= start) return "0";
  // Rounding up keeps an event at the very start of the window inside the query's `<=`: 1500.2 ms
  // becomes 1501, where 1500 would leave it out.
  return std::to_string(std::chrono::ceil<std::chrono::milliseconds>(now - start).count());
}

std::pair<bool, bool> export_windows_event_logs(const platform::CommandRunner& commands, const std::string& wevtutil,
                                                const std::string& run_folder, const CollectionParams& params,
                                                const LineSink& log, std::chrono::system_clock::time_point now) {
  // A set `window_start` wins, and `time_value` and `time_unit` are then ignored.
  const std::string milliseconds = params.window_start
                                       ? milliseconds_since(*params.window_start, now)
                                       : export_window_milliseconds(params.time_value, params.time_unit);
  // A log that was not asked for stays false, the same as a failed export; only `params` tells the
  // two apart.
  bool application = false;
  bool security = false;
  if (params.export_app_logs) {
    application = export_one(commands, wevtutil, run_folder, milliseconds,
                             {"Application", "application", APPLICATION_EXPORT_FILE}, log);
  }
  if (params.export_sec_logs) {
    security =
        export_one(commands, wevtutil, run_folder, milliseconds, {"Security", "security", SECURITY_EXPORT_FILE}, log);
  }
  return {application, security};
}

}  // namespace sorrel
