#pragma once

#include <string>

#include "diagnostics/records.h"

namespace sorrel {

// The run's report files and archive; ReportWriter is the real one. Every failure passes on.
class ReportWriterInterface {
 public:
  virtual ~ReportWriterInterface() = default;
  virtual void write_sorrel_support_log(const std::string& run_dir, const ReportData& data) const = 0;
  virtual void write_credprov_file(const std::string& run_dir, const Value& cred_data) const = 0;
  virtual void write_network_file(const std::string& run_dir, const Value& network_data) const = 0;
  virtual void write_tls_file(const std::string& run_dir, const Value& tls_data) const = 0;
  virtual void write_policy_file(const std::string& run_dir, const Value& policy_data) const = 0;
  // Packs the run folder into the archive in parent_dir, removes the run folder, returns the archive's path.
  virtual std::string create_zip(const std::string& run_dir, const std::string& parent_dir) const = 0;
};

}  // namespace sorrel
