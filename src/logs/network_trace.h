#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logs/log_gatherer_interface.h"
#include "platform/command_runner.h"

namespace sorrel {

// The built-in tools a recorded reproduction captures network traffic with: pktmon, or netsh trace
// on systems without it.
enum class TraceTool { pktmon, netsh };

// The trace file's name in the run folder, and its size cap (the oldest packets give way).
inline constexpr const char* NETWORK_TRACE_FILE = "NetworkTrace.etl";
inline constexpr int NETWORK_TRACE_MAX_MB = 512;
inline constexpr int trace_start_timeout_seconds = 60;
// netsh trace stop packs its session and can take minutes on a busy computer.
inline constexpr int trace_stop_timeout_seconds = 300;

// "pktmon" or "netsh", and back; nullopt for any other name.
std::string trace_tool_name(TraceTool tool);
std::optional<TraceTool> trace_tool_named(std::string_view name);

// The arguments that start and stop a capture; `trace_file` is made by the caller inside its run
// folder, and each argument is passed as one, so nothing else can reach the command.
std::vector<std::string> trace_start_arguments(TraceTool tool, const std::string& trace_file);
std::vector<std::string> trace_stop_arguments(TraceTool tool);
// The tool's path in the system folder.
std::string trace_tool_path(TraceTool tool, const std::string& system32);

// Starts a capture into `trace_file` with pktmon, or with netsh trace when pktmon is not on the
// computer; reports through `log`. `before_start` runs before each tool is started, so that a
// caller can note what it has to stop should the process end. Returns the tool that runs, or
// nullopt when no capture started (a tool that timed out has been told to stop again).
std::optional<TraceTool> start_network_trace(const platform::CommandRunner& commands, const std::string& system32,
                                             const std::string& trace_file, const LineSink& log,
                                             const std::function<void(TraceTool)>& before_start = {});

// Stops the capture of `tool`; true when the tool said it stopped.
bool stop_network_trace(const platform::CommandRunner& commands, const std::string& system32, TraceTool tool,
                        const LineSink& log);

}  // namespace sorrel
