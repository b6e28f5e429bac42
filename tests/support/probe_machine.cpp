/*
 * Makes a temporary simulated computer from a base machine plus a test's own changes, and lets the
 * test see which commands were run. The constructor writes the machine's files, collector wraps
 * the command runner so that calls are recorded, and standin_runs reads back the log whose path is
 * passed on through an environment variable. That variable is shared by the whole process, so only
 * one ProbeMachine should be alive at a time.
 */
#include "support/probe_machine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "diagnostics/tool_paths.h"
#include "platform/host.h"

namespace sorrel::testing {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream stream(path, std::ios::binary);
  stream << text;
  if (!stream) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

platform::CommandResult TimeoutWatchingRunner::run_hidden(const std::string& program,
                                                          const std::vector<std::string>& args,
                                                          int timeout_seconds) const {
  // Records the timeout that was asked for, even when a shorter one is used for the run.
  runs.push_back({program, args, timeout_seconds});
  // Only the last argument is searched, and an empty pattern shortens nothing.
  const bool shorten =
      !shorten_matching.empty() && !args.empty() && args.back().find(shorten_matching) != std::string::npos;
  return inner_->run_hidden(program, args, shorten ? short_timeout_seconds : timeout_seconds);
}

ProbeMachine::ProbeMachine(const std::string& base, const Value& extra_commands, const Value& extra_keys,
                           const std::optional<std::string>& registry) {
  const std::filesystem::path source = std::filesystem::path(SORREL_TEST_MACHINES) / base;
  Value machine = Value::parse(read_file(source / "machine.json"));
  // The extra answers come before the base machine's in the list.
  Value commands = extra_commands;
  for (const auto& answer : machine.value("commands", Value::array())) commands.push_back(answer);
  for (const auto& [key, value] : extra_keys.items()) machine[key] = value;
  // Set after the extra keys, so a "commands" entry among those is replaced by the joined list.
  machine["commands"] = commands;
  write_file(dir_.path() / "machine.json", machine.dump(2));
  // Only a missing registry falls back to the base file; an empty text is written as an empty
  // file.
  write_file(dir_.path() / "registry.reg", registry ? *registry : read_file(source / "registry.reg"));

  log_path_ = (dir_.path() / "standin.log").string();
  ::setenv("SORREL_STANDIN_LOG", log_path_.c_str(), 1);
}

ProbeMachine::~ProbeMachine() { ::unsetenv("SORREL_STANDIN_LOG"); }

DiagnosticsCollector ProbeMachine::collector() {
  platform::Host host = platform::make_simulated_host(dir_.str());
  // The wrapper takes the original runner before replacing it, and runner_ keeps it reachable for
  // the test after the collector is returned.
  runner_ = std::make_shared<TimeoutWatchingRunner>(host.commands);
  host.commands = runner_;
  return DiagnosticsCollector(host, resolve_tool_paths(*host.facts));
}

std::vector<Value> ProbeMachine::standin_runs() const {
  std::vector<Value> runs;
  // If the log does not exist yet, the loop reads nothing and the result is empty.
  std::ifstream stream(log_path_);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty()) runs.push_back(Value::parse(line));
  }
  return runs;
}

std::size_t ProbeMachine::powershell_runs() const {
  std::size_t count = 0;
  for (const auto& run : standin_runs()) {
    if (run.value("program", "").find("powershell") != std::string::npos) ++count;
  }
  return count;
}

// Exit code, error text and delay are added only when they differ from zero or empty.
Value powershell_answer(const std::string& pattern, const std::string& stdout_text, int exit_code,
                        const std::string& stderr_text, int delay_ms) {
  Value answer = {{"program", "powershell.exe"}, {"command_pattern", pattern}, {"stdout", stdout_text}};
  if (exit_code != 0) answer["exit_code"] = exit_code;
  if (!stderr_text.empty()) answer["stderr"] = stderr_text;
  if (delay_ms != 0) answer["delay_ms"] = delay_ms;
  return answer;
}

}  // namespace sorrel::testing
