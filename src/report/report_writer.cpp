#include "report/report_writer.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "common/utf8_path.h"
#include "platform/files.h"
#include "report/archive.h"
#include "report/report_text.h"
#include "report/run_folder.h"

namespace sorrel {

ReportWriter::ReportWriter(std::shared_ptr<const DiagnosticsCollector> collector, Clock clock, char path_separator)
    : collector_(std::move(collector)), clock_(std::move(clock)), path_separator_(path_separator) {}

std::string ReportWriter::create_zip(const std::string& run_dir, const std::string& parent_dir) const {
  // Named for the packing time, not for when the run folder was made; a second run folder's "_2"
  // follows into the name. The name is taken exclusively, so no other run's archive is replaced.
  const std::string stem = platform::join_path(
      parent_dir, "SorrelSupport" + report::archive_timestamp(clock_()) + report::run_folder_suffix(run_dir));
  std::string archive_path;
  for (int number = 1; archive_path.empty(); ++number) {
    const std::string candidate = stem + (number == 1 ? "" : "_" + std::to_string(number)) + ".zip";
    int error = 0;
    std::FILE* placeholder = platform::create_new_file(path_from_utf8(candidate), error);
    if (placeholder != nullptr) {
      std::fclose(placeholder);
      archive_path = candidate;
    } else if (error != EEXIST || number >= 10000) {
      throw std::runtime_error("Cannot create " + candidate + ": " + std::generic_category().message(error));
    }
  }
  try {
    report::pack_folder(run_dir, archive_path);
  } catch (...) {
    std::error_code ignored;
    if (std::filesystem::file_size(path_from_utf8(archive_path), ignored) == 0) {
      std::filesystem::remove(path_from_utf8(archive_path), ignored);
    }
    throw;
  }
  // Only after a complete archive: a failed packing keeps the run folder for another try.
  report::remove_tree_quietly(run_dir);
  return archive_path;
}

}  // namespace sorrel
