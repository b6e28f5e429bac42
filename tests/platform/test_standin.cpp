#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "temp_machine.h"

namespace sorrel::platform {
namespace {

using testing::standin_powershell;
using testing::standin_system32;
using testing::TempMachine;

const std::string kAnswers = R"({
  "ansi_code_page": 1252,
  "absent_tools": ["wevtutil.exe"],
  "commands": [
    {"program": "powershell.exe", "command": "(Get-Tpm).TpmPresent", "stdout": "True\r\n"},
    {"program": "powershell.exe", "command_pattern": "Get-Net\\w+ -IfIndex \\d+", "stdout": "adapter ${MACHINE}\n", "exit_code": 4},
    {"program": "powershell.exe", "command_pattern": "Get-Date.*", "stdout": "${NOW}|${NOW+30}|${NOW-2.5}|${NOWX}"},
    {"program": "powershell.exe", "command": "Slow", "delay_ms": 5000},
    {"program": "powershell.exe", "command": "Text", "stdout": "caf\u00e9 \u65e5\n", "stderr": "warn\r\nline2\r"},
    {"program": "w32tm.exe", "args": ["/query", "/source"], "stdout": "time.windows.com,0x9\r\n"},
    {"program": "w32tm.exe", "args_pattern": ["/query", "/st.*"], "stdout": "Source: x\n", "exit_code": 0},
    {"program": "w32tm.exe", "args": ["/export", "out"], "writes_file": {"arg": 1, "from": "files/event.bin"}},
    {"program": "w32tm.exe", "args_pattern": ["/touch", ".*"], "writes_file": {"arg": 1}}
  ]})";

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // The length is given because the bytes hold a NUL, at which a string made from the bare
    // literal would end after "EVT".
    machine_.machine_json(kAnswers).write("files/event.bin", std::string("EVT\0\x01\xFF", 6));
    host_ = machine_.host();
  }
  CommandResult powershell(const std::string& command, int timeout = 20) const {
    // An entry's command or command_pattern is compared with the text after -Command, not with the
    // switches before it.
    return host_.commands->run_hidden(standin_powershell(), {"-NoProfile", "-Command", command}, timeout);
  }
  CommandResult w32tm(const std::vector<std::string>& args) const {
    return host_.commands->run_hidden(standin_system32() + "/w32tm.exe", args, 20);
  }
  TempMachine machine_;
  Host host_;
};

TEST_F(StandIn, AnswersTheFirstMatchingEntry) {
  const auto tpm = powershell("(Get-Tpm).TpmPresent");
  ASSERT_EQ(tpm.outcome, CommandOutcome::exited);
  EXPECT_EQ(tpm.exit_code, 0);
  // The entry says "True\r\n"; line ends come back as a bare "\n".
  EXPECT_EQ(tpm.stdout_text, "True\n");
  EXPECT_EQ(tpm.stderr_text, "");

  const auto adapter = powershell("Get-NetAdapter -IfIndex 12");
  EXPECT_EQ(adapter.exit_code, 4);
  // ${MACHINE} stands for the folder of the simulated computer.
  EXPECT_EQ(adapter.stdout_text, "adapter " + machine_.folder().string() + "\n");

  EXPECT_EQ(w32tm({"/query", "/source"}).stdout_text, "time.windows.com,0x9\n");
  EXPECT_EQ(w32tm({"/query", "/status"}).stdout_text, "Source: x\n");
}

TEST_F(StandIn, PatternsMustMatchWholeTextsAndExactEntriesExactly) {
  // Three near misses: text after the end of a pattern, an exact command in another case, and text
  // before the start of a pattern.
  for (const char* command : {"Get-NetAdapter -IfIndex 12 | more", "(get-tpm).tpmpresent", "x Get-Date"}) {
    const auto result = powershell(command);
    EXPECT_EQ(result.exit_code, 1) << command;
    EXPECT_EQ(result.stdout_text, "");
    EXPECT_EQ(result.stderr_text, "no answer for this command on the simulated computer\n");
  }
  // One argument too many, then one too few: the number of arguments has to agree as well.
  EXPECT_EQ(w32tm({"/query", "/source", "/verbose"}).exit_code, 1);
  EXPECT_EQ(w32tm({"/query"}).exit_code, 1);
}

TEST_F(StandIn, ReplacesTheCurrentTime) {
  const double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const auto result = powershell("Get-Date -UFormat %s");
  const double after = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::istringstream parts(result.stdout_text);
  double now = 0, plus = 0, minus = 0;
  char bar = 0;
  // The answer has the form now|now+30|now-2.5|${NOWX}, and bar swallows each separator. ${NOWX}
  // is no known placeholder, so it has to arrive unchanged as the rest.
  parts >> now >> bar >> plus >> bar >> minus >> bar;
  std::string rest;
  parts >> rest;
  EXPECT_GE(now, before - 0.001);
  EXPECT_LE(now, after + 0.001);
  EXPECT_NEAR(plus - now, 30.0, 0.001);
  EXPECT_NEAR(now - minus, 2.5, 0.001);
  EXPECT_EQ(rest, "${NOWX}");
}

