#include "controller/recording_marker.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/text.h"
#include "common/utf8_path.h"
#include "controller/log_level.h"
#include "diagnostics/product_paths.h"
#include "diagnostics/records.h"
#include "platform/file_writes.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;

// A marker is a few hundred bytes; anything much larger is not one.
constexpr std::uintmax_t marker_size_limit = 64 * 1024;

std::string text_member(const Value& document, const char* key) {
  const auto found = document.find(key);
  return found != document.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::optional<std::string> recording_marker_path(const platform::SystemFacts& facts) {
  const auto folder = product_data_directory(facts);
  if (!folder) return std::nullopt;
  return platform::join_path(*folder, RECORDING_MARKER_NAME);
}

void save_recording_marker(const std::string& path, const RecordingMarker& marker) {
  const fs::path file = path_from_utf8(path);
  if (marker.empty()) {
    std::error_code error;
    fs::remove(file, error);
    // Emptied, it no longer asks for anything: the next start must not act on it again.
    int empty_error = 0;
    if (error && !platform::empty_existing_file(file, empty_error)) {
      throw std::runtime_error("cannot remove " + path + ": " + error.message());
    }
    return;
  }
  Value document = Value::object();
  document["restore_level"] = marker.restore_level ? Value(level_word(*marker.restore_level)) : Value(nullptr);
  document["trace"] = marker.trace ? Value(trace_tool_name(*marker.trace)) : Value(nullptr);
  document["started"] = marker.started;
  document["run_folder"] = marker.run_folder;
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  fs::path temporary = file;
  temporary += ".new";
  platform::replace_file(file, document.dump(2, ' ', false, Value::error_handler_t::replace) + "\r\n", temporary);
}

std::optional<RecordingMarker> load_recording_marker(const std::string& path) {
  const fs::path file = path_from_utf8(path);
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  RecordingMarker marker;
  const std::uintmax_t size = fs::file_size(file, error);
  // What is left of a marker that was acted on but could not be removed.
  if (!error && size == 0) return std::nullopt;
  if (error || size > marker_size_limit) return marker;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  const Value document = Value::parse(content.str(), nullptr, false);
  if (!document.is_object()) return marker;
  marker.restore_level = level_from_word(text_member(document, "restore_level"));
  marker.trace = trace_tool_named(text_member(document, "trace"));
  // Shown on a terminal and in the window: whoever could write the file chose these texts.
  marker.started = escape_for_terminal(text_member(document, "started"));
  marker.run_folder = escape_for_terminal(text_member(document, "run_folder"));
  return marker;
}

}  // namespace sorrel
