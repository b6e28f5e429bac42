/*
 * Answers questions about the process and computer with Win32 calls, and starts an elevated copy
 * or shows an error box. Answers keep the raw return values where callers decide on them, and text
 * leaves as UTF-8. The class holds no state, so each call asks Windows afresh. Much of the code
 * deals with buffer sizes, since these functions differ in how they report a length or a buffer
 * that is too small.
 */
#include "platform/win32/win32_system_facts.h"

#include <windows.h>
// After windows.h, which these headers need.
#include <shellapi.h>
#include <shlobj.h>
#include <winhttp.h>

#include <vector>

#include "platform/win32/win32_text.h"

namespace sorrel::platform::win32 {
namespace {

using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);

// The path of this program, however long.
std::wstring own_program_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A truncated path returns the full buffer size, so only a smaller length is complete. The
    // buffer then doubles, from 260 to 520 and so on; a failed call gives an empty path.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

DirectoryAnswer directory_answer(UINT (*call)(LPWSTR, UINT), unsigned buffer_size) {
  // The extra element keeps the buffer non-empty for a size of 0; the call is told only
  // buffer_size.
  std::vector<wchar_t> buffer(buffer_size + 1, L'\0');
  DirectoryAnswer answer;
  answer.return_value = call(buffer.data(), buffer_size);
  // A path that fits returns its length, otherwise the size needed with terminator. For
  // C:\Windows, a size of 260 returns 10 and fills path, while 5 returns 11 and leaves path empty.
  if (answer.return_value > 0 && answer.return_value < buffer_size) {
    answer.path = to_utf8(std::wstring_view(buffer.data(), answer.return_value));
  }
  return answer;
}

// Copies without freeing; the caller still has to release the text. Null becomes nullopt, which
// stays distinct from an empty string.
std::optional<std::string> owned_string(wchar_t* text) {
  if (text == nullptr) return std::nullopt;
  return to_utf8(text);
}

class Win32SystemFacts final : public SystemFacts {
 public:
  bool is_user_an_admin() const override { return IsUserAnAdmin() != FALSE; }

  bool relaunch_elevated(const std::string& parameters) const override {
    const std::wstring program = own_program_path();
    const std::wstring wide_parameters = to_wide(parameters);
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"runas", program.c_str(), wide_parameters.c_str(), nullptr, SW_SHOWNORMAL);
    // The HINSTANCE is really a status number. Success means the new program started; this one
    // keeps running and does not wait for it.
    return shell_execute_started(reinterpret_cast<std::intptr_t>(result));
  }

  void show_error_box(const std::string& text, const std::string& caption) const override {
    MessageBoxW(nullptr, to_wide(text).c_str(), to_wide(caption).c_str(), MB_OK | MB_ICONERROR);
  }

  DirectoryAnswer get_system_directory(unsigned buffer_size) const override {
    return directory_answer(&GetSystemDirectoryW, buffer_size);
  }

  DirectoryAnswer get_windows_directory(unsigned buffer_size) const override {
    return directory_answer(&GetWindowsDirectoryW, buffer_size);
  }

  std::optional<Wow64Process2Answer> is_wow64_process2() const override {
    // Looked up at run time: kernel32 of Windows before 10 version 1709 lacks it.
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto function = reinterpret_cast<IsWow64Process2Function>(
        kernel32 == nullptr ? nullptr : reinterpret_cast<void*>(GetProcAddress(kernel32, "IsWow64Process2")));
    // Lets the caller fall back to is_wow64_process.
    if (function == nullptr) return std::nullopt;
    USHORT process_machine = 0;
    Wow64Process2Answer answer;
    // The native machine is not asked for, hence the null. The process machine means something
    // only if the return value is nonzero.
    answer.return_value = function(GetCurrentProcess(), &process_machine, nullptr);
    answer.process_machine = process_machine;
    return answer;
  }

  Wow64ProcessAnswer is_wow64_process() const override {
    BOOL wow64 = FALSE;
    Wow64ProcessAnswer answer;
    answer.return_value = IsWow64Process(GetCurrentProcess(), &wow64);
    // Also false when the call fails, so return_value must be checked first.
    answer.wow64 = wow64 != FALSE;
    return answer;
  }

  std::optional<WinHttpProxyInfo> winhttp_default_proxy() const override {
    WINHTTP_PROXY_INFO info{};
    if (!WinHttpGetDefaultProxyConfiguration(&info)) return std::nullopt;
    WinHttpProxyInfo answer;
    answer.access_type = info.dwAccessType;
    answer.proxy = owned_string(info.lpszProxy);
    answer.proxy_bypass = owned_string(info.lpszProxyBypass);
    // The strings belong to the caller, whatever the access type.
    if (info.lpszProxy != nullptr) GlobalFree(info.lpszProxy);
    if (info.lpszProxyBypass != nullptr) GlobalFree(info.lpszProxyBypass);
    return answer;
  }

  std::string computer_name() const override {
    DWORD size = 0;
    // This call is meant to fail and only fetch the size with terminator. A four-letter name gives
    // 5, and the second call then sets size to 4.
    GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
    std::vector<wchar_t> buffer(size + 1, L'\0');
    if (size > 0 && GetComputerNameExW(ComputerNameDnsHostname, buffer.data(), &size)) {
      return to_utf8(std::wstring_view(buffer.data(), size));
    }
    // Fallback to the NetBIOS name, at most 15 characters; if that fails too, the result is empty.
    wchar_t netbios[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD netbios_size = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(netbios, &netbios_size)) return to_utf8(std::wstring_view(netbios, netbios_size));
    return {};
  }

  TimeZoneNames time_zone() const override {
    TIME_ZONE_INFORMATION info{};
    // On failure the zeroed structure yields empty names, and daylight_in_effect is false.
    const DWORD id = GetTimeZoneInformation(&info);
    TimeZoneNames names;
    names.standard_name = to_utf8(info.StandardName);
    names.daylight_name = to_utf8(info.DaylightName);
    names.daylight_in_effect = id == TIME_ZONE_ID_DAYLIGHT;
    return names;
  }

  std::string processor_description() const override {
    // The one-line description Windows keeps for its own tools, e.g. "Intel64 Family 6 Model 158 ...".
    return environment_variable("PROCESSOR_IDENTIFIER").value_or("");
  }

  std::optional<std::string> environment_variable(const std::string& name) const override {
    const std::wstring wide_name = to_wide(name);
    std::vector<wchar_t> buffer(256);
    for (;;) {
      // A length of 0 can mean an empty variable or an error. Clearing the last error first keeps
      // a stale not-found code from making an empty variable look unset.
      SetLastError(ERROR_SUCCESS);
      const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (length < buffer.size()) return to_utf8(std::wstring_view(buffer.data(), length));
      // When too small, the length includes the terminator: a value of 300 characters returns 301,
      // and the next pass returns 300, which fits. The loop covers a value that grows in between.
      buffer.resize(length);
    }
  }
};

}  // namespace

std::shared_ptr<const SystemFacts> make_system_facts() { return std::make_shared<Win32SystemFacts>(); }

}  // namespace sorrel::platform::win32
