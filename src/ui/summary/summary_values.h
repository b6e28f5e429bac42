#pragma once

// How the Summary's drawings read a section of the collected record.
#include <QString>
#include <string>

#include "diagnostics/display_form.h"
#include "report/bundle_summary.h"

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

inline const QString& not_in_bundle() {
  static const QString text = QString::fromUtf8(report::NOT_IN_BUNDLE.data(), report::NOT_IN_BUNDLE.size());
  return text;
}

// Whether a bundle's record lacks the field (or the whole part).
inline bool missing(const Value& section, const std::string& key) {
  return report::is_not_in_bundle(section) ||
         (section.is_object() && report::is_not_in_bundle(value_or(section, key, nullptr)));
}

// A flag shown as one of two words, or as missing from a bundle.
inline QString yes_no(const Value& section, const std::string& key, const QString& yes, const QString& no) {
  if (missing(section, key)) return not_in_bundle();
  return flag(section, key) ? yes : no;
}

}  // namespace sorrel::summary_values
