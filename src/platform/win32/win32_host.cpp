/*
 * Assembles the Windows implementations of registry, command runner and system facts into one
 * Host.
 */
#include <stdexcept>

#include "platform/host.h"
#include "platform/win32/win32_command_runner.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_system_facts.h"

namespace sorrel::platform {

Host make_host() { return {win32::make_registry(), win32::make_command_runner(), win32::make_system_facts()}; }

bool supports_machine_folders() { return false; }

Host make_host_for(const std::optional<std::string>& machine_dir) {
  // A machine folder that is present is refused, even if its string is empty.
  if (machine_dir) throw std::invalid_argument("simulated computers are not available on Windows");
  return make_host();
}

}  // namespace sorrel::platform
