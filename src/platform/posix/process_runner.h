#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/command_runner.h"

namespace sorrel::platform {

struct ProcessRequest {
  std::string program;  // a path, or a name looked up on PATH
  std::vector<std::string> args;
  int timeout_seconds = 0;
  // Set in the child on top of the inherited environment; our own environment is never changed.
  std::vector<std::pair<std::string, std::string>> extra_environment;
  unsigned code_page = 65001;  // how the child's output is decoded
  // The part of the time-out actually waited (a simulated computer whose tools hang, made quick
  // enough to test); the time-out message still names the whole.
  double timeout_scale = 1.0;
};

// Runs a program with standard input from /dev/null and both outputs read to their end. On
// time-out the child's whole process group is killed, so helpers holding the pipes die with it.
CommandResult run_process(const ProcessRequest& request);

// The hidden command run on POSIX: run_process with the inherited environment.
class PosixCommandRunner : public CommandRunner {
 public:
  explicit PosixCommandRunner(unsigned code_page = 65001) : code_page_(code_page) {}
  CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                           int timeout_seconds) const override;

 private:
  unsigned code_page_;
};

}  // namespace sorrel::platform
