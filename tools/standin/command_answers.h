#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sorrel::standin {

// One invocation of a stand-in tool.
struct Invocation {
  std::string program;  // "powershell.exe", "w32tm.exe", "wevtutil.exe", "pktmon.exe" or "netsh.exe"
  std::vector<std::string> args;
};

// PowerShell's command text: the arguments after -Command, joined by blanks as PowerShell does;
// nullopt when there is no -Command.
std::optional<std::string> powershell_command(const std::vector<std::string>& args);

// The first entry of `commands` that answers the invocation. Throws std::runtime_error for an
// entry that does not fit the format (e.g. a pattern that does not compile).
const nlohmann::ordered_json* find_answer(const nlohmann::ordered_json& commands, const Invocation& invocation);

// ${NOW}, ${NOW+N} and ${NOW-N} replaced by the time `now` (seconds since the epoch) moved by N seconds.
std::string substitute_now(const std::string& text, double now);

}  // namespace sorrel::standin
