#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sorrel::platform {

enum class CommandOutcome { exited, timed_out, failed_to_start };

struct CommandResult {
  CommandOutcome outcome = CommandOutcome::failed_to_start;
  std::int64_t exit_code = 0;  // only for exited; on Windows the DWORD, never negative
  std::string stdout_text;     // only for exited; decoded, line ends turned into LF
  std::string stderr_text;     // only for exited
  std::string message;         // timed_out: names the command and the time-out; failed_to_start: the system's text
};

// Starts console programs without a window and waits for them; safe to call from several threads.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                                   int timeout_seconds) const = 0;
};

// One argument quoted by the Microsoft C run-time convention, so that it reaches the program unchanged.
std::string quote_windows_argument(const std::string& argument);

// The whole command line: program and arguments, each quoted as above, joined by blanks.
std::string build_windows_command_line(const std::string& program, const std::vector<std::string>& args);

// The message of a run ended at its time-out, the same on every platform: it names the command (as
// its command line) and the time-out in seconds.
std::string timed_out_message(const std::string& program, const std::vector<std::string>& args, int timeout_seconds);

// The arguments of a command line as the C run-time splits it; the inverse of the quoting above.
std::vector<std::string> split_windows_command_line(const std::string& line);

}  // namespace sorrel::platform
