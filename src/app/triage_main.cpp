// SorrelSupportTriage: one table of many computers' collections, worst first.
#include <iostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "triage/triage_table.h"

namespace {

constexpr const char* kUsage =
    "Usage: SorrelSupportTriage [--csv] FOLDER\n"
    "Reads the JSON outcomes (SorrelSupportCollect --json) and support archives in FOLDER and prints\n"
    "one row per computer, worst first: collection failed, connectivity failed, clock skew,\n"
    "credential-provider conflicts, Bluetooth below the requirement, product missing.\n"
    "\n"
    "  --csv     comma-separated values instead of aligned columns\n"
    "  --help    show this help and exit\n"
    "\n"
    "Exit status: 0 when every row is free of problems, 1 when a row has one, 2 for bad options\n"
    "or an unreadable folder. Files that cannot be read are named on standard error.\n";

}  // namespace

int main(int argc, char** argv) {
  sorrel::platform::use_utf8_console_output();
  bool csv = false;
  std::vector<std::string> folders;
  for (const std::string& arg : sorrel::platform::utf8_arguments(argc, argv)) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--csv") {
      csv = true;
    } else if (arg.starts_with("-")) {
      std::cerr << "SorrelSupportTriage: unknown option '" << arg << "' (see --help)\n";
      return 2;
    } else {
      folders.push_back(arg);
    }
  }
  if (folders.size() != 1) {
    std::cerr << "SorrelSupportTriage: name one folder (see --help)\n";
    return 2;
  }
  sorrel::triage::FolderReading reading;
  try {
    reading = sorrel::triage::read_folder(folders.front());
  } catch (const std::exception& failure) {
    std::cerr << "SorrelSupportTriage: " << failure.what() << '\n';
    return 2;
  }
  for (const std::string& skipped : reading.skipped) std::cerr << "SorrelSupportTriage: skipped " << skipped << '\n';
  std::cout << (csv ? sorrel::triage::format_csv_table(reading.rows) : sorrel::triage::format_text_table(reading.rows))
            << std::flush;
  for (const auto& row : reading.rows) {
    if (!sorrel::triage::row_problems(row).empty()) return 1;
  }
  return 0;
}
