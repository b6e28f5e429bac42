#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorrel::triage {

// What one computer's outcome or archive says, in the terms a support engineer sorts by.
struct ComputerRow {
  std::string computer;
  std::string source;  // the file the row was read from (its name)
  bool run_failed = false;
  std::string run_error;
  std::optional<bool> product_installed;
  std::string product_version;
  std::string connectivity_status;  // "Connected", "Failed", ... or empty when unknown
  std::optional<long long> connectivity_code;
  std::string time_sync_status;
  std::optional<double> clock_skew_seconds;
  std::string bluetooth_status;
  std::optional<bool> bluetooth_meets_requirement;
  std::vector<std::string> conflicts;  // conflicting credential providers by name
  std::string tls12_state;
  std::string archive_name;  // the archive's file name, when known
};

// The problems of a row, worst first: the collection failed, connectivity failed, clock skew,
// credential-provider conflicts, Bluetooth below the requirement, product missing.
std::vector<std::string> row_problems(const ComputerRow& row);

// Orders rows worst first (by the first problem that tells them apart), then by computer name.
void sort_worst_first(std::vector<ComputerRow>& rows);

}  // namespace sorrel::triage
