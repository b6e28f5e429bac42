/*
 * Reads and writes the computer's registry through the Win32 API, with names converted between
 * UTF-8 and wide characters. Win32Registry::open maps a root to its predefined key, and open_key
 * wraps the opened handle in a Win32RegistryKey that closes it on destruction. Results go through
 * check, which turns a failing status into a RegistryError; the end of an enumeration and a short
 * buffer are handled before that.
 */
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/win32_text.h"

namespace sorrel::platform::win32 {
namespace {

// Registry functions return their error code directly, so GetLastError is not consulted.
[[noreturn]] void throw_registry_error(LSTATUS status) {
  const auto code = static_cast<DWORD>(status);
  RegistryErrorKind kind = RegistryErrorKind::other;
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) kind = RegistryErrorKind::not_found;
  if (code == ERROR_ACCESS_DENIED) kind = RegistryErrorKind::access_denied;
  throw RegistryError(kind, system_error_text(code));
}

void check(LSTATUS status) {
  if (status != ERROR_SUCCESS) throw_registry_error(status);
}

// Lengths are explicit: the name excludes its terminator, and the data is copied as raw bytes.
RegistryValue make_value(const wchar_t* name, DWORD name_length, DWORD type, const BYTE* data, DWORD size) {
  RegistryValue value;
  value.name = to_utf8(std::wstring_view(name, name_length));
  value.type = type;
  value.data.assign(data, data + size);
  return value;
}

// Owns the handle it is given.
class Win32RegistryKey final : public RegistryKey {
 public:
  explicit Win32RegistryKey(HKEY key) : key_(key) {}
  ~Win32RegistryKey() override { RegCloseKey(key_); }

  std::unique_ptr<RegistryKey> open_subkey(const std::string& name) const override {
    return open_key(key_, name, KEY_READ);
  }

  RegistryValue query_value(const std::string& name) const override {
    const std::wstring wide_name = to_wide(name);
    std::vector<BYTE> data(256);
    for (;;) {
      DWORD type = 0;
      // Reset on each pass, because the call overwrites it with the size used or needed.
      auto size = static_cast<DWORD>(data.size());
      const LSTATUS status = RegQueryValueExW(key_, wide_name.c_str(), nullptr, &type, data.data(), &size);
      // The value may grow between two calls; ask again with what it needs now.
      if (status == ERROR_MORE_DATA) {
        // At least doubles, to stay ahead of a growing value: if 300 bytes are needed, 256 becomes
        // 512.
        data.resize(std::max<std::size_t>(size, data.size() * 2));
        continue;
      }
      check(status);
      // The result carries the name as the caller spelled it, not as the registry stores it.
      return make_value(wide_name.c_str(), static_cast<DWORD>(wide_name.size()), type, data.data(), size);
    }
  }

  std::optional<RegistryValue> enum_value(std::uint32_t index) const override {
    for (;;) {
      DWORD max_name = 0;
      DWORD max_data = 0;
      check(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_name, &max_data,
                             nullptr, nullptr));
      // The reported maximum excludes the terminator, so a longest name of 5 gets 7 characters of
      // room.
      std::vector<wchar_t> name(max_name + 2);
      std::vector<BYTE> data(max_data + 2);
      // Counts the terminator on the way in, but not on the way out.
      auto name_length = static_cast<DWORD>(name.size());
      auto size = static_cast<DWORD>(data.size());
      DWORD type = 0;
      const LSTATUS status = RegEnumValueW(key_, index, name.data(), &name_length, nullptr, &type, data.data(), &size);
      if (status == ERROR_NO_MORE_ITEMS) return std::nullopt;
      if (status == ERROR_MORE_DATA) continue;  // changed since the sizes were asked for
      check(status);
      return make_value(name.data(), name_length, type, data.data(), size);
    }
  }

  std::optional<std::string> enum_subkey(std::uint32_t index) const override {
    wchar_t name[256];  // key names are at most 255 characters
    // Room for 255 characters and the terminator; the call replaces it with the length alone.
    DWORD length = 256;
    const LSTATUS status = RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return std::nullopt;
    check(status);
    return to_utf8(std::wstring_view(name, length));
  }

  // A snapshot: subkeys may come or go before they are enumerated, so loops still need to handle
  // nullopt from enum_subkey.
  std::uint32_t subkey_count() const override {
    DWORD count = 0;
    check(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr));
    return count;
  }

  void set_dword(const std::string& name, std::uint32_t value) const override {
    // A local copy, because the call takes the address of the data; its size is 4 bytes.
    const DWORD data = value;
    check(RegSetValueExW(key_, to_wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data));
  }

  static std::unique_ptr<RegistryKey> open_key(HKEY parent, const std::string& path, REGSAM access) {
    HKEY key = nullptr;
    check(RegOpenKeyExW(parent, to_wide(path).c_str(), 0, access, &key));
    return std::make_unique<Win32RegistryKey>(key);
  }

 private:
  HKEY key_;
};

class Win32Registry final : public Registry {
 public:
  std::unique_ptr<RegistryKey> open(RegistryRoot root, const std::string& path, RegistryAccess access) const override {
    // Any root other than users means HKEY_LOCAL_MACHINE.
    const HKEY parent = root == RegistryRoot::users ? HKEY_USERS : HKEY_LOCAL_MACHINE;
    // Setting the log level also reads it back through the same key.
    const REGSAM rights = access == RegistryAccess::set_value ? (KEY_SET_VALUE | KEY_QUERY_VALUE) : KEY_READ;
    return Win32RegistryKey::open_key(parent, path, rights);
  }
};

}  // namespace

std::shared_ptr<const Registry> make_registry() { return std::make_shared<Win32Registry>(); }

}  // namespace sorrel::platform::win32
