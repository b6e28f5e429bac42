/*
 * Works out which system folder this process must use and builds the console tools' full paths
 * from it. The emulation check decides between the system directory and Sysnative. A failed Win32
 * query throws, so a partly filled result is never returned.
 */
#include "diagnostics/tool_paths.h"

#include <stdexcept>

#include "platform/paths.h"

namespace sorrel {
namespace {
constexpr unsigned kMaxPath = 260;
}

bool is_running_under_emulation(const platform::SystemFacts& facts) {
  // An empty optional moves on to the older query; an answer that is present is final, even when
  // it reports failure.
  if (const auto answer = facts.is_wow64_process2()) {
    if (answer->return_value == 0) {
      throw std::runtime_error("IsWow64Process2 failed (return value: " + std::to_string(answer->return_value) + ")");
    }
    // A process machine of 0 means the process does not run under WOW64.
    return answer->process_machine != 0;
  }
  const auto answer = facts.is_wow64_process();
  if (answer.return_value == 0) {
    throw std::runtime_error("IsWow64Process failed (return value: " + std::to_string(answer.return_value) + ")");
  }
  return answer.wow64;
}

std::string get_system32(const platform::SystemFacts& facts) {
  const auto system = facts.get_system_directory(kMaxPath);
  // A path that does not fit returns the size it needs instead of its length, so 260 or more is a
  // failure just as 0 is.
  if (system.return_value == 0 || system.return_value >= kMaxPath) {
    throw std::runtime_error("GetSystemDirectoryW failed (return value: " + std::to_string(system.return_value) + ")");
  }
  if (!is_running_under_emulation(facts)) return system.path;
  const auto windows = facts.get_windows_directory(kMaxPath);
  if (windows.return_value == 0 || windows.return_value >= kMaxPath) {
    throw std::runtime_error("GetWindowsDirectoryW failed (return value: " + std::to_string(windows.return_value) +
                             ")");
  }
  // WOW64 redirects a 32-bit process from System32 to the 32-bit folder; the Sysnative alias
  // reaches the native one.
  return platform::join_path(windows.path, "Sysnative");
}

ToolPaths resolve_tool_paths(const platform::SystemFacts& facts) {
  ToolPaths paths;
  paths.system32 = get_system32(facts);
  paths.powershell = platform::join_path(
      platform::join_path(platform::join_path(paths.system32, "WindowsPowerShell"), "v1.0"), "powershell.exe");
  paths.w32tm = platform::join_path(paths.system32, "w32tm.exe");
  paths.wevtutil = platform::join_path(paths.system32, "wevtutil.exe");
  return paths;
}

}  // namespace sorrel
