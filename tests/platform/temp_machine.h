/*
 * Builds a throw-away folder that make_simulated_host can read as a computer. A test writes
 * machine.json, registry.reg and other files into it through chained calls, then asks for a host
 * on that folder. The folder lives as long as the object, so paths into it must not be used after
 * that.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host.h"

namespace sorrel::testing {

// A simulated computer made in a fresh temporary folder for one test.
class TempMachine {
 public:
  TempMachine() {
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // machines within one program apart.
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("sorrel-platform-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder of this name behind.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~TempMachine() {
    // With an error code a failed removal does not throw out of the destructor, which would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // A copy would delete the same folder a second time, while the other object may still use it.
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  TempMachine& write(const std::string& relative, const std::string& bytes) {
    const auto path = folder_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as given, including the CR LF line ends of the registry text.
    std::ofstream(path, std::ios::binary) << bytes;
    return *this;
  }
  TempMachine& machine_json(const std::string& json) { return write("machine.json", json); }
  TempMachine& registry(const std::string& body) {
    return write("registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n" + body);
  }

  platform::Host host() const { return platform::make_simulated_host(folder_.string()); }

 private:
  std::filesystem::path folder_;
};

inline std::string standin_system32() { return std::string(SORREL_STANDIN_ROOT) + "/Windows/System32"; }
inline std::string standin_powershell() { return standin_system32() + "/WindowsPowerShell/v1.0/powershell.exe"; }

}  // namespace sorrel::testing
