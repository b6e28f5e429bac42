/*
 * Checks the time record: where the computer gets its time, whether its clock is right, and what
 * is reported when a source gives nothing. The collector asks the time service for its source,
 * then the API host for its time. A usable reply decides the verdict by the distance between the
 * two clocks; otherwise the w32tm status text decides it. The helpers script the answers for these
 * steps and supply a clock that stands still, which has to be set before the record is requested.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "diagnostics/clock_skew.h"
#include "support/case_printing.h"
#include "support/probe_machine.h"

namespace sorrel {
namespace {

using testing::powershell_answer;
using testing::ProbeMachine;

// The dollar sign is escaped because it would otherwise match the end of the text instead of the
// variable name in the command.
constexpr const char* PING_TIME = "\\$r = Invoke-WebRequest .*";
constexpr double HOST_TIME = 1760000000.0;

// Builds a scripted answer for "w32tm.exe /query" followed by the given option. The exit code and
// the delay are written only when they are not zero, so a plain answer carries just its output.
Value w32tm_answer(const std::string& query, const std::string& stdout_text, int exit_code = 0, int delay_ms = 0) {
  Value answer = {{"program", "w32tm.exe"}, {"args", {"/query", query}}, {"stdout", stdout_text}};
  if (exit_code != 0) answer["exit_code"] = exit_code;
  if (delay_ms != 0) answer["delay_ms"] = delay_ms;
  return answer;
}

// Nests JSON in JSON: the body is itself JSON text and becomes an escaped string in the outer
// object, so the collector has to parse twice. The code is a Value rather than an int so that a
// case can pass the string "200".
std::string ping_reply(const std::string& body, const Value& code = 200) {
  return Value({{"StatusCode", code}, {"Body", body}}).dump(4) + "\n";
}

// The lambda holds the seconds by value, so it stays valid after this function returns. The cast
// is required because a duration in fractional seconds does not convert to the clock's whole ticks
// by itself.
Clock fixed_clock(double seconds) {
  return [seconds] {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
  };
}

// A registry export with its heading and no keys, so that no API host is configured and the time
// service has to decide.
const std::string NO_HOST_REGISTRY = "Windows Registry Editor Version 5.00\n";

TEST(TimeSyncTest, HealthyComputerAgreesWithTheApiHost) {
  ProbeMachine machine("commands-healthy");
  const Value record = machine.collector().get_time_sync_info();
  EXPECT_EQ(record["time_source"], "time.windows.com,0x9");
  EXPECT_EQ(record["sync_status"], "Synchronized");
  EXPECT_EQ(record["timezone"], "W. Europe Standard Time");
  // Guards the typed read below, and also requires a whole number rather than a fraction.
  ASSERT_TRUE(record["time_skew_seconds"].is_number_integer()) << record;
  // No fixed clock is set here, so the exact skew is not known and a few seconds are allowed. The
  // skew is a distance without a sign, so an upper bound is enough.
  EXPECT_LE(record["time_skew_seconds"].get<std::int64_t>(), 5);

  std::vector<int> timeouts;
  for (const auto& run : machine.runner().runs) timeouts.push_back(run.timeout_seconds);
  EXPECT_EQ(timeouts, (std::vector<int>{10, 20}));  // source, then the API host; the status is not needed
}

TEST(TimeSyncTest, TimeZoneIsTheDaylightNameWhileDaylightSavingIsInEffect) {
  // The third argument overrides keys of the machine description, here the time zone; the command
  // answers stay those of the healthy set.
  ProbeMachine machine("commands-healthy", Value::array(),
                       {{"time_zone",
                         {{"standard_name", "Pacific Standard Time"},
                          {"daylight_name", "Pacific Daylight Time"},
                          {"daylight_in_effect", true}}}});
  EXPECT_EQ(machine.collector().get_time_sync_info()["timezone"], "Pacific Daylight Time");
}

// A signed offset of the local clock and the expected verdict. The expected skew has no sign and
// is rounded to whole seconds.
struct SkewCase {
  double local_minus_host;
  std::string sync_status;
  std::int64_t rounded;
};
SORREL_PRINT_CASE_AS(SkewCase, "local minus host " + std::to_string(c.local_minus_host) + " s")

class ClockSkewTest : public ::testing::TestWithParam<SkewCase> {};

TEST_P(ClockSkewTest, JudgesTheDistanceToTheApiHost) {
  const SkewCase& c = GetParam();
  char body[128];
  // Prints the time without a decimal point, as 1760000000, so the reply holds a JSON integer.
  std::snprintf(body, sizeof body, R"({"stat":"OK","response":{"time":%.0f}})", HOST_TIME);
  ProbeMachine machine("commands-healthy", Value::array({powershell_answer(PING_TIME, ping_reply(body))}));
  auto collector = machine.collector();
  // Has to come before the record is requested; with the real clock the distance to the fixed host
  // time would be arbitrary.
  collector.set_clock(fixed_clock(HOST_TIME + c.local_minus_host));

  const Value record = collector.get_time_sync_info();
  EXPECT_EQ(record["sync_status"], c.sync_status);
  EXPECT_EQ(record["time_skew_seconds"], c.rounded);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, ClockSkewTest,
                         ::testing::Values(SkewCase{0.0, "Synchronized", 0}, SkewCase{120.0, "Synchronized", 120},
                                           SkewCase{120.5, "Not Synchronized", 120},
                                           SkewCase{121.5, "Not Synchronized", 122},
                                           SkewCase{-120.0, "Synchronized", 120},
                                           SkewCase{-3600.25, "Not Synchronized", 3600}));

TEST(ClockSkewTest, RoundsHalvesToEven) {
  // Ties go to the even neighbour, so 0.5 and 2.5 round down and 1.5 rounds up. 2.4999 and 2.5001
  // are no ties and go to the nearest number.
  EXPECT_EQ(round_half_even(0.5), 0.0);
  EXPECT_EQ(round_half_even(1.5), 2.0);
  EXPECT_EQ(round_half_even(2.5), 2.0);
  EXPECT_EQ(round_half_even(2.4999), 2.0);
  EXPECT_EQ(round_half_even(2.5001), 3.0);
  // A distance of 1e300 is far beyond any 64-bit integer, so there is no verdict instead of an
  // overflowing conversion.
  EXPECT_FALSE(judge_clock_skew(0.0, 1e300).has_value());
}

// A reply that gives no usable time leaves the verdict to the time service.
class ApiHostWithoutTimeTest : public ::testing::TestWithParam<Value> {};

TEST_P(ApiHostWithoutTimeTest, FallsBackToTheTimeService) {
  ProbeMachine machine("commands-healthy", Value::array({GetParam()}));
  const Value record = machine.collector().get_time_sync_info();
  EXPECT_EQ(record["sync_status"], "Synchronized (NTP source only)");
  EXPECT_FALSE(record.contains("time_skew_seconds"));
  // The status query has to be the last run, which shows that the service was asked after the API
  // host had failed to give a time.
  EXPECT_EQ(machine.runner().runs.back().args, (std::vector<std::string>{"/query", "/status"}));
}

// A reply can fail at several levels: the command itself, the outer text (no JSON, an array,
// blanks), the status code, or the body inside. A body needs "stat" OK and a numeric "time" within
// a "response" object, so null, "noon" and an array in its place are all refused.
INSTANTIATE_TEST_SUITE_P(
    Replies, ApiHostWithoutTimeTest,
    ::testing::Values(powershell_answer(PING_TIME, "", 1, "Invoke-WebRequest : (503) Server Unavailable.\n"),
                      powershell_answer(PING_TIME, ping_reply(R"({"stat":"OK","response":{"time":1}})", 503)),
                      powershell_answer(PING_TIME, ping_reply(R"({"stat":"FAIL","response":{"time":1}})")),
                      powershell_answer(PING_TIME, ping_reply(R"({"stat":"OK","response":{"time":null}})")),
                      powershell_answer(PING_TIME, ping_reply(R"({"stat":"OK","response":{"time":"noon"}})")),
                      powershell_answer(PING_TIME, ping_reply(R"({"stat":"OK","response":[1]})")),
                      powershell_answer(PING_TIME, ping_reply("<html></html>")),
                      powershell_answer(PING_TIME, ping_reply("[1760000000]")),
                      powershell_answer(PING_TIME, ping_reply("{}", "200")),
                      powershell_answer(PING_TIME, "not json at all\n"), powershell_answer(PING_TIME, "[]\n"),
                      powershell_answer(PING_TIME, "   \n")));

struct StatusCase {
  std::string name;
  Value answer;
  std::string sync_status;
};
SORREL_PRINT_CASE_AS(StatusCase, c.name)

class TimeServiceStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(TimeServiceStatusTest, ReadsTheSourceLine) {
  ProbeMachine machine("commands-healthy", Value::array({GetParam().answer}), Value::object(), NO_HOST_REGISTRY);
  auto collector = machine.collector();
  // Lets the TimeOut case expire with a delay of 8 seconds; the source query does not match the
  // pattern and runs as usual.
  machine.runner().shorten_matching = "/status";
  const Value record = collector.get_time_sync_info();
  EXPECT_EQ(record["sync_status"], GetParam().sync_status);
  EXPECT_FALSE(record.contains("time_skew_seconds"));
}

// The first line that starts with "Source:", blanks before it allowed, decides. In NtpServer the
// CMOS line comes second and is ignored. The CMOS and free-running clocks are the computer's own,
// so they count as not synchronized. "source:" in lower case is not recognized, and a failed,
// empty or late answer gives "Unable to query".
INSTANTIATE_TEST_SUITE_P(
    Outputs, TimeServiceStatusTest,
    ::testing::Values(
        StatusCase{"CmosClock", w32tm_answer("/status", "Stratum: 0\nSource: Local CMOS Clock\n"), "Not Synchronized"},
        StatusCase{"FreeRunning", w32tm_answer("/status", "Stratum: 0\n   Source: Free-Running System Clock\n"),
                   "Not Synchronized"},
        StatusCase{"NtpServer", w32tm_answer("/status", "Source: ntp.contoso.test,0x8\nSource: Local CMOS Clock\n"),
                   "Synchronized (NTP source only)"},
        StatusCase{"NoSourceLine", w32tm_answer("/status", "Leap Indicator: 0(no warning)\nStratum: 3\n"),
                   "Unable to query"},
        StatusCase{"SourceInOtherCase", w32tm_answer("/status", "source: ntp.contoso.test\n"), "Unable to query"},
        StatusCase{"NonZeroExit", w32tm_answer("/status", "Source: ntp.contoso.test\n", 1), "Unable to query"},
        StatusCase{"EmptyOutput", w32tm_answer("/status", ""), "Unable to query"},
        StatusCase{"TimeOut", w32tm_answer("/status", "Source: ntp.contoso.test\n", 0, 8000), "Unable to query"}),
    [](const auto& info) { return info.param.name; });

// The extra keys change the machine description itself, which is how a case removes a tool instead
// of scripting its answer.
struct SourceCase {
  std::string name;
  Value extra_commands;
  Value extra_keys;
  std::string time_source;
};
SORREL_PRINT_CASE_AS(SourceCase, c.name)

class TimeSourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(TimeSourceTest, ReportsTheTimeServiceSource) {
  ProbeMachine machine("commands-healthy", GetParam().extra_commands, GetParam().extra_keys);
  auto collector = machine.collector();
  machine.runner().shorten_matching = "/source";
  // Calls the source lookup alone, so neither the API host nor the status query plays a part in
  // the result.
  EXPECT_EQ(collector.get_time_source(), GetParam().time_source);
}

// Two kinds of failure are kept apart. "Unknown" means that the tool ran to its end but named no
// source, by a non-zero exit code or empty output; "Unable to query" means that it was missing or
// did not finish in time.
INSTANTIATE_TEST_SUITE_P(
    Outputs, TimeSourceTest,
    ::testing::Values(SourceCase{"Trimmed", Value::array({w32tm_answer("/source", "  ntp.contoso.test,0x8 \n\n")}),
                                 Value::object(), "ntp.contoso.test,0x8"},
                      SourceCase{"NonZeroExit",
                                 Value::array({w32tm_answer("/source", "The service has not been started.\n", 1)}),
                                 Value::object(), "Unknown"},
                      SourceCase{"NoOutput", Value::array({w32tm_answer("/source", "")}), Value::object(), "Unknown"},
                      SourceCase{"ToolMissing", Value::array(), {{"absent_tools", {"w32tm.exe"}}}, "Unable to query"},
                      SourceCase{"TimeOut", Value::array({w32tm_answer("/source", "ntp.contoso.test\n", 0, 8000)}),
                                 Value::object(), "Unable to query"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sorrel
