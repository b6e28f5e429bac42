#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  int exit_code;
  std::string out;
};

// Runs the headless collector with `args` (already shell-quoted), standard error folded into the output.
Outcome collect(const std::string& args) {
  const std::string command = std::string("'") + SORREL_COLLECT_EXE + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 4096> buffer{};
  while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CollectCommandLine, BadOptionsGiveOneLineAndExitTwo) {
  for (const char* args : {"--bogus", "--unit weeks", "--output", "--no-tls=yes", "stray"}) {
    const Outcome outcome = collect(args);
    EXPECT_EQ(outcome.exit_code, 2) << args;
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 1) << args << ": " << outcome.out;
  }
}

TEST(CollectCommandLine, HelpListsEveryOption) {
  const Outcome outcome = collect("--help");
  EXPECT_EQ(outcome.exit_code, 0);
  for (const char* option : {"--output", "--time", "--unit", "--no-tls", "--no-product-logs", "--no-application-log",
                             "--no-security-log", "--machine", "--help", "--redact", "--json", "--version"}) {
    EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
