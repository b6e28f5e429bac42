#pragma once

#include <string>

#include "diagnostics/tool_paths.h"
#include "platform/command_runner.h"

namespace sorrel {

// A hidden run of PowerShell: -NoProfile -Command <command>.
platform::CommandResult run_powershell(const platform::CommandRunner& runner, const ToolPaths& paths,
                                       const std::string& command, int timeout_seconds);

}  // namespace sorrel
