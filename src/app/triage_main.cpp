// SorrelSupportTriage: one table of many computers' collections, worst first.
#include <iostream>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/console.h"
#include "triage/triage_table.h"

namespace {

// The exit statuses promised here are the ones main returns, so change both together.
constexpr const char* kUsage =
    "Usage: SorrelSupportTriage [--csv] FOLDER\n"
    "Reads the JSON outcomes (SorrelSupportCollect --json) and support archives in FOLDER and prints\n"
    "one row per computer, worst first: collection failed, connectivity failed, clock skew,\n"
    "credential-provider conflicts, Bluetooth below the requirement, product missing.\n"
    "\n"
    "  --csv     comma-separated values instead of aligned columns\n"
    "  --help    show this help and exit\n"
    "\n"
    "One row per computer: its latest run, with the number of older ones. Files that cannot be read\n"
    "are named on standard error and the others are read on; SorrelSupport.log is read up to its first\n"
    "64 MB, an outcome and the other reports up to 16 MB each.\n"
    "\n"
    "Exit status: 0 when every row is free of problems, 1 when a row has one, 2 for bad options\n"
    "or an unreadable folder, 3 when no outcome or archive in the folder could be read.\n";

}  // namespace

// Status 2 covers everything that stops the run before a table exists. After the table, status 3
// is tested before status 1.
int main(int argc, char** argv) {
  // Comes before any output, the help text included.
  sorrel::platform::use_utf8_console_output();
  bool csv = false;
  std::vector<std::string> folders;
  for (const std::string& arg : sorrel::platform::utf8_arguments(argc, argv)) {
    // Arguments are handled in order: "--help" ends the run when reached, but an unknown option
    // ahead of it has already returned 2.
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--csv") {
      csv = true;
    } else if (arg.starts_with("-")) {
      // A lone "-" lands here too. The argument is outside text, so it is escaped before it
      // reaches the terminal.
      std::cerr << "SorrelSupportTriage: unknown option '" << sorrel::escape_for_terminal(arg) << "' (see --help)\n";
      return 2;
    } else {
      folders.push_back(arg);
    }
  }
  // Checked after the loop, so options may stand before or after the folder; none and several are
  // both refused.
  if (folders.size() != 1) {
    std::cerr << "SorrelSupportTriage: name one folder (see --help)\n";
    return 2;
  }
  sorrel::triage::FolderReading reading;
  try {
    reading = sorrel::triage::read_folder(folders.front());
  } catch (const std::exception& failure) {
    std::cerr << "SorrelSupportTriage: " << sorrel::escape_for_terminal(failure.what()) << '\n';
    return 2;
  }
  // File names and reasons come from the folder: escaped like the table.
  for (const std::string& skipped : reading.skipped) {
    // Skipped files and notes go to standard error, which keeps redirected CSV output free of
    // them, and neither changes the exit status by itself.
    std::cerr << "SorrelSupportTriage: skipped " << sorrel::escape_for_terminal(skipped) << '\n';
  }
  for (const std::string& note : reading.notes) {
    std::cerr << "SorrelSupportTriage: " << sorrel::escape_for_terminal(note) << '\n';
  }
  // Printed before the status is settled, so runs ending in 1 or 3 still deliver their table; the
  // flush completes it before the message below.
  std::cout << (csv ? sorrel::triage::format_csv_table(reading.rows) : sorrel::triage::format_text_table(reading.rows))
            << std::flush;
  // Nothing read is no "no problem": the folder may be the wrong one, or every file unreadable.
  if (reading.files_read == 0) {
    std::cerr << "SorrelSupportTriage: no outcome or archive could be read\n";
    return 3;
  }
  for (const auto& row : reading.rows) {
    // One row with a problem is enough for status 1, whatever the others hold.
    if (!sorrel::triage::row_problems(row).empty()) return 1;
  }
  return 0;
}
