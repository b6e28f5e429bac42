// The headless collector's --record mode, run as a real process on a copy of the demo computer.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/collect_fixture.h"
#include "diagnostics/records.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* MARKER = "SorrelSupportRecording.json";

struct RecordRun {
  TempDir dir;
  fs::path machine = copy_demo_machine(dir);
  fs::path output = dir.path() / "out";
  fs::path marker = machine / "ProgramData" / "Sorrel Security" / MARKER;

  std::vector<std::string> args(std::vector<std::string> more) const {
    std::vector<std::string> all = {"--machine", machine.string(), "--output", output.string()};
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
  std::string archive_entry(const std::string& name) const {
    const auto archives = entries_of(output, ".zip");
    if (archives.size() != 1) return "(no single archive)";
    const fs::path unpacked = dir.path() / "unpacked";
    if (!unpack(archives.front(), unpacked)) return "(cannot unpack)";
    const fs::path file = unpacked / name;
    return fs::exists(file) ? read_file_bytes(file) : "(missing)";
  }
};

// Starts the collector without waiting; its output goes to `log`.
pid_t start_collect(const std::vector<std::string>& args, const fs::path& log) {
  std::vector<char*> argv{const_cast<char*>(SORREL_COLLECT_EXE)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::string log_path = log.string();
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

bool wait_for(const std::function<bool()>& done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(RecordCommandLine, RecordsCollectsAndPutsEverythingBack) {
  RecordRun run;
  const fs::path json = run.dir.path() / "outcome.json";
  const CollectOutcome outcome = run_collect(run.args({"--record", "1", "--network-trace", "--json", json.string()}));
  ASSERT_EQ(outcome.exit_code, 0) << outcome.out;
  const auto raised = outcome.out.find("Log level set to: trace");
  const auto stopped = outcome.out.find("Recording stopped at ");
  const auto restored = outcome.out.find("Log level set to: debug");
  ASSERT_NE(raised, std::string::npos) << outcome.out;
  ASSERT_NE(stopped, std::string::npos) << outcome.out;
  ASSERT_NE(restored, std::string::npos) << outcome.out;
  EXPECT_LT(raised, stopped);
  EXPECT_LT(stopped, restored);
  EXPECT_NE(outcome.out.find("(time limit of 1 second reached)"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("  Network trace stopped"), std::string::npos) << outcome.out;
  EXPECT_FALSE(fs::exists(run.marker));
  EXPECT_EQ(run.archive_entry("NetworkTrace.etl"), read_file_bytes(run.machine / "Traces" / "NetworkTrace.etl"));
  EXPECT_NE(run.archive_entry("Recording.txt").find("Started: "), std::string::npos);
  const Value document = Value::parse(read_file_bytes(json));
  EXPECT_EQ(document["status"], "complete");
}

TEST(RecordCommandLine, BadRecordOptionsExitTwo) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--record", "0"},
                                             {"--record", "abc"},
                                             {"--record", "86401"},
                                             {"--record", "-5"},
                                             {"--record"},
                                             {"--network-trace"},
                                             {"--record", "5", "--network-trace=yes"}}) {
    const CollectOutcome outcome = run_collect(args);
    EXPECT_EQ(outcome.exit_code, 2) << ::testing::PrintToString(args) << outcome.out;
  }
}

TEST(RecordCommandLine, RecordingThatCannotStartExitsOne) {
  RecordRun run;
  Value json = Value::parse(read_file_bytes(run.machine / "machine.json"));
  json["environment"].erase("ProgramData");
  write_file_bytes(run.machine / "machine.json", json.dump(2));
  const CollectOutcome outcome = run_collect(run.args({"--record", "5"}));
  EXPECT_EQ(outcome.exit_code, 1) << outcome.out;
  EXPECT_NE(outcome.out.find("ERROR: Recording not started: "), std::string::npos) << outcome.out;
  EXPECT_TRUE(entries_of(run.output, ".zip").empty());
}

TEST(RecordCommandLine, InterruptStopsEarlyAndStillCollects) {
  RecordRun run;
  const fs::path log = run.dir.path() / "collect.log";
  const pid_t child = start_collect(run.args({"--record", "600"}), log);
  ASSERT_TRUE(wait_for([&] { return read_file_bytes(log).find("Recording since ") != std::string::npos; }));
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  const std::string out = read_file_bytes(log);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("Log level set to: debug"), std::string::npos) << out;
  EXPECT_EQ(entries_of(run.output, ".zip").size(), 1u) << out;
  EXPECT_FALSE(fs::exists(run.marker));
}

TEST(RecordCommandLine, KilledProcessIsPutRightByTheNextStart) {
  RecordRun run;
  const fs::path log = run.dir.path() / "collect.log";
  const fs::path standin_log = run.dir.path() / "standin.jsonl";
  ::setenv("SORREL_STANDIN_LOG", standin_log.c_str(), 1);
  const pid_t child = start_collect(run.args({"--record", "600", "--network-trace"}), log);
  ASSERT_TRUE(wait_for([&] { return read_file_bytes(log).find("Recording since ") != std::string::npos; }))
      << read_file_bytes(log);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(run.marker));
  EXPECT_NE(read_file_bytes(run.marker).find("\"restore_level\": \"debug\""), std::string::npos);

  // The next start, an ordinary collection, puts back the level and stops the trace first.
  const CollectOutcome next = run_collect(run.args({"--no-application-log", "--no-security-log"}));
  ::unsetenv("SORREL_STANDIN_LOG");
  EXPECT_EQ(next.exit_code, 0) << next.out;
  const auto notice = next.out.find("A recording did not end (started ");
  const auto restored = next.out.find("Log level set to: debug");
  const auto run_start = next.out.find("Starting diagnostic collection...");
  ASSERT_NE(notice, std::string::npos) << next.out;
  ASSERT_NE(restored, std::string::npos) << next.out;
  EXPECT_LT(notice, restored);
  EXPECT_LT(restored, run_start);
  EXPECT_NE(read_file_bytes(standin_log).find(R"({"program":"pktmon.exe","args":["stop"]})"), std::string::npos)
      << read_file_bytes(standin_log);
  EXPECT_FALSE(fs::exists(run.marker));
}

}  // namespace
}  // namespace sorrel::testing
