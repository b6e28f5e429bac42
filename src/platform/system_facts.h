#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sorrel::platform {

// What a Win32 directory call returned: the count it returned and the buffer's text.
// Whether a ShellExecuteW return value means the program started: 32 or less is a failure.
inline bool shell_execute_started(std::intptr_t answer) { return answer > 32; }

struct DirectoryAnswer {
  unsigned return_value = 0;
  std::string path;
};

struct Wow64Process2Answer {
  int return_value = 0;
  std::uint16_t process_machine = 0;  // 0: not emulated
};

struct Wow64ProcessAnswer {
  int return_value = 0;
  bool wow64 = false;
};

struct TimeZoneNames {
  std::string standard_name;
  std::string daylight_name;
  bool daylight_in_effect = false;
};

struct WinHttpProxyInfo {
  std::uint32_t access_type = 1;
  std::optional<std::string> proxy;
  std::optional<std::string> proxy_bypass;
};

// The Win32 facts and calls the tool relies on. Answers mirror the Win32 functions so that the
// logic deciding on them (buffer sizes, fallbacks, failure messages) lives above this layer.
class SystemFacts {
 public:
  virtual ~SystemFacts() = default;

  virtual bool is_user_an_admin() const = 0;
  // Starts this program again as an administrator with `parameters` (ShellExecuteW's "runas", which
  // shows the elevation prompt); false when it did not start, the user declining included.
  virtual bool relaunch_elevated(const std::string& parameters) const = 0;
  // An error message box with one OK button; returns when the user dismisses it.
  virtual void show_error_box(const std::string& text, const std::string& caption) const = 0;

  virtual DirectoryAnswer get_system_directory(unsigned buffer_size) const = 0;
  virtual DirectoryAnswer get_windows_directory(unsigned buffer_size) const = 0;
  // nullopt when kernel32 does not export IsWow64Process2.
  virtual std::optional<Wow64Process2Answer> is_wow64_process2() const = 0;
  virtual Wow64ProcessAnswer is_wow64_process() const = 0;

  // nullopt when WinHttpGetDefaultProxyConfiguration fails.
  virtual std::optional<WinHttpProxyInfo> winhttp_default_proxy() const = 0;

  virtual std::string computer_name() const = 0;
  virtual TimeZoneNames time_zone() const = 0;
  virtual std::string processor_description() const = 0;
  // nullopt when the variable is not set.
  virtual std::optional<std::string> environment_variable(const std::string& name) const = 0;
};

}  // namespace sorrel::platform
