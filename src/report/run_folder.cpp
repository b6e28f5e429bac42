#include "report/run_folder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/utf8_path.h"
#include "platform/paths.h"
#include "report/report_text.h"

namespace sorrel::report {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "SorrelSupport_";
// "YYYY-MM-DD-HH-MM-SS"
constexpr std::size_t kTimestampLength = 19;
// Far more runs than one second ever sees; past it something is wrong with the folder.
constexpr int kMaxSuffix = 10000;

}  // namespace

std::string run_folder_name(std::chrono::system_clock::time_point when) {
  return std::string(kPrefix) + archive_timestamp(when);
}

std::string create_run_folder(const std::string& output_folder, std::chrono::system_clock::time_point when) {
  std::error_code error;
  // The output folder may be anyone's (a share, the current folder): only what is made inside it is ours.
  fs::create_directories(path_from_utf8(output_folder), error);
  const std::string base = platform::join_path(output_folder, run_folder_name(when));
  for (int number = 1; number <= kMaxSuffix; ++number) {
    const std::string folder = number == 1 ? base : base + "_" + std::to_string(number);
    const fs::path path = path_from_utf8(folder);
    if (fs::create_directory(path, error)) return folder;
    // Taken (a folder, a file, a link, also a dangling one): on to the next name.
    std::error_code status_error;
    if (error && error != std::errc::file_exists && !fs::exists(fs::symlink_status(path, status_error))) {
      throw std::runtime_error("Cannot create " + folder + ": " + error.message());
    }
  }
  throw std::runtime_error("Cannot create a run folder in " + output_folder + ": " + std::to_string(kMaxSuffix) +
                           " names for this second are taken");
}

std::string existing_run_folder(const std::string& output_folder, const std::string& name) {
  const std::string folder = platform::join_path(output_folder, name);
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(path_from_utf8(folder), error))) {
    throw std::runtime_error("the run folder " + folder + " is gone or was replaced");
  }
  return folder;
}

std::string run_folder_suffix(std::string_view run_folder) {
  const std::size_t slash = run_folder.find_last_of("\\/");
  const std::string_view name = slash == std::string_view::npos ? run_folder : run_folder.substr(slash + 1);
  const std::size_t stem = kPrefix.size() + kTimestampLength;
  if (!name.starts_with(kPrefix) || name.size() <= stem + 1 || name[stem] != '_') return {};
  const std::string_view digits = name.substr(stem + 1);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return {};
  return "_" + std::string(digits);
}

}  // namespace sorrel::report
