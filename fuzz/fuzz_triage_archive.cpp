// SorrelSupportTriage's reading of a support archive: any bytes give a row or a reason, each
// entry is read only to its budget whatever size it declares, and the row's table is safe to show.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "fuzz_triage_support.h"
#include "triage/row_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sorrel::triage::ComputerRow row;
  try {
    row = sorrel::triage::row_from_archive_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::runtime_error&) {
    return 0;
  }
  sorrel::fuzz::check_tables(row);
  return 0;
}
