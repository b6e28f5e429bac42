// PowerShell's JSON output read into records, the fields the probes take from them, and the display
// form of whatever arrives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "diagnostics/command_output.h"
#include "diagnostics/display_form.h"
#include "diagnostics/records.h"

// Parses the input as JSON and sends the result through the display, number, truth and field
// helpers. Their results are discarded, so only crashes, escaping exceptions and sanitizer reports
// count. Input that read_json refuses stops after the first three calls.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static_cast<void>(sorrel::is_blank(text));
  static_cast<void>(sorrel::read_json_object(text));
  const sorrel::JsonReading reading = sorrel::read_json(text);
  if (!reading.ok()) return 0;
  static_cast<void>(sorrel::display_form(reading.value));
  static_cast<void>(sorrel::whole_number(reading.value));
  static_cast<void>(sorrel::is_truthy(reading.value));
  // The keys come from the parsed object itself, so text_field is asked for fields that exist,
  // whatever type they hold.
  if (reading.value.is_object()) {
    for (const auto& [key, field] : reading.value.items()) {
      static_cast<void>(sorrel::text_field(reading.value, key, "N/A"));
      static_cast<void>(sorrel::whole_number(field));
      static_cast<void>(sorrel::display_form(field));
      static_cast<void>(sorrel::make_registry_value_entry(field, 1));
    }
  }
  return 0;
}
