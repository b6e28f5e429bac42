#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "diagnostics/records.h"
#include "logs/log_gatherer_interface.h"
#include "platform/command_runner.h"

namespace sorrel {

// Seconds one wevtutil export may run before it is ended.
inline constexpr int event_log_export_timeout_seconds = 60;

// The files the exports write into the run folder.
inline constexpr const char* APPLICATION_EXPORT_FILE = "application.evtx";
inline constexpr const char* SECURITY_EXPORT_FILE = "security.evtx";

// Exports the Application and/or Security event log of the window into "application.evtx" and
// "security.evtx" in `run_folder` with `wevtutil` epl; returns (application, security) exported.
// `now` counts only for a window that starts at `params.window_start`.
std::pair<bool, bool> export_windows_event_logs(
    const platform::CommandRunner& commands, const std::string& wevtutil, const std::string& run_folder,
    const CollectionParams& params, const LineSink& log,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The milliseconds from `start` to `now`, rounded up, in decimal digits; "0" when `start` is later.
std::string milliseconds_since(std::chrono::system_clock::time_point start, std::chrono::system_clock::time_point now);

}  // namespace sorrel
