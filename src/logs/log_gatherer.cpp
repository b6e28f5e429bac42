/*
 * Both gathering steps are handed on to free functions, which get the run folder, parameters and
 * line sink from the call and the rest from the members set at construction.
 */
#include "logs/log_gatherer.h"

#include <utility>

#include "diagnostics/product_paths.h"
#include "logs/event_log_export.h"

namespace sorrel {

LogGatherer::LogGatherer(platform::Host host, ToolPaths tools, Clock clock, LogCopySettings copy_settings)
    : host_(std::move(host)),
      tools_(std::move(tools)),
      clock_(std::move(clock)),
      copy_settings_(std::move(copy_settings)) {}

LogCopyResult LogGatherer::copy_sorrel_logs(const std::string& run_folder, const CollectionParams& params,
                                            const LineSink& log) const {
  // The clock is read once per call, so the whole copy works from a single local date-time.
  return copy_product_logs(product_data_directory(*host_.facts), run_folder, params, local_date_time_of(clock_()), log,
                           copy_settings_);
}

std::pair<bool, bool> LogGatherer::export_event_logs(const std::string& run_folder, const CollectionParams& params,
                                                     const LineSink& log) const {
  return export_windows_event_logs(*host_.commands, tools_.wevtutil, run_folder, params, log, clock_());
}

}  // namespace sorrel
