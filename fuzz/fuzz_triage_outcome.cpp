// SorrelSupportTriage's reading of a JSON outcome: any input gives a row or a reason, and the
// row's table shows no terminal control and no cell a spreadsheet would run.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "fuzz_triage_support.h"
#include "triage/row_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sorrel::triage::ComputerRow row;
  try {
    row = sorrel::triage::row_from_outcome_text(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::runtime_error&) {
    return 0;
  }
  sorrel::fuzz::check_tables(row);
  return 0;
}
