/*
 * Turns console output into JSON values and gives the probes small checked ways to read them.
 * read_json scans the raw text for nesting depth and then parses it; read_json_object builds on
 * that and also demands an object at the top. A failure comes back as a message in the reading's
 * error with a null value beside it, so callers look at ok() first.
 */
#include "diagnostics/command_output.h"

#include <limits>

namespace sorrel {
namespace {

// True when brackets outside strings open more than `limit` levels at some point.
bool nests_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and later brackets are not miscounted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 256, the 256th open bracket passes and the 257th ends the scan.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket at depth 0 is ignored, as the unsigned count would wrap; the
      // parser reports it.
      --depth;
    }
  }
  return false;
}

}  // namespace

JsonReading read_json(std::string_view text) {
  JsonReading reading;
  if (nests_deeper_than(text, MAX_JSON_DEPTH)) {
    reading.error = "JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
    return reading;
  }
  try {
    reading.value = Value::parse(text.begin(), text.end());
  } catch (const Value::exception& failure) {
    reading.value = Value();
    reading.error = failure.what();
  }
  return reading;
}

JsonReading read_json_object(std::string_view text) {
  JsonReading reading = read_json(text);
  if (reading.ok() && !reading.value.is_object()) {
    // The message names the kind of the value, so it is built before the value is cleared.
    reading.error = std::string("expected a JSON object, got JSON ") + reading.value.type_name();
    reading.value = Value();
  }
  return reading;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

std::string text_field(const Value& record, const std::string& key, const std::string& fallback) {
  if (!record.is_object()) return fallback;
  const auto found = record.find(key);
  if (found == record.end() || !found->is_string()) return fallback;
  return found->get<std::string>();
}

std::optional<std::int64_t> whole_number(const Value& value) {
  // The library's is_number_integer is also true for unsigned numbers, which need the range check
  // below.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // 9223372036854775808 is one above the signed maximum and gives nullopt instead of turning
    // negative.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

bool is_truthy(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null: return false;
    case Value::value_t::boolean: return value.get<bool>();
    case Value::value_t::number_integer: return value.get<std::int64_t>() != 0;
    case Value::value_t::number_unsigned: return value.get<std::uint64_t>() != 0;
    case Value::value_t::number_float: return value.get<double>() != 0.0;
    // Only emptiness counts, so the texts "0" and "false" are true.
    case Value::value_t::string: return !value.get_ref<const std::string&>().empty();
    case Value::value_t::binary: return !value.get_binary().empty();
    case Value::value_t::array:
    case Value::value_t::object: return !value.empty();
    case Value::value_t::discarded: return false;
  }
  return false;
}

}  // namespace sorrel
