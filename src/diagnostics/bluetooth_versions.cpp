/*
 * Converts the LMP version a Bluetooth radio reports into a number, a core version name and the
 * text shown to the user. Values that cannot be read as a whole number give nullopt rather than a
 * guess.
 */
#include "diagnostics/bluetooth_versions.h"

#include <array>
#include <charconv>
#include <cmath>

#include "common/text.h"
#include "diagnostics/command_output.h"
#include "diagnostics/display_form.h"

namespace sorrel {

std::string bluetooth_core_version(std::int64_t lmp_version) {
  static constexpr std::array<const char*, 14> versions = {"1.0b", "1.1", "1.2", "2.0", "2.1", "3.0", "4.0",
                                                           "4.1",  "4.2", "5.0", "5.1", "5.2", "5.3", "5.4"};
  // The LMP number is the index, so 6 gives "4.0"; numbers outside the table are named in the
  // text.
  if (lmp_version >= 0 && lmp_version < static_cast<std::int64_t>(versions.size())) return versions[lmp_version];
  return "Unknown (LMP " + std::to_string(lmp_version) + ")";
}

std::optional<std::int64_t> lmp_version_number(const Value& value) {
  if (const auto number = whole_number(value)) return number;
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Accepts 8.0 but not 8.5, and the bound keeps the cast within the 64-bit range.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e15) {
      return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  std::string text = trim(value.get_ref<const std::string&>());
  // `from_chars` accepts a minus sign but no plus sign.
  if (text.starts_with('+')) text.erase(0, 1);
  if (text.empty() || text == "-") return std::nullopt;
  std::int64_t number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // The whole text must be used up, so "8x" is refused, as is a number too large for 64 bits.
  if (error != std::errc() || stop != end) return std::nullopt;
  return number;
}

std::string bluetooth_version_display(const Value& bluetooth) {
  const std::string version = display_or(bluetooth, "version", "N/A");
  // These stand for a missing version and take no "v".
  if (version == "N/A" || version == "Unable to determine") return version;
  return "v" + version;
}

}  // namespace sorrel
