#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"

namespace sorrel {

inline bool is_not_found(const platform::RegistryError& error) {
  return error.kind() == platform::RegistryErrorKind::not_found;
}

// Opens a key under HKEY_LOCAL_MACHINE for reading; every failure throws RegistryError.
inline std::unique_ptr<platform::RegistryKey> open_local_machine(const platform::Host& host, const std::string& path) {
  return host.registry->open(platform::RegistryRoot::local_machine, path);
}

// The key, or null when it does not exist; every other failure passes to the caller.
inline std::unique_ptr<platform::RegistryKey> open_local_machine_if_present(const platform::Host& host,
                                                                            const std::string& path) {
  try {
    return open_local_machine(host, path);
  } catch (const platform::RegistryError& error) {
    if (is_not_found(error)) return nullptr;
    throw;
  }
}

// The value with its type, or nullopt when the key has no such value; other failures pass on.
// Unlike read_reg_value, an empty binary value still counts as present.
inline std::optional<platform::RegistryValue> query_if_present(const platform::RegistryKey& key,
                                                               const std::string& name) {
  try {
    return key.query_value(name);
  } catch (const platform::RegistryError& error) {
    if (is_not_found(error)) return std::nullopt;
    throw;
  }
}

}  // namespace sorrel
