/*
 * Gives the program its arguments as UTF-8, switches console output to UTF-8 and tells whether
 * stderr is a terminal.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/win32/win32_text.h"

namespace sorrel::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    // Fallback when the split fails: argv as received, less the program name.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win32::to_utf8(wide[i]));
  // The array and its strings are one block, so a single LocalFree releases both.
  LocalFree(wide);
  return arguments;
}

void use_utf8_console_output() { SetConsoleOutputCP(CP_UTF8); }

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

}  // namespace sorrel::platform
