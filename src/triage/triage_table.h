#pragma once

#include <string>
#include <vector>

#include "triage/computer_row.h"

namespace sorrel::triage {

// One folder read: a row per computer, and what could not be read or was read only in part.
struct FolderReading {
  std::vector<ComputerRow> rows;
  std::vector<std::string> skipped;  // "<file>: <reason>"
  std::vector<std::string> notes;    // "<file>: <what was read only in part>"
  int files_read = 0;                // outcomes and archives that gave a row
};

// Reads every "*.json" outcome and "*.zip" archive directly in `folder` (extensions in any letter
// case), each within its budget. A file that cannot be read (a link loop, a device, no permission,
// a field of the wrong type) is named in `skipped` and the others are read on. An archive that an
// outcome in the folder names is read once, from the outcome. One row per computer: the latest run,
// with the count of older ones. Throws when `folder` is no folder or cannot be listed.
FolderReading read_folder(const std::string& folder);

// The table, worst first: aligned text columns, or CSV (RFC 4180, CR LF line ends). Text from the
// files is shown escaped (control characters), cut to a readable length, and in CSV a cell that a
// spreadsheet would take for a formula ("=", "+", "-", "@") starts with an apostrophe.
std::string format_text_table(const std::vector<ComputerRow>& rows);
std::string format_csv_table(const std::vector<ComputerRow>& rows);

}  // namespace sorrel::triage
