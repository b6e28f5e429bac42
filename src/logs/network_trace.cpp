/*
 * Runs one of two command-line tools to capture packets: it builds the arguments, launches the
 * tool through the given CommandRunner and reduces the outcome to a failure text. A start tries
 * pktmon first and moves on to netsh only when pktmon cannot be launched. The tool it returns has
 * to be handed to the later stop, since each has its own stop command. Nothing is remembered
 * between calls, and each outcome is also written to the caller's log.
 */
#include "logs/network_trace.h"

#include <exception>

#include "common/text.h"
#include "platform/paths.h"

namespace sorrel {
namespace {

using platform::CommandOutcome;
using platform::CommandResult;

// What one run of a trace tool came to, as the result lines tell it.
struct ToolRun {
  CommandResult result;
  std::string failure;  // empty when it exited with 0
};

// Folds an exception from the runner into the failed_to_start outcome, so that callers have one
// thing to test: an empty failure means success. Exit code 5 with "Access denied" on stderr gives
// "exit 5: Access denied".
ToolRun run_tool(const platform::CommandRunner& commands, const std::string& program,
                 const std::vector<std::string>& args, int timeout_seconds) {
  ToolRun run;
  try {
    run.result = commands.run_hidden(program, args, timeout_seconds);
  } catch (const std::exception& failure) {
    run.result.outcome = CommandOutcome::failed_to_start;
    run.result.message = failure.what();
  }
  switch (run.result.outcome) {
    case CommandOutcome::exited:
      if (run.result.exit_code != 0) {
        run.failure = "exit " + std::to_string(run.result.exit_code);
        const std::string detail =
            trim(run.result.stderr_text.empty() ? run.result.stdout_text : run.result.stderr_text);
        if (!detail.empty()) run.failure += ": " + detail;
      }
      break;
    case CommandOutcome::timed_out: run.failure = "timed out"; break;
    case CommandOutcome::failed_to_start: run.failure = "could not start: " + run.result.message; break;
  }
  return run;
}

}  // namespace

std::string trace_tool_name(TraceTool tool) { return tool == TraceTool::pktmon ? "pktmon" : "netsh"; }

// The match is exact and case-sensitive, so "PktMon" gives nullopt.
std::optional<TraceTool> trace_tool_named(std::string_view name) {
  if (name == "pktmon") return TraceTool::pktmon;
  if (name == "netsh") return TraceTool::netsh;
  return std::nullopt;
}

// Both lists ask for a circular capture of at most 512 MB. pktmon takes an option and its value as
// two arguments, while netsh takes them joined, as in "maxsize=512".
std::vector<std::string> trace_start_arguments(TraceTool tool, const std::string& trace_file) {
  const std::string size = std::to_string(NETWORK_TRACE_MAX_MB);
  if (tool == TraceTool::pktmon) {
    return {"start", "--capture", "--file-name", trace_file, "--file-size", size, "--log-mode", "circular"};
  }
  return {"trace",           "start",           "capture=yes",
          "report=disabled", "persistent=no",   "filemode=circular",
          "overwrite=yes",   "maxsize=" + size, "tracefile=" + trace_file};
}

std::vector<std::string> trace_stop_arguments(TraceTool tool) {
  if (tool == TraceTool::pktmon) return {"stop"};
  return {"trace", "stop"};
}

std::string trace_tool_path(TraceTool tool, const std::string& system32) {
  return platform::join_path(system32, tool == TraceTool::pktmon ? "pktmon.exe" : "netsh.exe");
}

std::optional<TraceTool> start_network_trace(const platform::CommandRunner& commands, const std::string& system32,
                                             const std::string& trace_file, const LineSink& log,
                                             const std::function<void(TraceTool)>& before_start) {
  for (const TraceTool tool : {TraceTool::pktmon, TraceTool::netsh}) {
    const std::string name = trace_tool_name(tool);
    log("  Starting network trace with " + name + "...");
    // Has to come before the run: if the process ended during the start, a note made afterwards
    // would be missing for a capture already under way.
    if (before_start) before_start(tool);
    const ToolRun run = run_tool(commands, trace_tool_path(tool, system32), trace_start_arguments(tool, trace_file),
                                 trace_start_timeout_seconds);
    if (run.failure.empty()) {
      log("  Network trace started: " + std::string(NETWORK_TRACE_FILE) + " (" + name + ", at most " +
          std::to_string(NETWORK_TRACE_MAX_MB) + " MB)");
      return tool;
    }
    // Only a pktmon that could not be launched leads to netsh. A non-zero exit or a time-out ends
    // the attempt below, so netsh is not started after a pktmon that did run.
    if (run.result.outcome == CommandOutcome::failed_to_start && tool == TraceTool::pktmon) {
      log("  pktmon is not available (" + run.result.message + "); using netsh trace");
      continue;
    }
    log("  Network trace not started: " + name + " " + run.failure);
    // A tool cut off at its time-out may have started all the same: never leave it capturing.
    if (run.result.outcome == CommandOutcome::timed_out) stop_network_trace(commands, system32, tool, log);
    return std::nullopt;
  }
  return std::nullopt;
}

// The start also calls this after a time-out, ignores the result and still reports no capture.
// False covers a non-zero exit, a time-out and a failed launch, so the capture may still be
// running then.
bool stop_network_trace(const platform::CommandRunner& commands, const std::string& system32, TraceTool tool,
                        const LineSink& log) {
  const std::string name = trace_tool_name(tool);
  log("  Stopping network trace (" + name + ")...");
  const ToolRun run =
      run_tool(commands, trace_tool_path(tool, system32), trace_stop_arguments(tool), trace_stop_timeout_seconds);
  if (run.failure.empty()) {
    log("  Network trace stopped");
    return true;
  }
  log("  ERROR: Network trace stop failed: " + name + " " + run.failure);
  return false;
}

}  // namespace sorrel
