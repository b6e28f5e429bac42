/*
 * Checks how the answer to the ping becomes a connectivity record, and that no ping is sent
 * without a valid host. The table cases feed one PowerShell answer each through
 * check_sorrel_connectivity and compare the resulting status, code and error. Separate tests cover
 * the healthy path with its time limit, the timeout, and hosts that fail validation. For those
 * hosts the time check is called as well, since its skew measurement depends on the same host.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_printing.h"
#include "support/probe_machine.h"

namespace sorrel {
namespace {

using testing::powershell_answer;
using testing::ProbeMachine;

constexpr const char* CONNECTIVITY = "try \\{.*";
// Marks an expected error whose wording comes from a library or the system and may change. The
// test then asks only for some text.
constexpr const char* ANY_ERROR = "<any message>";

struct ConnectivityCase {
  std::string name;
  Value answer;    // the wrapper's output for this case
  Value expected;  // `error` ANY_ERROR: a message from outside, only checked to be non-empty
};
SORREL_PRINT_CASE_AS(ConnectivityCase, c.name)

std::string reply(const Value& fields) { return fields.dump(4) + "\n"; }

// A reply whose HTTP exchange succeeded, so the verdict hangs on the body alone. The body is
// passed as text because the wrapper delivers it unparsed.
std::string reply_200(const std::string& body) { return reply({{"StatusCode", 200}, {"Body", body}}); }

// The record without a code, for failures where no HTTP status was obtained or the reply could not
// be interpreted. The overload below adds the code; the difference matters because whole records
// are compared.
Value failed(const std::string& error) { return {{"status", "Failed"}, {"error", error}}; }

Value failed(int code, const std::string& error) { return {{"status", "Failed"}, {"code", code}, {"error", error}}; }

// The table is built on the first call and kept for the rest of the run, so returning a reference
// to it is valid.
const std::vector<ConnectivityCase>& connectivity_cases() {
  // The cases follow the order of the decision. A non-zero exit without output gives the trimmed
  // error output. A null, zero or missing code gives the reply's Error if it is a non-empty text,
  // else a fixed message. Any other code than 200 gives "HTTP" and the number. With 200 the body
  // must parse, say OK and carry a time that is neither zero nor empty. A value of the wrong type,
  // such as a list for the body or "200" as text, gives a message without a code.
  static const std::vector<ConnectivityCase> cases = {
      {"ExitWithStandardError",
       powershell_answer(CONNECTIVITY, "", 1, "  Invoke-WebRequest : The operation has timed out.\n"),
       failed("Invoke-WebRequest : The operation has timed out.")},
      {"ExitWithoutStandardError", powershell_answer(CONNECTIVITY, "", 1), failed("PowerShell error")},
      {"NullCodeWithError",
       powershell_answer(CONNECTIVITY, reply({{"StatusCode", nullptr},
                                              {"Body", ""},
                                              {"Error", "The remote name could not be resolved: 'api.sorrel.test'"}})),
       failed("The remote name could not be resolved: 'api.sorrel.test'")},
      {"NullCodeWithEmptyError",
       powershell_answer(CONNECTIVITY, reply({{"StatusCode", nullptr}, {"Body", ""}, {"Error", ""}})),
       failed("No HTTP response received")},
      {"ZeroCodeWithoutError", powershell_answer(CONNECTIVITY, reply({{"StatusCode", 0}, {"Body", ""}})),
       failed("No HTTP response received")},
      {"MissingCodeWithError", powershell_answer(CONNECTIVITY, reply({{"Body", ""}, {"Error", "Unable to connect"}})),
       failed("Unable to connect")},
      {"ErrorThatIsNotText", powershell_answer(CONNECTIVITY, reply({{"StatusCode", nullptr}, {"Error", 42}})),
       failed("No HTTP response received")},
      {"HtmlBody", powershell_answer(CONNECTIVITY, reply_200("<html><body>Captive portal</body></html>")),
       failed(200, "Non-JSON response from /auth/v2/ping")},
      {"StatNotOk",
       powershell_answer(CONNECTIVITY, reply_200(R"({"stat":"FAIL","code":40301,"message":"Access forbidden"})")),
       failed(200, "Unexpected response body from /auth/v2/ping")},
      {"TimeZero", powershell_answer(CONNECTIVITY, reply_200(R"({"stat":"OK","response":{"time":0}})")),
       failed(200, "Unexpected response body from /auth/v2/ping")},
      {"TimeMissing", powershell_answer(CONNECTIVITY, reply_200(R"({"stat":"OK","response":{}})")),
       failed(200, "Unexpected response body from /auth/v2/ping")},
      {"TimeEmptyText", powershell_answer(CONNECTIVITY, reply_200(R"({"stat":"OK","response":{"time":""}})")),
       failed(200, "Unexpected response body from /auth/v2/ping")},
      {"ResponseMissing", powershell_answer(CONNECTIVITY, reply_200(R"({"stat":"OK"})")),
       failed(200, "Unexpected response body from /auth/v2/ping")},
      {"BodyFieldMissing", powershell_answer(CONNECTIVITY, reply({{"StatusCode", 200}})),
       failed(200, "Unexpected response body from /auth/v2/ping")},
      {"BodyNotAnObject", powershell_answer(CONNECTIVITY, reply_200("[1, 2, 3]")), failed(ANY_ERROR)},
      {"ResponseNotAnObject", powershell_answer(CONNECTIVITY, reply_200(R"({"stat":"OK","response":"soon"})")),
       failed(ANY_ERROR)},
      {"BodyNotText", powershell_answer(CONNECTIVITY, reply({{"StatusCode", 200}, {"Body", {{"stat", "OK"}}}})),
       failed(ANY_ERROR)},
      {"Unauthorized", powershell_answer(CONNECTIVITY, reply({{"StatusCode", 401}, {"Body", ""}, {"Error", ""}})),
       failed(401, "HTTP 401")},
      {"Unavailable", powershell_answer(CONNECTIVITY, reply({{"StatusCode", 503}, {"Body", ""}, {"Error", ""}})),
       failed(503, "HTTP 503")},
      {"CodeAsText", powershell_answer(CONNECTIVITY, reply({{"StatusCode", "200"}, {"Body", "{}"}})),
       failed(ANY_ERROR)},
      {"OutputNotJson", powershell_answer(CONNECTIVITY, "Invoke-WebRequest : garbage\n"), failed(ANY_ERROR)},
      {"OutputNotAnObject", powershell_answer(CONNECTIVITY, "[200]\n"), failed(ANY_ERROR)},
  };
  return cases;
}

class ConnectivityDecisionTest : public ::testing::TestWithParam<ConnectivityCase> {};

TEST_P(ConnectivityDecisionTest, GivesTheRecordOfItsCase) {
  const ConnectivityCase& c = GetParam();
  ProbeMachine machine("commands-healthy", Value::array({c.answer}));
  const Value result = machine.collector().check_sorrel_connectivity();

  // The placeholder stands for no real message, so these cases cannot be compared as whole records
  // and are checked field by field.
  if (c.expected["error"] == ANY_ERROR) {
    EXPECT_EQ(result["status"], "Failed");
    EXPECT_FALSE(result.contains("code")) << result;
    // Has to come before the conversion below, which would throw if the error were missing or not
    // a text.
    ASSERT_TRUE(result.contains("error") && result["error"].is_string()) << result;
    EXPECT_FALSE(result["error"].get<std::string>().empty());
  } else {
    EXPECT_EQ(result, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, ConnectivityDecisionTest, ::testing::ValuesIn(connectivity_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(ConnectivityTest, HealthyHostIsConnectedWithinTwentySeconds) {
  ProbeMachine machine("commands-healthy");
  const Value result = machine.collector().check_sorrel_connectivity();
  EXPECT_EQ(result, Value({{"status", "Connected"}, {"code", 200}}));
  ASSERT_EQ(machine.runner().runs.size(), 1u);
  // The runs were counted just above, so this is the limit of the ping itself and not of some
  // other command.
  EXPECT_EQ(machine.runner().runs[0].timeout_seconds, 20);
}

TEST(ConnectivityTest, TimeOutGivesTheTimeOutMessageWithoutCode) {
  ProbeMachine machine("commands-healthy",
                       Value::array({powershell_answer(CONNECTIVITY, reply_200("{}"), 0, "", 8000)}));
  auto collector = machine.collector();
  machine.runner().shorten_matching = "auth/v2/ping";
  const Value result = collector.check_sorrel_connectivity();
  EXPECT_EQ(result["status"], "Failed");
  EXPECT_FALSE(result.contains("code"));
  EXPECT_FALSE(result.value("error", "").empty());
}

// Without a host that passes validation nothing may reach PowerShell: the host goes into command text.
class ConnectivityWithoutValidHostTest : public ::testing::TestWithParam<std::string> {};

// Asks for both results that depend on the host and then counts the processes started.
TEST_P(ConnectivityWithoutValidHostTest, MakesNoPowerShellRun) {
  std::string registry = "Windows Registry Editor Version 5.00\n";
  // The empty parameter leaves out the product's key altogether, so it stands for a machine where
  // no host can be read.
  if (!GetParam().empty()) {
    registry += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv]\n\"Host\"=\"" + GetParam() + "\"\n";
  }
  ProbeMachine machine("commands-healthy", Value::array(), Value::object(), registry);
  auto collector = machine.collector();

  EXPECT_EQ(collector.check_sorrel_connectivity(),
            Value({{"status", "Failed"}, {"error", "Sorrel host not configured"}}));
  // The time check still reports what the time service says. Only the skew, which needs the host,
  // is left out, and the status names the NTP source as its sole basis.
  const Value time_sync = collector.get_time_sync_info();
  EXPECT_FALSE(time_sync.contains("time_skew_seconds"));
  EXPECT_EQ(time_sync["sync_status"], "Synchronized (NTP source only)");

  EXPECT_EQ(machine.powershell_runs(), 0u);
  EXPECT_EQ(machine.standin_runs().size(), 2u);  // the time service's source and status only
}

// Beside the missing host, these are a name with a port, a name with a path and a text with quotes
// and semicolons. The port and path cases show that only a bare host name is accepted, even where
// the rest would make a sensible URL.
INSTANTIATE_TEST_SUITE_P(Hosts, ConnectivityWithoutValidHostTest,
                         ::testing::Values("", "api.sorrel.test:443", "api.sorrel.test/x", "x'; Stop-Computer; '"));

}  // namespace
}  // namespace sorrel
