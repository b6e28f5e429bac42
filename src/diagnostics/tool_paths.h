#pragma once

#include <string>

#include "platform/system_facts.h"

namespace sorrel {

// Resolved once at start-up, read-only afterwards.
struct ToolPaths {
  std::string system32;
  std::string powershell;
  std::string w32tm;
  std::string wevtutil;
};

// True when the tool runs as a 32-bit process under WOW64. Throws std::runtime_error with the
// Win32 function's failure message.
bool is_running_under_emulation(const platform::SystemFacts& facts);

// The folder to start console tools from (Sysnative under emulation). Throws std::runtime_error.
std::string get_system32(const platform::SystemFacts& facts);

ToolPaths resolve_tool_paths(const platform::SystemFacts& facts);

}  // namespace sorrel
