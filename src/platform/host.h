#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/command_runner.h"
#include "platform/registry.h"
#include "platform/system_facts.h"

namespace sorrel::platform {

// Everything the tool reaches of the operating system.
struct Host {
  std::shared_ptr<const Registry> registry;
  std::shared_ptr<const CommandRunner> commands;
  std::shared_ptr<const SystemFacts> facts;
};

// The computer this build runs against: the real Windows one, or elsewhere the simulated computer
// named by SORREL_MACHINE (default: a fresh copy of the bundled demo computer).
Host make_host();

// Whether this build runs against a simulated computer named by its folder (everywhere but Windows).
bool supports_machine_folders();

// The simulated computer in `machine_dir` when one is given, else make_host(). Throws
// std::invalid_argument for a folder where supports_machine_folders() is false.
Host make_host_for(const std::optional<std::string>& machine_dir);

#ifndef _WIN32
// The simulated computer described by `machine_dir` (see simulated-machine.md).
Host make_simulated_host(const std::string& machine_dir);
// SORREL_MACHINE when set, else a copy of the bundled demo computer made once per process under the
// build folder ("demo-machine/<process id>"), so that using the demo never changes the checkout.
std::string default_machine_dir();
#endif

}  // namespace sorrel::platform
