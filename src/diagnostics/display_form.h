#pragma once

#include <string>

#include "diagnostics/records.h"

namespace sorrel {

// How a record value is printed into reports and shown on screen: text unchanged, numbers in
// decimal (unsigned never negative), "True"/"False", "None", ['a', 'b'] lists, b'\x00A' bytes.
// Lists nested to any depth are written without recursion.
std::string display_form(const Value& value);

// The display form of `record[key]`, or `fallback` unchanged when the record has no such field
// (how a value reaches a result line, a status text or a label).
std::string display_or(const Value& record, const std::string& key, const std::string& fallback);

}  // namespace sorrel
