#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorrel::platform {

enum class RegistryRoot { local_machine, users };

enum class RegistryAccess { read, set_value };

// Callers tell not-found apart from every other failure; setting the log level also tells
// access-denied apart.
enum class RegistryErrorKind { not_found, access_denied, other };

class RegistryError : public std::runtime_error {
 public:
  RegistryError(RegistryErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  RegistryErrorKind kind() const noexcept { return kind_; }

 private:
  RegistryErrorKind kind_;
};

// A value as the registry stores it: strings stay UTF-16LE bytes with their NULs, exactly
// as RegQueryValueExW hands them over. Turning data into record values is not the platform's job.
struct RegistryValue {
  std::string name;  // UTF-8
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// An open key; closed when destroyed. Every operation throws RegistryError on failure.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens a direct or deeper subkey ("a\\b") for reading.
  virtual std::unique_ptr<RegistryKey> open_subkey(const std::string& name) const = 0;
  // The empty name reads the key's default value.
  virtual RegistryValue query_value(const std::string& name) const = 0;
  // nullopt at the first index past the end.
  virtual std::optional<RegistryValue> enum_value(std::uint32_t index) const = 0;
  virtual std::optional<std::string> enum_subkey(std::uint32_t index) const = 0;
  virtual std::uint32_t subkey_count() const = 0;
  // Needs a key opened with RegistryAccess::set_value.
  virtual void set_dword(const std::string& name, std::uint32_t value) const = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // `path` uses backslashes, as on Windows, whatever the build.
  virtual std::unique_ptr<RegistryKey> open(RegistryRoot root, const std::string& path,
                                            RegistryAccess access = RegistryAccess::read) const = 0;
};

}  // namespace sorrel::platform
