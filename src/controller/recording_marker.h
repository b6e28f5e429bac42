#pragma once

#include <optional>
#include <string>

#include "controller/log_level.h"
#include "logs/network_trace.h"
#include "platform/system_facts.h"

namespace sorrel {

// What a running recording has changed on the computer, kept in the product data directory so
// that the tool's next start can put it back should the process end before the recording does.
struct RecordingMarker {
  std::optional<ProductLogLevel> restore_level;
  std::optional<TraceTool> trace;  // the capture to stop
  std::string started;             // local "YYYY-MM-DD HH:MM:SS"; shown only
  std::string run_folder;          // shown only, never acted on

  bool empty() const { return !restore_level && !trace; }
};

inline constexpr const char* RECORDING_MARKER_NAME = "SorrelSupportRecording.json";

// The marker's path; nullopt when %ProgramData% is not set.
std::optional<std::string> recording_marker_path(const platform::SystemFacts& facts);

// Writes the marker whole (through a temporary file and a rename), making its folder when missing;
// an empty marker removes the file. Throws std::runtime_error.
void save_recording_marker(const std::string& path, const RecordingMarker& marker);

// nullopt when there is no marker. Whatever the file holds, only the three level words and the two
// trace tools are taken from it; a file that is no marker gives an empty one.
std::optional<RecordingMarker> load_recording_marker(const std::string& path);

}  // namespace sorrel
