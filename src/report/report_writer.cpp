#include "report/report_writer.h"

#include <utility>

#include "report/archive.h"

namespace sorrel {

ReportWriter::ReportWriter(std::shared_ptr<const DiagnosticsCollector> collector, Clock clock, char path_separator)
    : collector_(std::move(collector)), clock_(std::move(clock)), path_separator_(path_separator) {}

std::string ReportWriter::create_zip(const std::string& run_dir, const std::string& parent_dir) const {
  // Named for the packing time, not for when the run folder was made.
  const std::string archive_path = platform::join_path(parent_dir, report::archive_file_name(clock_()));
  report::pack_folder(run_dir, archive_path);
  // Only after a complete archive: a failed packing keeps the run folder for another try.
  report::remove_tree_quietly(run_dir);
  return archive_path;
}

}  // namespace sorrel
