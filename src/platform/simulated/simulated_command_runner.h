#pragma once

#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace sorrel::platform {

// Runs the simulated computer's console tools as real processes. The child learns which computer
// it serves from SORREL_MACHINE; tools listed as absent fail to start.
class SimulatedCommandRunner : public CommandRunner {
 public:
  SimulatedCommandRunner(std::string machine_folder, unsigned code_page, std::vector<std::string> absent_tools);

  CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                           int timeout_seconds) const override;

 private:
  std::string machine_folder_;
  unsigned code_page_;
  std::vector<std::string> absent_tools_;
};

}  // namespace sorrel::platform
