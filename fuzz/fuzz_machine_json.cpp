// The simulated computer's machine.json: read with its defaults and checks, then its console
// answers looked up for each stand-in tool. Any input is refused with a clear message or read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/simulated/machine_file.h"
#include "standin/command_answers.h"

// Writes the input to machine.json in a folder of this process, loads it back through the loader,
// then looks up answers for three fixed invocations in the loaded commands. A std::runtime_error
// from loading ends the input quietly, and one from a lookup skips that invocation; an exception
// of another type escapes and counts as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Made once and reused for later inputs; the process id keeps fuzzers running side by side from
  // overwriting each other's file.
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("sorrel-fuzz-machine-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  {
    // The block closes the stream, so the bytes are in the file before the loader opens it.
    std::ofstream out(folder / "machine.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  sorrel::platform::MachineDescription machine;
  try {
    machine = sorrel::platform::load_machine_description(folder.string());
  } catch (const std::runtime_error&) {
    return 0;
  }
  const sorrel::standin::Invocation invocations[] = {
      {"powershell.exe", {"-NoProfile", "-Command", "Get-Service bthserv | ConvertTo-Json"}},
      {"w32tm.exe", {"/query", "/status"}},
      {"wevtutil.exe", {"epl", "application", "/q:*", "C:\\run\\application.evtx", "/overwrite:true"}},
  };
  for (const auto& invocation : invocations) {
    try {
      if (const auto* answer = sorrel::standin::find_answer(machine.commands, invocation)) {
        if (const auto found = answer->find("stdout"); found != answer->end() && found->is_string()) {
          static_cast<void>(sorrel::standin::substitute_now(found->get<std::string>(), 1.7e9));
        }
      }
    } catch (const std::runtime_error&) {
    }
  }
  return 0;
}
