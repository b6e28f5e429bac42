/*
 * Builds the small records that probes return and looks entries up in them; the order of the
 * assignments is the order in which ordered_json keeps the keys.
 */
#include "diagnostics/records.h"

#include <utility>

namespace sorrel {

Value make_registry_value_entry(Value value, std::uint32_t type) {
  Value entry = Value::object();
  entry["value"] = std::move(value);
  entry["type"] = type;
  return entry;
}

Value make_provider_entry(const std::string& guid, const std::string& name, bool is_sorrel) {
  Value entry = Value::object();
  entry["guid"] = guid;
  entry["name"] = name;
  entry["is_sorrel"] = is_sorrel;
  return entry;
}

Value make_conflict_entry(const std::string& guid, const std::string& name, const std::string& reason) {
  Value entry = Value::object();
  entry["guid"] = guid;
  entry["name"] = name;
  entry["reason"] = reason;
  return entry;
}

Value value_or(const Value& record, const std::string& key, Value fallback) {
  if (!record.is_object()) return fallback;
  const auto found = record.find(key);
  // A key that holds null counts as present, so null is returned and not the fallback.
  return found == record.end() ? fallback : *found;
}

}  // namespace sorrel
