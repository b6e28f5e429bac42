#pragma once

#include <memory>

#include "common/clock.h"
#include "diagnostics/diagnostics_collector.h"
#include "platform/paths.h"
#include "report/report_writer_interface.h"

namespace sorrel {

// Writes the report files of a run and packs the archive. Holds the same probe object as the
// controller, for the few reads the support log makes at write time.
class ReportWriter : public ReportWriterInterface {
 public:
  // `path_separator` is the one that paths shown inside the reports use (tests check the Windows
  // form with '\\'); the files themselves are always written through the real file system.
  explicit ReportWriter(std::shared_ptr<const DiagnosticsCollector> collector, Clock clock = system_clock(),
                        char path_separator = platform::path_separator);

  void write_sorrel_support_log(const std::string& run_dir, const ReportData& data) const override;
  void write_detail_report(const std::string& run_dir, const std::string&, DetailReport write,
                           const Value& section) const override {
    write(*this, run_dir, section);
  }
  void write_credprov_file(const std::string& run_dir, const Value& cred_data) const;
  void write_network_file(const std::string& run_dir, const Value& network_data) const;
  void write_tls_file(const std::string& run_dir, const Value& tls_data) const;
  void write_policy_file(const std::string& run_dir, const Value& policy_data) const;
  std::string create_zip(const std::string& run_dir, const std::string& parent_dir) const override;

 private:
  std::shared_ptr<const DiagnosticsCollector> collector_;
  Clock clock_;
  char path_separator_;
};

}  // namespace sorrel
