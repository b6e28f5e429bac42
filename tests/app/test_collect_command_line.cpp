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
  // Each refused before anything is collected (no computer is named: the run would take the demo's).
  for (const char* args :
       {"--bogus", "--unit weeks", "--output", "--no-tls=yes", "stray", "--output ''", "--output=", "--time abc",
        "--time -30", "--time 0", "--time 100001", "--time 1.5", "--time ' 2'", "--time=", "--no-tls --no-tls",
        "--time 2 --time=3", "--output a --output b", "-h --help", "--output \"$(printf 'a\\377b')\""}) {
    const Outcome outcome = collect(args);
    EXPECT_EQ(outcome.exit_code, 2) << args;
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 1) << args << ": " << outcome.out;
  }
}

TEST(CollectCommandLine, MessagesSayWhatIsWrong) {
  struct Case {
    const char* args;
    const char* message;
  };
  for (const Case& c : {Case{"--output ''", "--output needs a folder name"},
                        Case{"--time -30", "--time needs a whole number from 1 to 100000, not '-30'"},
                        Case{"--no-tls --no-tls", "option --no-tls is given twice"},
                        Case{"--output \"$(printf 'a\\377b')\"", "--output 'a\\xFFb' is not valid UTF-8"}}) {
    const Outcome outcome = collect(c.args);
    EXPECT_NE(outcome.out.find(c.message), std::string::npos) << c.args << ": " << outcome.out;
  }
  // The largest window is still taken (then the run fails on the missing computer, not on the option).
  EXPECT_EQ(collect("--time 100000 --machine /nonexistent --no-product-logs").exit_code, 1);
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
