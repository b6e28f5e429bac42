#pragma once

#include <cstdint>
#include <string>

#include "diagnostics/records.h"
#include "platform/registry.h"

namespace sorrel {

// "REG_SZ", ..., "Unknown(<n>)".
std::string get_reg_type_name(std::int64_t reg_type);

// Registry data as it arrives in records: text, unsigned number, list of texts or bytes (null when empty).
Value decode_registry_data(std::uint32_t type, const std::vector<std::uint8_t>& data);

// The value's data decoded as above, or null when the key has no such value; other failures
// pass to the caller.
Value read_reg_value(const platform::RegistryKey& key, const std::string& name);

}  // namespace sorrel
