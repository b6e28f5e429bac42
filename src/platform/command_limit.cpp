/*
 * Queues callers by ticket under one mutex, runs the command with the mutex released, and gives
 * the place back afterwards.
 */
#include "platform/command_limit.h"

#include <algorithm>
#include <utility>

namespace sorrel::platform {

// At least 1, since with 0 the wait in run_hidden would never end.
LimitedCommandRunner::LimitedCommandRunner(std::shared_ptr<const CommandRunner> inner, int capacity)
    : inner_(std::move(inner)), capacity_(std::max(capacity, 1)) {}

CommandResult LimitedCommandRunner::run_hidden(const std::string& program, const std::vector<std::string>& args,
                                               int timeout_seconds) const {
  {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = next_ticket_++;
    turn_.wait(lock, [&] { return ticket == serving_ && running_ < capacity_; });
    ++serving_;
    ++running_;
  }
  // The next in line may start as soon as a place is free.
  turn_.notify_all();
  // A destructor frees the place even when the inner runner throws. All waiters are woken because
  // only one holds the ticket being served.
  struct Release {
    const LimitedCommandRunner& runner;
    ~Release() {
      {
        std::lock_guard lock(runner.mutex_);
        --runner.running_;
      }
      runner.turn_.notify_all();
    }
  } release{*this};
  return inner_->run_hidden(program, args, timeout_seconds);
}

}  // namespace sorrel::platform
