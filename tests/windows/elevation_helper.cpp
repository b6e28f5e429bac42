// Start-up's relaunch, alone: without arguments it asks Windows to start this program again
// elevated ("runas", as start-up does) and exits with ShellExecuteW's result. The copy so started gets
// the request flag and writes its arguments, one a line, to the file SORREL_ELEVATION_MARK names.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controller/startup.h"
#include "platform/console.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = sorrel::platform::utf8_arguments(argc, argv);
  if (!args.empty()) {
    const wchar_t* mark = _wgetenv(L"SORREL_ELEVATION_MARK");
    if (mark == nullptr) return 3;
    std::ofstream out(std::filesystem::path(mark), std::ios::binary);
    for (const std::string& arg : args) out << arg << '\n';
    return out ? 0 : 4;
  }
  const sorrel::platform::Host host = sorrel::platform::make_host();
  const std::intptr_t result = host.facts->shell_execute_runas(sorrel::ELEVATED_REQUEST_FLAG);
  return static_cast<int>(std::min<std::intptr_t>(result, 255));
}
