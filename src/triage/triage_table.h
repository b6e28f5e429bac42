#pragma once

#include <string>
#include <vector>

#include "triage/computer_row.h"

namespace sorrel::triage {

// One folder read: a row per computer outcome or archive, and the files that could not be read.
struct FolderReading {
  std::vector<ComputerRow> rows;
  std::vector<std::string> skipped;  // "<file>: <reason>"
};

// Reads every "*.json" outcome and "*.zip" archive directly in `folder`. An archive that an
// outcome in the folder names is read once, from the outcome. Throws when `folder` is no folder.
FolderReading read_folder(const std::string& folder);

// The table, worst first: aligned text columns, or CSV (RFC 4180, CR LF line ends).
std::string format_text_table(const std::vector<ComputerRow>& rows);
std::string format_csv_table(const std::vector<ComputerRow>& rows);

}  // namespace sorrel::triage
