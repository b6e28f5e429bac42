#include "support/python_script.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace sorrel::testing {

std::string run_python_script(const std::string& script, const std::vector<std::string>& arguments) {
  // The script travels in the environment, so no quoting of it can go wrong.
  setenv("SORREL_PYTHON_SCRIPT", script.c_str(), 1);
  std::string command = "python3 -c \"$SORREL_PYTHON_SCRIPT\"";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  FILE* pipe = popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe == nullptr) return {};
  std::string output;
  std::array<char, 4096> buffer{};
  while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
  EXPECT_EQ(pclose(pipe), 0) << output;
  return output;
}

}  // namespace sorrel::testing
