/*
 * Checks a JSON document against a schema by walking both together. Each level tests the value
 * itself, then goes down into its properties and items, extending the path and adding to one
 * shared list of errors. Callers use schema_errors, which starts the walk at the root with an
 * empty path.
 */
#pragma once

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sorrel::testing {

// The part of JSON Schema that docs/collect-outcome.schema.json uses: type (one or a list),
// enum, required, properties, additionalProperties: false and items. Returns one text per
// violation, naming where it is; empty when `document` fits.
inline void check_schema(const nlohmann::json& schema, const nlohmann::json& document, const std::string& where,
                         std::vector<std::string>& errors) {
  if (const auto type = schema.find("type"); type != schema.end()) {
    const auto fits = [&](const std::string& name) {
      if (name == "object") return document.is_object();
      if (name == "array") return document.is_array();
      if (name == "string") return document.is_string();
      if (name == "boolean") return document.is_boolean();
      if (name == "null") return document.is_null();
      // A number written as 3.0 is stored as floating point and does not pass as an integer,
      // though it passes as a number.
      if (name == "integer") return document.is_number_integer();
      if (name == "number") return document.is_number();
      return false;
    };
    bool any = false;
    // A single type name is put into an array so that one loop serves both forms.
    for (const auto& name : type->is_array() ? *type : nlohmann::json::array({*type})) any = any || fits(name);
    if (!any) {
      errors.push_back(where + ": " + document.dump() + " is not of type " + type->dump());
      // Stops here, so a value of the wrong type gives one error and not a string of further ones.
      return;
    }
  }
  if (const auto allowed = schema.find("enum"); allowed != schema.end()) {
    if (std::find(allowed->begin(), allowed->end(), document) == allowed->end()) {
      errors.push_back(where + ": " + document.dump() + " is not one of " + allowed->dump());
    }
  }
  if (document.is_object()) {
    for (const auto& key : schema.value("required", nlohmann::json::array())) {
      if (!document.contains(key.get<std::string>())) errors.push_back(where + ": lacks " + key.dump());
    }
    const nlohmann::json properties = schema.value("properties", nlohmann::json::object());
    for (const auto& [key, value] : document.items()) {
      if (properties.contains(key)) {
        check_schema(properties[key], value, where + "/" + key, errors);
      } else if (schema.value("additionalProperties", true) == false) {
        // Reached only for keys that the schema does not list, and only when it forbids extras; by
        // default they are allowed.
        errors.push_back(where + ": unexpected " + key);
      }
    }
  }
  if (document.is_array() && schema.contains("items")) {
    for (std::size_t i = 0; i < document.size(); ++i) {
      // The index joins the path, so the first entry of "files" is reported as "/files/0".
      check_schema(schema["items"], document[i], where + "/" + std::to_string(i), errors);
    }
  }
}

inline std::vector<std::string> schema_errors(const nlohmann::json& schema, const nlohmann::json& document) {
  std::vector<std::string> errors;
  check_schema(schema, document, "", errors);
  return errors;
}

}  // namespace sorrel::testing
