#include <string>
#include <vector>

#include "platform/command_runner.h"

namespace sorrel::platform {

std::string quote_windows_argument(const std::string& argument) {
  // The C run-time only needs quotes around an argument that is empty or holds a blank or a quote.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) return argument;

  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Backslashes before a quote are doubled, and the quote itself is escaped.
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted.push_back(c);
  }
  // Trailing backslashes are doubled so that they do not escape the closing quote.
  quoted.append(backslashes * 2, '\\');
  quoted.push_back('"');
  return quoted;
}

std::string build_windows_command_line(const std::string& program, const std::vector<std::string>& args) {
  std::string line = quote_windows_argument(program);
  for (const auto& argument : args) {
    line.push_back(' ');
    line += quote_windows_argument(argument);
  }
  return line;
}

std::string timed_out_message(const std::string& program, const std::vector<std::string>& args, int timeout_seconds) {
  return "Command timed out after " + std::to_string(timeout_seconds) +
         " seconds: " + build_windows_command_line(program, args);
}

std::vector<std::string> split_windows_command_line(const std::string& line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string argument;
    bool in_quotes = false;
    while (i < n) {
      const char c = line[i];
      if (!in_quotes && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        std::size_t backslashes = 0;
        while (i < n && line[i] == '\\') {
          ++backslashes;
          ++i;
        }
        if (i < n && line[i] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument.push_back('"');
            ++i;
          }
        } else {
          argument.append(backslashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        // A doubled quote inside quotes stands for one literal quote.
        if (in_quotes && i + 1 < n && line[i + 1] == '"') {
          argument.push_back('"');
          i += 2;
          continue;
        }
        in_quotes = !in_quotes;
        ++i;
        continue;
      }
      argument.push_back(c);
      ++i;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace sorrel::platform
