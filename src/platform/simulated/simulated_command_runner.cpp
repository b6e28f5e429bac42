/*
 * Runs a command as a child process, or reports a failed start when the tool is listed as absent.
 * The constructor picks a state file path and clears it, each run hands that same path to the
 * child, and the destructor removes the file.
 */
#include "platform/simulated/simulated_command_runner.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "common/text.h"
#include "platform/paths.h"
#include "platform/posix/process_runner.h"

namespace sorrel::platform {
namespace {

// Only picks a path and creates no file. The process id separates running processes and the serial
// separates runners within one: process 4711 gets names ending in 4711-0.json, then 4711-1.json.
// /tmp serves when the temporary folder cannot be determined.
std::string fresh_state_file() {
  static std::atomic<unsigned> serial{0};
  std::error_code error;
  const auto folder = std::filesystem::temp_directory_path(error);
  const std::string name =
      "sorrel-standin-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)) + ".json";
  return ((error ? std::filesystem::path("/tmp") : folder) / name).string();
}

}  // namespace

SimulatedCommandRunner::SimulatedCommandRunner(std::string machine_folder, unsigned code_page,
                                               std::vector<std::string> absent_tools, double timeout_scale)
    : machine_folder_(std::move(machine_folder)),
      code_page_(code_page),
      absent_tools_(std::move(absent_tools)),
      timeout_scale_(timeout_scale),
      state_file_(fresh_state_file()) {
  std::error_code ignored;
  std::filesystem::remove(state_file_, ignored);  // left by an earlier process of the same id
}

SimulatedCommandRunner::~SimulatedCommandRunner() {
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove(state_file_, ignored);
}

CommandResult SimulatedCommandRunner::run_hidden(const std::string& program, const std::vector<std::string>& args,
                                                 int timeout_seconds) const {
  const std::string name = last_path_component(program);
  for (const auto& absent : absent_tools_) {
    // Both sides are reduced to their last path component, so the folder does not matter, nor does
    // letter case.
    if (iequals_ascii(last_path_component(absent), name)) {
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
  request.extra_environment = {{"SORREL_MACHINE", machine_folder_}, {"SORREL_STANDIN_STATE", state_file_}};
  request.code_page = code_page_;
  // The scale is passed on beside the unscaled timeout; nothing is multiplied here.
  request.timeout_scale = timeout_scale_;
  return run_process(request);
}

}  // namespace sorrel::platform
