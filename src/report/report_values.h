#pragma once

#include <cstdint>
#include <string>

#include "diagnostics/display_form.h"
#include "diagnostics/records.h"

namespace sorrel::report {

// The display form of `record[key]`, or `fallback` when the key is absent.
inline std::string field_text(const Value& record, const std::string& key, const std::string& fallback) {
  const Value found = value_or(record, key, nullptr);
  if (record.is_object() && record.contains(key)) return display_form(found);
  return fallback;
}

// True only for the flag true: a record's flags are booleans, anything else reads as false.
inline bool field_is_true(const Value& record, const std::string& key) {
  const Value found = value_or(record, key, false);
  return found.is_boolean() && found.get<bool>();
}

// A registry type number of an entry, 0 when absent or not a whole number.
inline std::int64_t entry_type(const Value& entry) {
  const Value type = value_or(entry, "type", 0);
  if (type.is_number_unsigned()) return static_cast<std::int64_t>(type.get<std::uint64_t>());
  if (type.is_number_integer()) return type.get<std::int64_t>();
  return 0;
}

// The mapping itself, or an empty one when the section is missing or not a mapping.
inline const Value& as_mapping(const Value& section) {
  static const Value empty = Value::object();
  return section.is_object() ? section : empty;
}

}  // namespace sorrel::report
