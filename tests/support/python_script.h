#pragma once

#include <string>
#include <vector>

namespace sorrel::testing {

// Runs `script` with python3 on `arguments` (each quoted for the shell) and returns what it printed on
// standard output; a failing script fails the calling test.
std::string run_python_script(const std::string& script, const std::vector<std::string>& arguments);

}  // namespace sorrel::testing
