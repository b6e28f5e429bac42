#include "platform/simulated/simulated_command_runner.h"

#include "common/text.h"
#include "platform/posix/process_runner.h"

namespace sorrel::platform {
namespace {

std::string file_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SimulatedCommandRunner::SimulatedCommandRunner(std::string machine_folder, unsigned code_page,
                                               std::vector<std::string> absent_tools)
    : machine_folder_(std::move(machine_folder)), code_page_(code_page), absent_tools_(std::move(absent_tools)) {}

CommandResult SimulatedCommandRunner::run_hidden(const std::string& program, const std::vector<std::string>& args,
                                                 int timeout_seconds) const {
  const std::string name = file_name(program);
  for (const auto& absent : absent_tools_) {
    if (iequals_ascii(file_name(absent), name)) {
      CommandResult result;
      result.outcome = CommandOutcome::failed_to_start;
      result.message = "The system cannot find the file specified.";
      return result;
    }
  }
  ProcessRequest request;
  request.program = program;
  request.args = args;
  request.timeout_seconds = timeout_seconds;
  request.extra_environment = {{"SORREL_MACHINE", machine_folder_}};
  request.code_page = code_page_;
  return run_process(request);
}

}  // namespace sorrel::platform
