#pragma once

#include <string>

#include "platform/simulated/machine_file.h"
#include "platform/system_facts.h"

namespace sorrel::platform {

// Set in a process that a simulated elevation prompt started: it has administrator rights.
inline constexpr const char* kSimulatedElevatedVariable = "SORREL_SIMULATED_ELEVATED";

// The folder holding the stand-in Windows folder: SORREL_STANDIN_ROOT, else the build's.
std::string standin_root();

// The Win32 facts of a simulated computer, answered from its machine.json.
class SimulatedFacts : public SystemFacts {
 public:
  explicit SimulatedFacts(MachineDescription machine);

  bool is_user_an_admin() const override;
  // On "accept" starts this very program again with the parameters, as an administrator on the
  // same computer, and does not wait for it; on "decline" starts nothing.
  bool relaunch_elevated(const std::string& parameters) const override;
  // No dialogs here: the text goes to standard error.
  void show_error_box(const std::string& text, const std::string& caption) const override;

  DirectoryAnswer get_system_directory(unsigned buffer_size) const override;
  DirectoryAnswer get_windows_directory(unsigned buffer_size) const override;
  std::optional<Wow64Process2Answer> is_wow64_process2() const override;
  Wow64ProcessAnswer is_wow64_process() const override;
  std::optional<WinHttpProxyInfo> winhttp_default_proxy() const override;
  std::string computer_name() const override;
  TimeZoneNames time_zone() const override;
  std::string processor_description() const override;
  std::optional<std::string> environment_variable(const std::string& name) const override;

 private:
  MachineDescription machine_;
};

}  // namespace sorrel::platform
