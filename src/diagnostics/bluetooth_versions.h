#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "diagnostics/records.h"

namespace sorrel {

// LMP 6 is Bluetooth 4.0, the oldest version the product supports.
inline constexpr std::int64_t MIN_SUPPORTED_LMP_VERSION = 6;

// "1.0b" .. "5.4", or "Unknown (LMP <n>)" beyond the table.
std::string bluetooth_core_version(std::int64_t lmp_version);

// A JSON whole number, a float without a fraction, or a text of decimal digits (with an optional sign
// and surrounding blanks); nullopt for anything else.
std::optional<std::int64_t> lmp_version_number(const Value& value);

// The `version` of a Bluetooth section as result lines and verdicts show it: "v" before its display
// form, except "N/A" (also for a missing version) and "Unable to determine", which stand alone.
std::string bluetooth_version_display(const Value& bluetooth);

}  // namespace sorrel
