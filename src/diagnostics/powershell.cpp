/*
 * Passes the command text to the configured PowerShell executable as one argument; -NoProfile
 * keeps profile scripts from running first.
 */
#include "diagnostics/powershell.h"

namespace sorrel {

platform::CommandResult run_powershell(const platform::CommandRunner& runner, const ToolPaths& paths,
                                       const std::string& command, int timeout_seconds) {
  return runner.run_hidden(paths.powershell, {"-NoProfile", "-Command", command}, timeout_seconds);
}

}  // namespace sorrel
