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
  // With `--redact` the computer is a token such as "host-1", the same in every redacted run.
  bool redacted = false;
  // When the run started, sortable ("2025-03-07T14:05:31"): UTC from an outcome, the computer's
  // local time from an archive; empty when unknown.
  std::string run_time;
  int older_runs = 0;              // runs of the same computer left out for this, the latest
  std::vector<std::string> notes;  // what was read only in part, and why
};

// The problems of a row, worst first: the collection failed, connectivity failed, clock skew,
// credential-provider conflicts, Bluetooth below the requirement, product missing.
std::vector<std::string> row_problems(const ComputerRow& row);

// Orders rows worst first (by the first problem that tells them apart), then by computer name.
void sort_worst_first(std::vector<ComputerRow>& rows);

// One row per computer: the latest run of each (by `run_time`, then by source name), counting the
// older ones in `older_runs`. Names are compared without regard to ASCII letter case; redacted
// rows and rows without a name are never merged, since their names do not tell computers apart.
std::vector<ComputerRow> latest_per_computer(std::vector<ComputerRow> rows);

}  // namespace sorrel::triage
