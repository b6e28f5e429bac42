#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_facts.h"

namespace sorrel::platform {

enum class RegistryOperation { open, read, write, enumerate };

struct RegistryFault {
  std::string key;                   // full path with its root, e.g. "HKEY_LOCAL_MACHINE\\SOFTWARE\\..."
  std::optional<std::string> value;  // only this value of the key, when given
  RegistryOperation operation = RegistryOperation::read;
  bool access_denied = false;  // else a failure of another kind
};

struct EmulationAnswers {
  bool has_is_wow64_process2 = true;
  std::uint16_t process_machine = 0;
  bool wow64 = false;
  bool fails = false;
};

// machine.json with its defaults filled in and ${MACHINE} replaced in every text.
struct MachineDescription {
  std::string folder;  // absolute path of the machine folder
  std::string computer_name = "SIMULATED-PC";
  std::vector<std::pair<std::string, std::string>> environment;
  bool administrator = true;
  bool elevation_accepted = true;
  EmulationAnswers emulation;
  unsigned ansi_code_page = 1252;
  TimeZoneNames time_zone{"Coordinated Universal Time", "Coordinated Universal Time", false};
  std::string processor;
  std::optional<WinHttpProxyInfo> winhttp_proxy = WinHttpProxyInfo{};
  std::vector<RegistryFault> registry_faults;
  std::vector<std::string> absent_tools;
  double timeout_scale = 1.0;
  nlohmann::ordered_json commands = nlohmann::ordered_json::array();
};

// Reads `<folder>/machine.json`; a missing file gives all defaults. Throws std::runtime_error
// naming the file and the problem for a file that cannot be read or does not fit the format.
MachineDescription load_machine_description(const std::string& folder);

// `text` with every ${MACHINE} replaced by `folder`.
std::string substitute_machine(std::string text, const std::string& folder);

}  // namespace sorrel::platform
