/*
 * Answers questions about the computer with fixed values, except for environment variables, which
 * come from a map the test fills. Code that needs a SystemFacts can so be tested without touching
 * the real environment.
 */
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/system_facts.h"

namespace sorrel::testing {

// Only the environment matters to the viewer; the rest of the computer is never asked.
class EnvironmentOnly : public platform::SystemFacts {
 public:
  // Can be changed between calls, since each lookup reads the map afresh.
  std::map<std::string, std::string> variables;
  bool is_user_an_admin() const override { return true; }
  bool relaunch_elevated(const std::string&) const override { return false; }
  void show_error_box(const std::string&, const std::string&) const override {}
  platform::DirectoryAnswer get_system_directory(unsigned) const override { return {}; }
  platform::DirectoryAnswer get_windows_directory(unsigned) const override { return {}; }
  std::optional<platform::Wow64Process2Answer> is_wow64_process2() const override { return std::nullopt; }
  platform::Wow64ProcessAnswer is_wow64_process() const override { return {}; }
  std::optional<platform::WinHttpProxyInfo> winhttp_default_proxy() const override { return std::nullopt; }
  std::string computer_name() const override { return "PC"; }
  platform::TimeZoneNames time_zone() const override { return {}; }
  std::string processor_description() const override { return {}; }
  // A name not in the map gives nullopt, while one mapped to an empty text gives that empty text.
  // Names are compared exactly, including case.
  std::optional<std::string> environment_variable(const std::string& name) const override {
    const auto found = variables.find(name);
    return found == variables.end() ? std::nullopt : std::optional(found->second);
  }
};

}  // namespace sorrel::testing
