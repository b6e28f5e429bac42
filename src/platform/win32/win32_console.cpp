#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/console.h"
#include "platform/win32/win32_text.h"

namespace sorrel::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win32::to_utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

void use_utf8_console_output() { SetConsoleOutputCP(CP_UTF8); }

}  // namespace sorrel::platform
