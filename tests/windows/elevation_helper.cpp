// Start-up's relaunch, alone: without arguments it asks Windows to start this program again
// elevated ("runas", as start-up does) and exits with 0 when Windows started it, 1 when not. The copy so started gets
// the request flag and writes its arguments, one a line, to the file SORREL_ELEVATION_MARK names.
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
  return host.facts->relaunch_elevated(sorrel::ELEVATED_REQUEST_FLAG) ? 0 : 1;
}
