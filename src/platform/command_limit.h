#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/command_runner.h"

namespace sorrel::platform {

// Lets at most `capacity` commands run at once through `inner`; the others wait their turn in the
// order they asked. A computer whose WMI or event log answers slowly is not flooded with consoles.
class LimitedCommandRunner : public CommandRunner {
 public:
  LimitedCommandRunner(std::shared_ptr<const CommandRunner> inner, int capacity);
  CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                           int timeout_seconds) const override;

 private:
  std::shared_ptr<const CommandRunner> inner_;
  int capacity_;
  mutable std::mutex mutex_;
  mutable std::condition_variable turn_;
  mutable int running_ = 0;
  mutable std::uint64_t next_ticket_ = 0;
  mutable std::uint64_t serving_ = 0;  // the ticket whose turn comes next
};

}  // namespace sorrel::platform
