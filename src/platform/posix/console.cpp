#include "platform/console.h"

#include <unistd.h>

namespace sorrel::platform {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  // Terminals here speak UTF-8 already; the arguments are passed on byte for byte.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void use_utf8_console_output() {}

bool stderr_is_terminal() { return isatty(STDERR_FILENO) != 0; }

}  // namespace sorrel::platform
