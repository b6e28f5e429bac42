/*
 * Assembles a Host whose registry, commands and facts all describe one machine folder. The folder
 * is the one the caller gives, else the one named by SORREL_MACHINE, else a private copy of the
 * demo computer made on first need.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/simulated/machine_copy.h"
#include "platform/simulated/machine_file.h"
#include "platform/simulated/reg_file.h"
#include "platform/simulated/simulated_command_runner.h"
#include "platform/simulated/simulated_facts.h"
#include "platform/simulated/simulated_registry.h"

namespace sorrel::platform {

// The description is loaded first because it supplies the folder for registry.reg and the settings
// of all three parts. Problems in either file leave as exceptions, before a Host exists.
Host make_simulated_host(const std::string& machine_dir) {
  MachineDescription machine = load_machine_description(machine_dir);
  RegistryTree tree;
  load_reg_file(machine.folder + "/registry.reg", tree);

  Host host;
  host.registry = std::make_shared<SimulatedRegistry>(std::move(tree), machine.registry_faults);
  host.commands = std::make_shared<SimulatedCommandRunner>(machine.folder, machine.ansi_code_page, machine.absent_tools,
                                                           machine.timeout_scale);
  // Must come last: it moves `machine` away, and the lines above still read its fields.
  host.facts = std::make_shared<SimulatedFacts>(std::move(machine));
  return host;
}

namespace {

// A fresh copy of the bundled demo computer for this process, under the build folder: archives, log
// renames and log-level changes land there, never in the checkout; its product logs are recent.
// Copies of ended processes go.
std::string fresh_demo_copy() {
  namespace fs = std::filesystem;
  const fs::path root = SORREL_DEMO_COPIES;
  fs::create_directories(root);
  const pid_t self = ::getpid();
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Only names of one to nine digits can be a process's copy; other entries are left alone. The
    // largest, 999999999, still fits a 32-bit pid_t.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos || name.size() > 9) continue;
    const auto owner = static_cast<pid_t>(std::stol(name));
    std::error_code ignored;
    // Signal 0 delivers nothing and only tests whether the process exists. ESRCH means it is gone;
    // a failure for lack of permission means it still runs, so its copy stays.
    if (owner != self && ::kill(owner, 0) != 0 && errno == ESRCH) fs::remove_all(it->path(), ignored);
  }
  const fs::path copy = root / std::to_string(self);
  copy_bundled_machine(SORREL_DEMO_MACHINE, copy.string());
  return copy.string();
}

}  // namespace

std::string default_machine_dir() {
  if (const char* machine = std::getenv("SORREL_MACHINE"); machine && *machine) return machine;
  // The static makes one copy per process, at the first call that finds SORREL_MACHINE unset or
  // empty; later calls return the same folder. A child from relaunch_elevated has the variable
  // set, so it works in its parent's folder and makes no copy.
  static const std::string copy = fresh_demo_copy();
  return copy;
}

Host make_host() { return make_simulated_host(default_machine_dir()); }

bool supports_machine_folders() { return true; }

Host make_host_for(const std::optional<std::string>& machine_dir) {
  return machine_dir ? make_simulated_host(*machine_dir) : make_host();
}

}  // namespace sorrel::platform