TEST_F(StandIn, EncodesInTheCodePageSoTheRunnerDecodes) {
  const auto result = powershell("Text");
  ASSERT_EQ(result.outcome, CommandOutcome::exited);
  // U+65E5 has no place in 1252: it leaves as '?', as Windows writes it.
  EXPECT_EQ(result.stdout_text, "caf\xC3\xA9 ?\n");
  // Both "\r\n" and the lone "\r" at the end become "\n".
  EXPECT_EQ(result.stderr_text, "warn\nline2\n");
}

TEST_F(StandIn, DelayLongerThanTheTimeOutTimesOut) {
  // The entry delays its answer by 5000 ms, well past this time-out.
  const auto result = powershell("Slow", 1);
  EXPECT_EQ(result.outcome, CommandOutcome::timed_out);
  EXPECT_EQ(result.stdout_text, "");
  EXPECT_NE(result.message.find("powershell.exe"), std::string::npos);
}

TEST_F(StandIn, WritesTheNamedFile) {
  // The space in the folder name also checks that such an argument arrives in one piece.
  const auto target = machine_.folder() / "out dir" / "application.evtx";
  std::filesystem::create_directories(target.parent_path());
  ASSERT_EQ(w32tm({"/export", target.string()}).exit_code, 1);  // args differ: "out" expected
  // This entry's writes_file has no "from", so the file is created empty.
  auto result = host_.commands->run_hidden(standin_system32() + "/w32tm.exe", {"/touch", target.string()}, 20);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(std::filesystem::file_size(target), 0u);

  // A second machine takes any path after /export. Its "arg": 1 counts from zero and so means the
  // path, and the target, left empty by /touch, must now hold the six bytes.
  TempMachine second;
  second
      .machine_json(R"({"commands": [{"program": "w32tm.exe", "args_pattern": ["/export", ".*"],
                          "writes_file": {"arg": 1, "from": "files/event.bin"}}]})")
      .write("files/event.bin", std::string("EVT\0\x01\xFF", 6));
  result = second.host().commands->run_hidden(standin_system32() + "/w32tm.exe", {"/export", target.string()}, 20);
  EXPECT_EQ(result.exit_code, 0);
  std::ifstream written(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), std::string("EVT\0\x01\xFF", 6));
}

TEST_F(StandIn, AbsentToolFailsToStart) {
  // A tool listed in absent_tools does not start at all, unlike a command without an answer, which
  // runs and exits with 1.
  const auto result = host_.commands->run_hidden(standin_system32() + "/wevtutil.exe", {"epl", "Application", "x"}, 20);
  EXPECT_EQ(result.outcome, CommandOutcome::failed_to_start);
  EXPECT_FALSE(result.message.empty());
}

TEST_F(StandIn, LogsEveryInvocationAsOneJsonLine) {
  const auto log = machine_.folder() / "standin.log";
  ::setenv("SORREL_STANDIN_LOG", log.c_str(), 1);
  powershell("(Get-Tpm).TpmPresent");
  // No entry answers this call, yet it must be logged, with its quotes escaped so that the line
  // still parses.
  w32tm({"/query", "unanswered \"quoted\""});
  ::unsetenv("SORREL_STANDIN_LOG");
  std::ifstream lines(log);
  std::string line;
  std::vector<nlohmann::json> entries;
  while (std::getline(lines, line)) entries.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0],
            nlohmann::json::parse(
                R"({"program": "powershell.exe", "args": ["-NoProfile", "-Command", "(Get-Tpm).TpmPresent"]})"));
  EXPECT_EQ(entries[1]["program"], "w32tm.exe");
  EXPECT_EQ(entries[1]["args"][1], "unanswered \"quoted\"");
}

// The host refuses such a machine.json when it loads it; the stand-in, which reads the file again
// on every run, still reports a pattern broken after that.
TEST_F(StandIn, BrokenPatternIsReportedOnStandardError) {
  TempMachine broken;
  broken.machine_json(R"({"commands": []})");
  const auto host = broken.host();
  // The pattern is an unclosed group. The host built earlier stays usable, while building a new
  // one from this folder throws.
  broken.machine_json(R"({"commands": [{"program": "powershell.exe", "command_pattern": "("}]})");
  EXPECT_THROW(broken.host(), std::runtime_error);
  const auto result = host.commands->run_hidden(standin_powershell(), {"-Command", "x"}, 20);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.stderr_text.find("does not compile"), std::string::npos) << result.stderr_text;
}

}  // namespace
}  // namespace sorrel::platform
