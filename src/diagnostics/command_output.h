#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/records.h"

namespace sorrel {

// Console output read as JSON. Reading never throws: garbage gives `error`, the reader's own message.
struct JsonReading {
  Value value;
  std::string error;  // empty when the text was read
  bool ok() const { return error.empty(); }
};

// Lists and records nested deeper than this are no JSON to the probes: values are copied, compared
// and freed recursively, and command output has no business nesting this far.
inline constexpr std::size_t MAX_JSON_DEPTH = 256;

// Any JSON text nested no deeper than MAX_JSON_DEPTH.
JsonReading read_json(std::string_view text);
// A JSON text that must be an object; any other kind is an error too.
JsonReading read_json_object(std::string_view text);

// Empty or white space only.
bool is_blank(std::string_view text);

// `record[key]` when it is text, else `fallback` (missing, null or another kind).
std::string text_field(const Value& record, const std::string& key, const std::string& fallback);

// A JSON whole number (signed or unsigned kind) that fits in 64 signed bits.
std::optional<std::int64_t> whole_number(const Value& value);

// What a script language would count as true: not null, false, 0, "" or an empty list or record.
bool is_truthy(const Value& value);

}  // namespace sorrel
