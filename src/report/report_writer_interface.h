#pragma once

#include <string>

#include "diagnostics/records.h"

namespace sorrel {

class ReportWriter;

// The run's report files and archive; ReportWriter is the real one. Every failure passes on.
class ReportWriterInterface {
 public:
  // One detail report of ReportWriter, such as write_credprov_file, as a plain function.
  using DetailReport = void (*)(const ReportWriter&, const std::string& run_dir, const Value& section);

  virtual ~ReportWriterInterface() = default;
  virtual void write_sorrel_support_log(const std::string& run_dir, const ReportData& data) const = 0;
  // Writes the detail report `file` ("credprov.txt") of one section with `write`; a stand-in goes
  // by the file's name alone, so a new report needs no stand-in changed.
  virtual void write_detail_report(const std::string& run_dir, const std::string& file, DetailReport write,
                                   const Value& section) const = 0;
  // Packs the run folder into the archive in parent_dir, removes the run folder, returns the archive's path.
  virtual std::string create_zip(const std::string& run_dir, const std::string& parent_dir) const = 0;
};

}  // namespace sorrel
