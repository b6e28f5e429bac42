#pragma once

#include <string>

#include "diagnostics/records.h"

namespace sorrel {

// How a record value is printed into reports and shown on screen: text unchanged, numbers in
// decimal (unsigned never negative), "True"/"False", "None", ['a', 'b'] lists, b'\x00A' bytes.
std::string display_form(const Value& value);

}  // namespace sorrel
