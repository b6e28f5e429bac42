#include <cstdlib>
#include <memory>

#include "platform/host.h"
#include "platform/simulated/machine_file.h"
#include "platform/simulated/reg_file.h"
#include "platform/simulated/simulated_command_runner.h"
#include "platform/simulated/simulated_facts.h"
#include "platform/simulated/simulated_registry.h"

namespace sorrel::platform {

Host make_simulated_host(const std::string& machine_dir) {
  MachineDescription machine = load_machine_description(machine_dir);
  RegistryTree tree;
  load_reg_file(machine.folder + "/registry.reg", tree);

  Host host;
  host.registry = std::make_shared<SimulatedRegistry>(std::move(tree), machine.registry_faults);
  host.commands =
      std::make_shared<SimulatedCommandRunner>(machine.folder, machine.ansi_code_page, machine.absent_tools);
  host.facts = std::make_shared<SimulatedFacts>(std::move(machine));
  return host;
}

std::string default_machine_dir() {
  if (const char* machine = std::getenv("SORREL_MACHINE"); machine && *machine) return machine;
  return SORREL_DEMO_MACHINE;
}

Host make_host() { return make_simulated_host(default_machine_dir()); }

}  // namespace sorrel::platform
