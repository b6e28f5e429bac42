// The registry data decoder on any type number and bytes, then the type's name and the display
// form of what was decoded. Input: four bytes of type, then the data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "diagnostics/display_form.h"
#include "diagnostics/registry_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t type = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                             static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  // The usual types most of the time, so their decoders get the attention.
  const std::uint32_t effective = data[0] < 0xF0 ? type % 12 : type;
  const std::vector<std::uint8_t> bytes(data + 4, data + size);
  const sorrel::Value value = sorrel::decode_registry_data(effective, bytes);
  static_cast<void>(sorrel::display_form(value));
  static_cast<void>(sorrel::get_reg_type_name(static_cast<std::int64_t>(effective)));
  static_cast<void>(sorrel::get_reg_type_name(static_cast<std::int32_t>(type)));
  // Texts and lists of texts arrive as valid UTF-8 (the reports write them as they are).
  const auto check_text = [](const sorrel::Value& text) {
    if (text.is_string()) static_cast<void>(sorrel::Value(text).dump());
  };
  check_text(value);
  if (value.is_array()) {
    for (const auto& item : value) check_text(item);
  }
  return 0;
}
