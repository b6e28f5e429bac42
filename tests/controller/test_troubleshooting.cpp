/*
 * Drives the controller's repair actions (re-checking Bluetooth, restarting its service,
 * re-checking connectivity) and its section drawing against a simulated computer. Each test gives
 * a RepairBench scripted PowerShell answers, asks the summary for one action and drains the
 * recording view until a status line carries a verdict. Only then does it look at the texts shown,
 * the sections stored in the collected data, the drawings made and the commands run. The actions
 * finish while the view is drained, so checks placed before the wait could see a half-done state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/sorrel_support_tool_controller.h"
#include "support/case_printing.h"
#include "support/probe_machine.h"
#include "support/recording_view.h"

namespace sorrel {
namespace {

using testing::powershell_answer;
using testing::ProbeMachine;
using testing::RecordingView;

// The first, second and fourth texts are patterns, with the dollar sign and the brace escaped so
// that they match literally, and a trailing .* that takes in the rest of the script.
constexpr const char* BLUETOOTH_PROBE = "\\$selectedAdapter = .*";
constexpr const char* REENABLE = "\\$radio = Get-PnpDevice .*";
constexpr const char* RESTART = "Restart-Service bthserv -Force -ErrorAction Stop";
constexpr const char* CONNECTIVITY = "try \\{.*";
const std::string NAME = "Generic Bluetooth Radio";

// Prints the JSON that the probe script would print for one radio. The LMP number is a Value so
// that a case can also pass null, as a radio without a readable version gives.
std::string radio(const std::string& status, const Value& lmp) {
  return Value({{"FriendlyName", NAME}, {"Status", status}, {"LmpVersion", lmp}}).dump(4) + "\n";
}

// A probe answer that changes with each call: the first item, then the next, the last repeating.
Value probe_sequence(const std::vector<std::string>& outputs) {
  // Each text becomes its own stdout entry under a single command entry, so successive probes move
  // through the list. A separate command entry per text would not express an order.
  Value answers = Value::array();
  for (const auto& out : outputs) answers.push_back({{"stdout", out}});
  return {{"program", "powershell.exe"}, {"command_pattern", BLUETOOTH_PROBE}, {"answers", answers}};
}

// A controller on a simulated computer, with a recording view playing the window.
struct RepairBench {
  // Members are destroyed in reverse order, so the bench lets go of its controller before the view
  // it reports to and the machine its commands run on.
  ProbeMachine machine;
  std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
  std::shared_ptr<SorrelSupportToolController> controller;

  explicit RepairBench(const Value& commands, const std::optional<std::string>& registry = std::nullopt)
      : machine("commands-healthy", commands, Value::object(), registry) {
    // One collector supplies the host and the tools and also serves as both collector and probes.
    // Everything the controller does therefore lands on the same simulated machine, where the
    // bench can observe it.
    auto collector = std::make_shared<DiagnosticsCollector>(machine.collector());
    ControllerServices services;
    services.host = collector->host();
    services.tools = collector->tools();
    services.collector = collector;
    services.probes = collector;
    controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
  }

  // The status texts the named line received, after draining until one of them is a verdict.
  std::vector<std::string> texts_until_verdict(const std::string& line) {
    // The space belongs to the prefix: it separates the view method's name from its text, and
    // keeps a method whose name merely starts the same from matching.
    const std::string prefix = line + " ";
    const auto texts = [this, prefix] {
      std::vector<std::string> found;
      for (const auto& call : view->calls) {
        if (call.rfind(prefix, 0) == 0) found.push_back(call.substr(prefix.size()));
      }
      return found;
    };
    // A verdict opens with a check mark, a warning sign or a cross. Progress texts such as
    // "Checking..." open with none of them, so the wait goes on past them.
    const auto is_verdict = [](const std::string& text) {
      return text.rfind("\u2713", 0) == 0 || text.rfind("\u26a0", 0) == 0 || text.rfind("\u2717", 0) == 0;
    };
    // The newest text has to be the verdict, not just some text in the list. If none arrives the
    // expectation fails without ending the test, and the texts seen so far are still returned for
    // the caller's comparison.
    EXPECT_TRUE(view->drain_until([&] {
      const auto seen = texts();
      return !seen.empty() && is_verdict(seen.back());
    }));
    return texts();
  }

  // Searches the script text, which is the last argument of a run. The fragment is plain text and
  // not a pattern, so callers write the dollar sign unescaped. Runs without arguments are skipped
  // because back() needs at least one element.
  bool ran(const std::string& fragment) const {
    for (const auto& run : machine.standin_runs()) {
      const auto& args = run["args"];
      if (!args.empty() && args.back().get<std::string>().find(fragment) != std::string::npos) return true;
    }
    return false;
  }
};

// One re-check: what the probes print in turn, what the re-enabling script answers, and what the
// user and the record must end up with.
struct RecheckCase {
  std::string name;
  std::vector<std::string> probe_outputs;
  std::optional<Value> reenable;  // the script's answer; nullopt: it must not run
  std::vector<std::string> texts;
  std::string stored_status;
};
SORREL_PRINT_CASE_AS(RecheckCase, c.name)

class BluetoothRecheck : public ::testing::TestWithParam<RecheckCase> {};

// The list of texts is compared in full, so a missing or extra progress text fails the case just
// as a wrong verdict does.
TEST_P(BluetoothRecheck, ReenablesOnlyWhenNeededStoresTheLastProbeAndShowsItsVerdict) {
  const RecheckCase& c = GetParam();
  Value commands = Value::array({probe_sequence(c.probe_outputs)});
  if (c.reenable) commands.push_back(*c.reenable);
  RepairBench bench(commands);
  // A section the re-check has no business with, stored first so that the redraw can be shown to
  // use the whole record and not just the Bluetooth part.
  bench.controller->collected_data().store("system_info", {{"os", "Windows 11"}});

  bench.controller->summary().recheck_bt_status();
  EXPECT_EQ(bench.texts_until_verdict("set_bt_action_status"), c.texts);
  // Checks both directions: the script must have run when the case supplies an answer for it, and
  // must not have run when the case has none.
  EXPECT_EQ(bench.ran("$radio = Get-PnpDevice"), c.reenable.has_value());
  EXPECT_EQ(bench.controller->collected_data().section("bluetooth_info")["status"], c.stored_status);
  // The Overview is drawn again before the verdict, from the record holding the new section.
  ASSERT_FALSE(bench.view->drawn.empty());
  // Reading back() relies on the assertion above, which ends the test if nothing was drawn.
  EXPECT_EQ(bench.view->drawn.back()["bluetooth_info"]["status"], c.stored_status);
  EXPECT_EQ(bench.view->drawn.back()["system_info"]["os"], "Windows 11");
}

// NOW_OK is built from NAME at start-up, so it has to stay below NAME in this file: strings at
// namespace scope are initialised in the order they are defined.
const std::string NOT_DETECTED = "\u2717 Adapter still not detected \u2014 further investigation may be needed.";
const std::string NOW_OK = "\u2713 Adapter is now OK \u2014 " + NAME + " (v5.0)";
const std::string DEVICE_MANAGER_ADVICE = ". Try Device Manager or restart the machine.";

// The first probe's status decides the path. An empty output or "OK" ends in a verdict at once,
// while "Error" or "Unknown" runs the script first. In ComesBackAfterReenabling the first probe
// prints Error, the script prints Done, the second probe prints OK with LMP 9, and the verdict
// reads v5.0. In StillFailingAfterReenabling the single answer repeats, so Error is found twice.
// An adapter that is OK gets a warning when LMP 5 puts it at v3.0, and also when its version is
// unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, BluetoothRecheck,
    ::testing::Values(
        RecheckCase{"NoAdapter", {""}, std::nullopt, {"Checking...", NOT_DETECTED}, "No Bluetooth adapter found"},
        RecheckCase{"WorkingFive", {radio("OK", 9)}, std::nullopt, {"Checking...", NOW_OK}, "OK"},
        RecheckCase{"WorkingThree",
                    {radio("OK", 5)},
                    std::nullopt,
                    {"Checking...", "\u26a0 Adapter is OK but below v4.0 \u2014 " + NAME + " (v3.0)"},
                    "OK"},
        RecheckCase{"WorkingVersionUnknown",
                    {radio("OK", nullptr)},
                    std::nullopt,
                    {"Checking...", "\u26a0 Adapter is OK but below v4.0 \u2014 " + NAME + " (Unable to determine)"},
                    "OK"},
        RecheckCase{"ComesBackAfterReenabling",
                    {radio("Error", 9), radio("OK", 9)},
                    powershell_answer(REENABLE, "Done\n"),
                    {"Checking...", "Re-enabling adapter...", NOW_OK},
                    "OK"},
        RecheckCase{"StillFailingAfterReenabling",
                    {radio("Error", 9)},
                    powershell_answer(REENABLE, "Done\n"),
                    {"Checking...", "Re-enabling adapter...",
                     "\u2717 Adapter status is 'Error' \u2014 further investigation may be needed."},
                    "Error"},
        // The script's failure wins although the second probe finds the radio working.
        RecheckCase{
            "ScriptFailed",
            {radio("Error", 9), radio("OK", 9)},
            powershell_answer(REENABLE, "  Failed: Access is denied \n"),
            {"Checking...", "Re-enabling adapter...", "\u2717 Failed: Access is denied" + DEVICE_MANAGER_ADVICE},
            "OK"},
        RecheckCase{
            "ScriptFoundNoRadio",
            {radio("Unknown", 9)},
            powershell_answer(REENABLE, "NoAdapter\n"),
            {"Checking...", "Re-enabling adapter...", "\u2717 Could not re-enable adapter" + DEVICE_MANAGER_ADVICE},
            "Unknown"}),
    [](const auto& info) { return info.param.name; });

// One service restart: how the command ends and the texts that must follow from it.
struct RestartCase {
  std::string name;
  Value answer;
  std::vector<std::string> texts;
};
SORREL_PRINT_CASE_AS(RestartCase, c.name)

class BluetoothRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(BluetoothRestart, ReportsTheVerdictAndChangesNothingStored) {
  const RestartCase& c = GetParam();
  // The probe reports OK while the record below says Error. If the verification stored its
  // finding, the comparison with the earlier section would show it.
  RepairBench bench(Value::array({c.answer, probe_sequence({radio("OK", 9)})}));
  bench.machine.runner().shorten_matching = "Restart-Service";
  const Value before = {{"adapter_found", true}, {"status", "Error"}};
  bench.controller->collected_data().store("bluetooth_info", before);

  bench.controller->summary().restart_bt_service();
  EXPECT_EQ(bench.texts_until_verdict("set_bt_action_status"), c.texts);
  EXPECT_EQ(bench.controller->collected_data().section("bluetooth_info"), before);
  // A restart touches only its status line. Unlike the re-check, it must not draw the Overview
  // again.
  EXPECT_TRUE(bench.view->drawn.empty());
}

const std::string RESTART_ADVICE = ". Try re-enabling the adapter or restarting the machine.";

// Only a successful restart goes on to the verifying probe. On failure the error output is trimmed
// and quoted, and one that holds nothing but white space, as in FailedSilently, becomes "Unknown
// error". A timeout has its own wording without the "Failed to restart service" part.
INSTANTIATE_TEST_SUITE_P(
    Cases, BluetoothRestart,
    ::testing::Values(RestartCase{"Restarted",
                                  powershell_answer(RESTART, ""),
                                  {"Restarting Bluetooth service...", "Service restarted. Verifying...", NOW_OK}},
                      RestartCase{
                          "FailedWithMessage",
                          powershell_answer(RESTART, "", 1, "  Restart-Service : Cannot stop service 'bthserv'.\n"),
                          {"Restarting Bluetooth service...",
                           "\u2717 Failed to restart service: Restart-Service : Cannot stop service 'bthserv'." +
                               RESTART_ADVICE}},
                      RestartCase{"FailedSilently",
                                  powershell_answer(RESTART, "", 1, " \n"),
                                  {"Restarting Bluetooth service...",
                                   "\u2717 Failed to restart service: Unknown error" + RESTART_ADVICE}},
                      RestartCase{"TimedOut",
                                  powershell_answer(RESTART, "", 0, "", 3000),
                                  {"Restarting Bluetooth service...", "\u2717 Operation timed out" + RESTART_ADVICE}}),
    [](const auto& info) { return info.param.name; });

// Runs both repairs on one bench and reads the time limits that the runner was asked for.
TEST(RepairTimeouts, RestartAsksForThirtySecondsReenableForTwenty) {
  // Exit code 1 ends the restart without its verifying probe, and the Error status makes the
  // re-check go on to the re-enabling script, so both commands under test really run.
  RepairBench bench(Value::array(
      {powershell_answer(RESTART, "", 1), probe_sequence({radio("Error", 9)}), powershell_answer(REENABLE, "Done\n")}));
  bench.controller->summary().restart_bt_service();
  bench.texts_until_verdict("set_bt_action_status");
  bench.controller->summary().recheck_bt_status();
  // Removes the restart's verdict from the list, so that the wait below can end only on the
  // verdict of the re-check.
  bench.view->calls.clear();
  bench.texts_until_verdict("set_bt_action_status");
  std::vector<int> timeouts;
  for (const auto& run : bench.machine.runner().runs) {
    const std::string& command = run.args.back();
    // Picks out the two repair commands by their script text. The probes also appear among the
    // runs, with limits of their own, and are passed over.
    if (command.find("Restart-Service") != std::string::npos || command.find("$radio") != std::string::npos) {
      timeouts.push_back(run.timeout_seconds);
    }
  }
  EXPECT_EQ(timeouts, (std::vector<int>{30, 20}));
}

std::string registry_with_host(const std::optional<std::string>& host) {
  std::string text =
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv]\n";
  if (host) text += "\"Host\"=\"" + *host + "\"\n";
  return text;
}

// The body is a text inside the outer JSON, even when it is JSON itself, so dump escapes its
// quotes and the reader has to parse twice.
std::string ping_reply(int code, const std::string& body) {
  return Value({{"StatusCode", code}, {"Body", body}}).dump(4) + "\n";
}

// One bench taken through one or more re-checks in a row, with a verdict expected after each.
struct ConnectivityCase {
  std::string name;
  std::optional<std::string> host;    // in the registry
  std::vector<std::string> replies;   // the ping's answers, in turn
  std::vector<std::string> verdicts;  // after each recheck
  Value stored_host;                  // sorrel_info's host afterwards; null: left as it was
};
SORREL_PRINT_CASE_AS(ConnectivityCase, c.name)

class ConnectivityRecheck : public ::testing::TestWithParam<ConnectivityCase> {};

TEST_P(ConnectivityRecheck, StoresTheSectionAndTheHostAndShowsTheVerdict) {
  const ConnectivityCase& c = GetParam();
  // An empty list of replies is fine for the cases whose host is missing or refused, because they
  // get their verdict without a ping.
  Value answers = Value::array();
  for (const auto& reply : c.replies) answers.push_back({{"stdout", reply}});
  RepairBench bench(
      Value::array({{{"program", "powershell.exe"}, {"command_pattern", CONNECTIVITY}, {"answers", answers}}}),
      registry_with_host(c.host));
  // A collection run has just emptied the record and stored its first sections.
  bench.controller->collected_data().reset();
  // The old host shows whether the re-check replaced it, and the installed flag shows that the
  // other fields of the section survive the update.
  bench.controller->collected_data().store("sorrel_info", {{"installed", true}, {"host", "old.sorrel.test"}});

  for (const auto& verdict : c.verdicts) {
    // Each round starts with an empty list, so the comparison holds only this round's two texts.
    // In FailsThenPasses the second round would otherwise still contain the 503 verdict.
    bench.view->calls.clear();
    bench.controller->summary().recheck_connectivity();
    EXPECT_EQ(bench.texts_until_verdict("set_conn_action_status"), (std::vector<std::string>{"Checking...", verdict}));
  }
  const Value sorrel_info = bench.controller->collected_data().section("sorrel_info");
  EXPECT_EQ(sorrel_info["installed"], true);
  EXPECT_EQ(sorrel_info["host"], c.stored_host.is_null() ? Value("old.sorrel.test") : c.stored_host);
  // The outcome is stored even when no ping was possible, so the section exists in every case.
  EXPECT_FALSE(bench.controller->collected_data().section("connectivity").is_null());
  // The list now holds the calls of the last round only, and the progress text must come before
  // everything else in it, including the redraw.
  EXPECT_EQ(bench.view->calls.front(), "set_conn_action_status Checking...");
  EXPECT_NE(std::find(bench.view->calls.begin(), bench.view->calls.end(), "render overview"), bench.view->calls.end());
}

// A reply that counts as connected needs both the OK stat and a time that is not zero.
const std::string PONG = R"({"stat": "OK", "response": {"time": 1700000000}})";

// In "HTTP 503: HTTP 503" the first part is the code and the second the error text, which merely
// repeats the code when the reply gives no message. Without a usable host there is no code, so
// only the error text follows the dash.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectivityRecheck,
    ::testing::Values(
        ConnectivityCase{
            "Connected", "api.sorrel.test", {ping_reply(200, PONG)}, {"\u2713 Connected"}, "api.sorrel.test"},
        ConnectivityCase{"ServiceUnavailable",
                         "api.sorrel.test",
                         {ping_reply(503, "")},
                         {"\u2717 Failed \u2014 HTTP 503: HTTP 503"},
                         "api.sorrel.test"},
        ConnectivityCase{"FailsThenPasses",
                         "api.sorrel.test",
                         {ping_reply(503, ""), ping_reply(200, PONG)},
                         {"\u2717 Failed \u2014 HTTP 503: HTTP 503", "\u2713 Connected"},
                         "api.sorrel.test"},
        ConnectivityCase{
            "NoHostConfigured", std::nullopt, {}, {"\u2717 Failed \u2014 Sorrel host not configured"}, nullptr},
        // Refused by the probe, still recorded as read so that the card shows what is configured.
        ConnectivityCase{"HostNotAHostName",
                         "api.sorrel.test/evil path",
                         {},
                         {"\u2717 Failed \u2014 Sorrel host not configured"},
                         "api.sorrel.test/evil path"}),
    [](const auto& info) { return info.param.name; });

// The re-check must also work on a record that has no sorrel_info yet: it creates the section with
// the host alone and leaves the other sections untouched.
TEST(ConnectivityRecheckRecord, MakesTheProductSectionWhenThereIsNone) {
  RepairBench bench(Value::array(), registry_with_host("api.sorrel.test"));
  bench.controller->collected_data().store("system_info", {{"os", "Windows 11"}});
  bench.controller->summary().recheck_connectivity();
  // Which verdict comes is of no interest here. The wait only makes sure that the re-check has
  // finished before the record is read.
  bench.texts_until_verdict("set_conn_action_status");
  EXPECT_EQ(bench.controller->collected_data().section("sorrel_info"), Value({{"host", "api.sorrel.test"}}));
  EXPECT_EQ(bench.controller->collected_data().section("system_info"), Value({{"os", "Windows 11"}}));
}

// Whether a section is drawn depends on the record as a whole being empty or not, not on that
// section's own data.
TEST(SummarySections, DrawThePlaceholderUntilARunStoredSomething) {
  RepairBench bench(Value::array());
  bench.view->options.export_tls = false;
  // Shows the five sections in a fixed order and returns a copy of the calls, so the result stays
  // valid when the next round clears the list.
  const auto show_all = [&] {
    bench.view->calls.clear();
    bench.controller->summary().show_section("overview");
    bench.controller->summary().show_section("registry_info");
    bench.controller->summary().show_section("network_info");
    bench.controller->summary().show_section("cred_providers");
    bench.controller->summary().show_section("policy_info");
    return bench.view->calls;
  };
  EXPECT_EQ(show_all(), std::vector<std::string>(5, "show_summary_placeholder"));
  // One stored section is enough: all five now render, including the four for which nothing was
  // stored.
  bench.controller->collected_data().store("policy_info", {{"EnableLUA", {{"value", 1}}}});
  EXPECT_EQ(show_all(), (std::vector<std::string>{"render overview", "render registry_info", "render network_info",
                                                  "render cred_providers", "render policy_info"}));
  // The section drawn last is handed the whole record and not just its own part.
  EXPECT_EQ(bench.view->drawn.back(), bench.controller->collected_data().snapshot());
  // The Network section follows the TLS box as it is ticked now.
  bench.view->options.export_tls = true;
  // Index 2 is the Network section, the third one that show_all asks for.
  EXPECT_EQ(show_all()[2], "render network_info tls");

  bench.view->calls.clear();
  // The last section shown was Network's neighbour policy_info, yet opening the tab draws the
  // Overview.
  bench.controller->summary().show_summary_tab();
  EXPECT_EQ(bench.view->calls, (std::vector<std::string>{"ensure_summary_tab", "render overview"}));
}

}  // namespace
}  // namespace sorrel
