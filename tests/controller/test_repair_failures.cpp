/*
 * Drives the Bluetooth recheck, the Bluetooth service restart and the connectivity recheck with
 * scripted probes and a scripted command runner, and compares the texts the status line receives.
 * Each case builds its own FailureBench, sets the script, starts one repair and drains the view
 * until a text opens with a verdict mark. The script has to be set before the repair starts, since
 * its fields are not locked. As the whole list of texts is compared, a case also fixes how far the
 * repair came before it failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller/sorrel_support_tool_controller.h"
#include "support/collection_fakes.h"
#include "support/probe_machine.h"
#include "support/recording_view.h"

// Repairs whose probes or runs fail in every way there is: each ends in its verdict on the status line,
// never in the end of the process.
namespace sorrel {
namespace {

using platform::CommandOutcome;
using platform::CommandResult;
using testing::ProbeMachine;
using testing::RecordingView;

// Probes with scripted answers; the Bluetooth answers come in turn, the last repeating.
class ScriptedProbes : public testing::FakeProbes {
 public:
  std::vector<Value> bluetooth = {Value::object()};
  Value connectivity = Value::object();
  bool bluetooth_breaks = false;
  bool connectivity_breaks = false;

 protected:
  Value answer(const std::string& section, Probe probe) const override {
    if (section == "bluetooth_info") {
      // Thrown ahead of the counter, so a probe that breaks uses up no answer.
      if (bluetooth_breaks) throw std::runtime_error("Bluetooth probe broke");
      std::lock_guard lock(mutex_);
      // With two answers the calls get index 0, then 1, and std::min holds later calls at 1. The
      // list needs at least one entry, since at() throws on an empty one.
      return bluetooth.at(std::min(next_++, bluetooth.size() - 1));
    }
    if (section == "connectivity") {
      if (connectivity_breaks) throw std::runtime_error("connectivity probe broke");
      return connectivity;
    }
    return FakeProbes::answer(section, probe);
  }

 private:
  // Guards the counter, which rechecks may move from another thread; both are mutable because
  // answer() is const.
  mutable std::mutex mutex_;
  mutable std::size_t next_ = 0;
};

// Every PowerShell run ends as scripted, or throws when `breaks`.
class ScriptedRunner : public platform::CommandRunner {
 public:
  CommandResult result;
  bool breaks = false;
  // Program, arguments and time limit are ignored, so all commands of one repair get the same
  // result. A timeout is scripted through the outcome and takes no real time.
  CommandResult run_hidden(const std::string&, const std::vector<std::string>&, int) const override {
    if (breaks) throw std::runtime_error("runner broke");
    return result;
  }
};

// Sets the outcome and the two texts; the other fields keep the defaults of CommandResult.
CommandResult ended(CommandOutcome outcome, std::string message = "", std::string out = "") {
  CommandResult result;
  result.outcome = outcome;
  result.message = std::move(message);
  result.stdout_text = std::move(out);
  return result;
}

struct FailureBench {
  ProbeMachine machine{"commands-healthy"};
  std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
  std::shared_ptr<ScriptedProbes> probes = std::make_shared<ScriptedProbes>();
  std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>();
  std::shared_ptr<SorrelSupportToolController> controller;

  FailureBench() {
    auto collector = std::make_shared<DiagnosticsCollector>(machine.collector());
    ControllerServices services;
    services.host = collector->host();
    // Has to follow the assignment of the host, which brings a runner of its own and would
    // overwrite this one.
    services.host.commands = runner;
    services.tools = collector->tools();
    services.collector = collector;
    services.probes = probes;
    controller = std::make_shared<SorrelSupportToolController>(view->ports(), services);
  }

  // The texts the status line got, once one of them is a verdict.
  std::vector<std::string> texts_until_verdict(const std::string& line) {
    // The view notes a call as its name, a space and the text, so "set_bt_action_status
    // Checking..." gives "Checking...". The space in the prefix keeps a longer name with the same
    // beginning from matching.
    const auto texts = [&] {
      std::vector<std::string> found;
      for (const auto& call : view->calls) {
        if (call.rfind(line + " ", 0) == 0) found.push_back(call.substr(line.size() + 1));
      }
      return found;
    };
    // The last text decides: a check mark, a warning sign or a cross at its start ends the wait,
    // while a progress text such as "Checking..." lets it go on. If no verdict comes, the
    // expectation fails and the texts so far are still returned for comparison.
    EXPECT_TRUE(view->drain_until([&] {
      const auto seen = texts();
      return !seen.empty() && (seen.back().rfind("\u2713", 0) == 0 || seen.back().rfind("\u26a0", 0) == 0 ||
                               seen.back().rfind("\u2717", 0) == 0);
    }));
    return texts();
  }
};

// A present adapter with a bad status sends the recheck on to re-enabling; it does not end in a
// verdict straight away.
const Value NOT_OK = {{"adapter_found", true}, {"status", "Error"}};
const std::string DEVICE_MANAGER = ". Try Device Manager or restart the machine.";

TEST(RepairFailures, BluetoothRecheckEndsInItsVerdict) {
  struct Case {
    std::string label;
    std::vector<Value> probe_answers;
    bool probe_breaks;
    CommandResult run;
    bool run_breaks;
    std::vector<std::string> texts;
  };
  // A run given as {} does not decide its case: the probe breaks first, or the runner throws. In
  // the last case NOT_OK answers the first probe and the second section answers the one after the
  // re-enable run; there the list shows with brackets and quotes, and the bytes as b'5.0' right
  // behind the literal v.
  const std::vector<Case> cases = {
      {"the probe itself fails",
       {NOT_OK},
       true,
       {},
       false,
       {"Checking...", "\u2717 Unexpected error: Bluetooth probe broke"}},
      {"the re-enable run times out",
       {NOT_OK},
       false,
       ended(CommandOutcome::timed_out, "Command timed out after 20 seconds: powershell.exe"),
       false,
       {"Checking...", "Re-enabling adapter...", "\u2717 Operation timed out" + DEVICE_MANAGER}},
      {"PowerShell cannot be started",
       {NOT_OK},
       false,
       ended(CommandOutcome::failed_to_start, "The system cannot find the file specified."),
       false,
       {"Checking...", "Re-enabling adapter...",
        "\u2717 Unexpected error: The system cannot find the file specified."}},
      {"the runner throws",
       {NOT_OK},
       false,
       {},
       true,
       {"Checking...", "Re-enabling adapter...", "\u2717 Unexpected error: runner broke"}},
      // Values reach the verdict in their display form.
      {"bytes and lists in the section",
       {NOT_OK,
        {{"adapter_found", true},
         {"status", "OK"},
         {"meets_requirement", true},
         {"adapter_name", Value::array({"Radio", "Backup"})},
         {"version", Value::binary({53, 46, 48})}}},
       false,
       ended(CommandOutcome::exited, "", "Done\n"),
       false,
       {"Checking...", "Re-enabling adapter...", "\u2713 Adapter is now OK \u2014 ['Radio', 'Backup'] (vb'5.0')"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new bench for each case starts the answer counter at 0 and leaves no earlier texts in the
    // view.
    FailureBench bench;
    bench.probes->bluetooth = c.probe_answers;
    bench.probes->bluetooth_breaks = c.probe_breaks;
    bench.runner->result = c.run;
    bench.runner->breaks = c.run_breaks;
    bench.controller->summary().recheck_bt_status();
    EXPECT_EQ(bench.texts_until_verdict("set_bt_action_status"), c.texts);
  }
}

TEST(RepairFailures, ServiceRestartEndsInItsVerdict) {
  struct Case {
    std::string label;
    CommandResult run;
    bool probe_breaks;
    std::vector<std::string> texts;
  };
  // A run that cannot start ends the repair before any verification. A run that exited is followed
  // by a Bluetooth probe, and the exception from that probe becomes the verdict.
  const std::vector<Case> cases = {
      {"PowerShell cannot be started",
       ended(CommandOutcome::failed_to_start, "Access is denied."),
       false,
       {"Restarting Bluetooth service...", "\u2717 Unexpected error: Access is denied."}},
      {"the verification fails",
       ended(CommandOutcome::exited),
       true,
       {"Restarting Bluetooth service...", "Service restarted. Verifying...",
        "\u2717 Unexpected error: Bluetooth probe broke"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FailureBench bench;
    bench.runner->result = c.run;
    bench.probes->bluetooth_breaks = c.probe_breaks;
    bench.controller->summary().restart_bt_service();
    EXPECT_EQ(bench.texts_until_verdict("set_bt_action_status"), c.texts);
  }
}

TEST(RepairFailures, ConnectivityRecheckEndsInItsVerdict) {
  struct Case {
    std::string label;
    Value section;
    bool probe_breaks;
    std::string verdict;
  };
  // A null error shows as None and a list as ['busy'], while the code looks the same whether it is
  // the number 503 or the text "429".
  const std::vector<Case> cases = {
      {"the probe itself fails", Value::object(), true, "\u2717 Unexpected error: connectivity probe broke"},
      {"fields in their display form",
       {{"status", "Failed"}, {"code", 503}, {"error", nullptr}},
       false,
       "\u2717 Failed \u2014 HTTP 503: None"},
      {"a code that is text and an error list",
       {{"status", "Failed"}, {"code", "429"}, {"error", Value::array({"busy"})}},
       false,
       "\u2717 Failed \u2014 HTTP 429: ['busy']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FailureBench bench;
    bench.probes->connectivity = c.section;
    bench.probes->connectivity_breaks = c.probe_breaks;
    bench.controller->summary().recheck_connectivity();
    EXPECT_EQ(bench.texts_until_verdict("set_conn_action_status"),
              (std::vector<std::string>{"Checking...", c.verdict}));
  }
}

}  // namespace
}  // namespace sorrel
