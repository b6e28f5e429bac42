#pragma once

#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace sorrel::platform {

// Runs the simulated computer's console tools as real processes. The child learns which computer
// it serves from SORREL_MACHINE; tools listed as absent fail to start. Answer sequences count
// their invocations in a state file (SORREL_STANDIN_STATE) that lives as long as this runner, so
// they start over with each run of the tool, as registry writes do.
class SimulatedCommandRunner : public CommandRunner {
 public:
  SimulatedCommandRunner(std::string machine_folder, unsigned code_page, std::vector<std::string> absent_tools,
                         double timeout_scale = 1.0);
  ~SimulatedCommandRunner() override;
  SimulatedCommandRunner(const SimulatedCommandRunner&) = delete;
  SimulatedCommandRunner& operator=(const SimulatedCommandRunner&) = delete;

  CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                           int timeout_seconds) const override;

 private:
  std::string machine_folder_;
  unsigned code_page_;
  std::vector<std::string> absent_tools_;
  double timeout_scale_;
  std::string state_file_;
};

}  // namespace sorrel::platform
