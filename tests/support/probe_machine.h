#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/diagnostics_collector.h"
#include "platform/command_runner.h"
#include "support/temp_dir.h"

namespace sorrel::testing {

// Hands every run to the real runner and remembers the time-out the caller asked for. Runs whose
// last argument contains `shorten_matching` get `short_timeout_seconds` instead, so that a time-out
// path takes seconds, not half a minute; what the probe then sees is still a real time-out. The
// cases that share the shortened run and expect an answer need room to start the stand-in on a
// loaded machine under the sanitizers: one second was once too little there.
class TimeoutWatchingRunner : public platform::CommandRunner {
 public:
  struct Run {
    std::string program;
    std::vector<std::string> args;
    int timeout_seconds = 0;
  };

  explicit TimeoutWatchingRunner(std::shared_ptr<const platform::CommandRunner> inner) : inner_(std::move(inner)) {}
  platform::CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                                     int timeout_seconds) const override;

  std::string shorten_matching;
  int short_timeout_seconds = 3;
  mutable std::vector<Run> runs;

 private:
  std::shared_ptr<const platform::CommandRunner> inner_;
};

// A simulated computer made for one test from a committed one under tests/machines: answers in
// `extra_commands` go in front of the committed ones (the first match wins), `extra_keys` replace
// top-level keys of machine.json, and `registry` (when given) replaces registry.reg. Every stand-in
// run is logged through SORREL_STANDIN_LOG while the object lives.
class ProbeMachine {
 public:
  explicit ProbeMachine(const std::string& base, const Value& extra_commands = Value::array(),
                        const Value& extra_keys = Value::object(),
                        const std::optional<std::string>& registry = std::nullopt);
  ~ProbeMachine();
  ProbeMachine(const ProbeMachine&) = delete;
  ProbeMachine& operator=(const ProbeMachine&) = delete;

  // A collector on this computer; its runner is `runner()`.
  DiagnosticsCollector collector();
  TimeoutWatchingRunner& runner() { return *runner_; }
  // The programs started, as the stand-ins logged them ("powershell.exe", ...), in order.
  std::vector<Value> standin_runs() const;
  std::size_t powershell_runs() const;

 private:
  TempDir dir_;
  std::string log_path_;
  std::shared_ptr<TimeoutWatchingRunner> runner_;
};

// A PowerShell answer for commands matching `pattern` (a regular expression for the whole text).
Value powershell_answer(const std::string& pattern, const std::string& stdout_text, int exit_code = 0,
                        const std::string& stderr_text = "", int delay_ms = 0);

}  // namespace sorrel::testing
