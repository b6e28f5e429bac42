#pragma once

// How the Summary's drawings read a section of the collected record.
#include <QString>
#include <string>

#include "diagnostics/display_form.h"

namespace sorrel::summary_values {

inline QString q(const std::string& text) { return QString::fromStdString(text); }

// The section `key` of the record; an absent one reads as empty.
inline Value section_of(const Value& data, const std::string& key) {
  const Value found = value_or(data, key, Value::object());
  return found.is_null() ? Value::object() : found;
}

inline bool is_empty(const Value& part) { return part.is_null() || part.empty(); }

// The field's display form, or `fallback` when absent.
inline QString shown(const Value& section, const std::string& key, const std::string& fallback) {
  return q(display_or(section, key, fallback));
}

inline bool flag(const Value& section, const std::string& key) {
  const Value found = value_or(section, key, false);
  return found.is_boolean() && found.get<bool>();
}

}  // namespace sorrel::summary_values
