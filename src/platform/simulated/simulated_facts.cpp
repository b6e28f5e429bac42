#include "platform/simulated/simulated_facts.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "common/text.h"
#include "platform/command_runner.h"

extern char** environ;

namespace sorrel::platform {
namespace {

// What a Win32 directory call returns for `path` and a buffer of `buffer_size` characters: the
// length without the NUL when it fits, else the size needed and no text.
DirectoryAnswer directory_answer(const std::string& path, unsigned buffer_size) {
  // Counted in UTF-16 units, not UTF-8 bytes. A path of 16 units fits a buffer of 17 and returns
  // 16; with a buffer of 16 it returns 17 and no text.
  const auto length = static_cast<unsigned>(utf8_to_utf16(path).size());
  if (length + 1 > buffer_size) return DirectoryAnswer{length + 1, ""};
  return DirectoryAnswer{length, path};
}

}  // namespace

std::string standin_root() {
  // A variable that is set but empty counts as unset.
  if (const char* root = std::getenv("SORREL_STANDIN_ROOT"); root && *root) return root;
  return SORREL_STANDIN_ROOT;
}

SimulatedFacts::SimulatedFacts(MachineDescription machine) : machine_(std::move(machine)) {}

bool SimulatedFacts::is_user_an_admin() const {
  // Checked before the description, so a relaunched child is an administrator even where
  // machine.json says otherwise. Only the exact text "1" counts.
  if (const char* elevated = std::getenv(kSimulatedElevatedVariable); elevated && std::string(elevated) == "1") {
    return true;
  }
  return machine_.administrator;
}

// Builds the child's arguments and environment, then starts it. True means only that the child was
// started, not that it succeeded.
bool SimulatedFacts::relaunch_elevated(const std::string& parameters) const {
  if (!machine_.elevation_accepted) return false;
  std::error_code error;
  // On Linux this link names the running executable, wherever it was started from.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return false;

  // The program's own path comes first, as argv[0].
  std::vector<std::string> texts{self};
  for (auto& argument : split_windows_command_line(parameters)) texts.push_back(std::move(argument));
  std::vector<std::string> environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    // Inherited entries for the two variables are dropped, so the child finds just the values
    // added below and not an earlier duplicate.
    if (text.starts_with("SORREL_MACHINE=") || text.starts_with(std::string(kSimulatedElevatedVariable) + "="))
      continue;
    environment.emplace_back(text);
  }
  environment.push_back("SORREL_MACHINE=" + machine_.folder);
  environment.push_back(std::string(kSimulatedElevatedVariable) + "=1");

  // These arrays point into the strings of `texts` and `environment`. They are filled only once
  // both vectors are complete, because growing a vector can move its strings.
  std::vector<char*> argv, envp;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (auto& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
}

void SimulatedFacts::show_error_box(const std::string& text, const std::string& caption) const {
  std::cerr << caption << ": " << text << std::endl;
}

DirectoryAnswer SimulatedFacts::get_system_directory(unsigned buffer_size) const {
  return directory_answer(standin_root() + "/Windows/System32", buffer_size);
}

DirectoryAnswer SimulatedFacts::get_windows_directory(unsigned buffer_size) const {
  return directory_answer(standin_root() + "/Windows", buffer_size);
}

std::optional<Wow64Process2Answer> SimulatedFacts::is_wow64_process2() const {
  const EmulationAnswers& emulation = machine_.emulation;
  // Absence is tested before failure: nullopt says the function does not exist on this computer,
  // while a first field of 0 says it was called and failed.
  if (!emulation.has_is_wow64_process2) return std::nullopt;
  if (emulation.fails) return Wow64Process2Answer{0, 0};
  return Wow64Process2Answer{1, emulation.process_machine};
}

Wow64ProcessAnswer SimulatedFacts::is_wow64_process() const {
  if (machine_.emulation.fails) return Wow64ProcessAnswer{0, false};
  return Wow64ProcessAnswer{1, machine_.emulation.wow64};
}

std::optional<WinHttpProxyInfo> SimulatedFacts::winhttp_default_proxy() const { return machine_.winhttp_proxy; }

std::string SimulatedFacts::computer_name() const { return machine_.computer_name; }

TimeZoneNames SimulatedFacts::time_zone() const { return machine_.time_zone; }

std::string SimulatedFacts::processor_description() const { return machine_.processor; }

// Looks only at the simulated environment, not at that of this process. If a name is listed twice,
// the first entry wins.
std::optional<std::string> SimulatedFacts::environment_variable(const std::string& name) const {
  // Windows environment names compare without regard to letter case.
  for (const auto& [variable, value] : machine_.environment) {
    if (iequals_ascii(variable, name)) return value;
  }
  return std::nullopt;
}

}  // namespace sorrel::platform
