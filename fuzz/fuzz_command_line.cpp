// The Microsoft C run-time quoting: every argument list, quoted and split again, comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Arguments are separated by NUL bytes in the input; a NUL cannot be part of a Windows argument.
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  const std::string line = sorrel::platform::build_windows_command_line("C:\\Windows\\powershell.exe", args);
  const std::vector<std::string> split = sorrel::platform::split_windows_command_line(line);
  if (split.size() != args.size() + 1) std::abort();
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (split[i + 1] != args[i]) std::abort();
  }
  static_cast<void>(
      sorrel::platform::split_windows_command_line(std::string(reinterpret_cast<const char*>(data), size)));
  return 0;
}
