#pragma once

#include <string>
#include <vector>

namespace sorrel::platform {

// The program's arguments after its name, as UTF-8. Windows hands `main` its arguments in the ANSI
// code page, which cannot hold every folder name; there they are read again from the UTF-16 command
// line.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// A console that shows the program's output reads it as UTF-8 (the result lines hold "✓" and "✗").
void use_utf8_console_output();

// Whether standard error goes to a terminal (rather than a file or a pipe).
bool stderr_is_terminal();

}  // namespace sorrel::platform
