/*
 * Checks how the Application and Security logs are exported one after the other: the arguments of
 * each run, the verdict on its outcome and the progress lines. A scripted runner hands out
 * prepared results in order and starts no process. It also records each call, so a test can
 * compare the command line as well as the returned pair. The time window reaches the tool as a
 * number of milliseconds inside the query, so the tests compare that text exactly.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "log_fixtures.h"
#include "logs/event_log_export.h"

namespace sorrel {
namespace {

using platform::CommandOutcome;
using platform::CommandResult;

// Answers each wevtutil run with the next scripted result and remembers what it was asked.
// Stands in for the console tool only to reach outcomes a real run gives rarely.
class ScriptedRunner : public platform::CommandRunner {
 public:
  explicit ScriptedRunner(std::vector<CommandResult> answers) : answers_(std::move(answers)) {}
  CommandResult run_hidden(const std::string& program, const std::vector<std::string>& args,
                           int timeout_seconds) const override {
    // Recorded before anything can throw, so a run that fails is still listed among the calls.
    calls.push_back({program, args, timeout_seconds});
    // Running out of answers counts as a broken runner. An empty list therefore makes the very
    // first run throw, which the "runner fails" case uses.
    if (next_ >= answers_.size()) throw std::runtime_error("pipe broke");
    return answers_[next_++];
  }

  struct Call {
    std::string program;
    std::vector<std::string> args;
    int timeout_seconds;
  };
  // Mutable, like the position below, because run_hidden is const in the interface but has to keep
  // track of its calls.
  mutable std::vector<Call> calls;

 private:
  std::vector<CommandResult> answers_;
  mutable std::size_t next_ = 0;
};

// A run that came to its end; the exit code is 64 bits wide so that an unsigned 32-bit Windows
// code fits without turning negative.
CommandResult exited(std::int64_t code, std::string stderr_text = "") {
  CommandResult result;
  result.outcome = CommandOutcome::exited;
  result.exit_code = code;
  result.stderr_text = std::move(stderr_text);
  return result;
}

// A run without an exit code of its own, such as a time-out or a failed start; the message says
// why.
CommandResult ended(CommandOutcome outcome, std::string message) {
  CommandResult result;
  result.outcome = outcome;
  result.message = std::move(message);
  return result;
}

// The pair holds application first and security second. A log that was not asked for is false,
// just like one that failed.
struct ExportCase {
  const char* name;
  bool application;
  bool security;
  std::vector<CommandResult> answers;
  std::pair<bool, bool> exported;
  std::vector<std::string> lines;
};

TEST(ExportEventLogs, JudgesEachRunAndGoesOnToTheNext) {
  // Lines are compared exactly and in order. Error text is trimmed, so "\n  Access is denied.\n\n"
  // fits on the line of its exit code. 3221225477 has to stay positive; as a signed 32-bit number
  // it would read -1073741819. A failure of the first log never keeps the second from running.
  const std::vector<ExportCase> cases = {
      {"both exported",
       true,
       true,
       {exited(0), exited(0)},
       {true, true},
       {"  Exporting Application logs...", "  Exporting Security logs..."}},
      {"application fails with an exit code, security still runs",
       true,
       true,
       {exited(5, "\n  Access is denied.\n\n"), exited(0)},
       {false, true},
       {"  Exporting Application logs...", "  ERROR: Application log export failed (exit 5): Access is denied.",
        "  Exporting Security logs..."}},
      {"a Windows exit code above 2^31 in decimal as the unsigned DWORD",
       true,
       false,
       {exited(3221225477, "crashed")},
       {false, false},
       {"  Exporting Application logs...", "  ERROR: Application log export failed (exit 3221225477): crashed"}},
      {"time-out",
       false,
       true,
       {ended(CommandOutcome::timed_out, "wevtutil.exe timed out after 60 s")},
       {false, false},
       {"  Exporting Security logs...", "  ERROR: Security log export timed out."}},
      {"tool missing",
       true,
       false,
       {ended(CommandOutcome::failed_to_start, "The system cannot find the file specified.")},
       {false, false},
       {"  Exporting Application logs...",
        "  ERROR: Application log export failed: The system cannot find the file specified."}},
      {"runner fails",
       true,
       false,
       {},
       {false, false},
       {"  Exporting Application logs...", "  ERROR: Application log export failed: pipe broke"}},
      {"none asked for", false, false, {}, {false, false}, {}},
  };
  for (const auto& c : cases) {
    ScriptedRunner runner(c.answers);
    CollectionParams params;
    params.export_app_logs = c.application;
    params.export_sec_logs = c.security;
    std::vector<std::string> lines;
    const auto exported = export_windows_event_logs(runner, "C:\\Windows\\System32\\wevtutil.exe", "run", params,
                                                    [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(exported, c.exported) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
    for (const auto& call : runner.calls) {
      EXPECT_EQ(call.program, "C:\\Windows\\System32\\wevtutil.exe") << c.name;
      EXPECT_EQ(call.timeout_seconds, 60) << c.name;
      // at() throws if the argument list is too short, where plain indexing would read past its
      // end.
      EXPECT_TRUE(std::filesystem::path(call.args.at(3)).is_absolute()) << c.name;  // "run" is relative
    }
  }
}

// The bound is text because one of the expected values does not fit into a 64-bit integer.
struct QueryCase {
  const char* value;
  const char* unit;
  const char* bound;
};

TEST(ExportEventLogs, PassesTheWindowAndTheOutputFileAsSingleArguments) {
  // Whole numbers are multiplied by the unit: 2 days are 2 x 86400000 = 172800000. Blanks around a
  // number are ignored, so " 3 " hours give 10800000. Empty or fractional input counts as 24 of
  // the chosen unit, which is 2073600000 for days and 86400000 for hours. The last case,
  // 99999999999999999999 x 3600000, must come out exactly instead of overflowing.
  const std::vector<QueryCase> cases = {
      {"2", "Day(s)", "172800000"},
      {"1.5", "Day(s)", "2073600000"},
      {"", "Day(s)", "2073600000"},
      {"1.5", "Hour(s)", "86400000"},
      {"0", "Hour(s)", "0"},
      {" 3 ", "Hour(s)", "10800000"},
      {"99999999999999999999", "Hour(s)", "359999999999999999996400000"},
  };
  testing::TempFolder folder;
  for (const auto& c : cases) {
    ScriptedRunner runner({exited(0), exited(0)});
    CollectionParams params;
    params.time_value = c.value;
    params.time_unit = c.unit;
    export_windows_event_logs(runner, "wevtutil.exe", folder.str(), params, [](const std::string&) {});
    ASSERT_EQ(runner.calls.size(), 2U);
    // The query contains spaces and a "<", so it has to stay one element of the argument list.
    const std::string query = std::string("/q:*[System[TimeCreated[timediff(@SystemTime) <= ") + c.bound + "]]]";
    EXPECT_EQ(runner.calls[0].args,
              (std::vector<std::string>{"epl", "application", query, (folder.path() / "application.evtx").string(),
                                        "/overwrite:true"}))
        << c.value << " " << c.unit;
    EXPECT_EQ(runner.calls[1].args[1], "security");
    EXPECT_EQ(runner.calls[1].args[3], (folder.path() / "security.evtx").string());
  }
}

// A recorded reproduction names the window's start; the typed time then does not count.
TEST(ExportEventLogs, WindowFromAStartIsTheMillisecondsSinceItRoundedUp) {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::from_time_t(1700000000);
  // A part of a millisecond is rounded up, so 1500 ms and 1 microsecond become 1501 and the window
  // still reaches its start. A start 5 seconds in the future gives 0, not a negative bound.
  const struct {
    system_clock::duration before;
    const char* bound;
  } cases[] = {
      {minutes(12), "720000"}, {milliseconds(1500) + microseconds(1), "1501"}, {seconds(0), "0"}, {-seconds(5), "0"}};
  testing::TempFolder folder;
  for (const auto& c : cases) {
    ScriptedRunner runner({exited(0), exited(0)});
    CollectionParams params;
    // These typed 3 days would give 259200000; since no case expects that number, they show that
    // the start takes precedence.
    params.time_value = "3";
    params.time_unit = "Day(s)";
    params.window_start = now - c.before;
    params.export_sec_logs = false;
    export_windows_event_logs(
        runner, "wevtutil.exe", folder.str(), params, [](const std::string&) {}, now);
    ASSERT_EQ(runner.calls.size(), 1U);
    EXPECT_EQ(runner.calls[0].args[2],
              std::string("/q:*[System[TimeCreated[timediff(@SystemTime) <= ") + c.bound + "]]]");
  }
}

}  // namespace
}  // namespace sorrel
