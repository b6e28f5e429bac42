/*
 * Drives the controller against a simulated computer loaded from machines/demo-repairs and follows
 * two repairs from fault to cure. Each test probes a section directly to see the fault, starts the
 * recheck through the summary part, waits for the verdict among the recorded view calls, then
 * reads the collected data for the new state. The order counts, since the direct probe uses up the
 * host's one 503 answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controller/collection_steps.h"
#include "controller/sorrel_support_tool_controller.h"
#include "support/recording_view.h"

namespace sorrel {
namespace {

// The second demo computer shows each repair succeeding: a radio that is not OK until it is
// re-enabled, and an API host that answers 503 once.
class DemoRepairs : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Host host = platform::make_simulated_host(SORREL_SOURCE_DIR "/machines/demo-repairs");
    view = std::make_shared<testing::RecordingView>();
    controller = std::make_shared<SorrelSupportToolController>(view->ports(),
                                                               make_services(host, resolve_tool_paths(*host.facts)));
  }

  // The last text the named status line received once a verdict arrived.
  std::string verdict_of(const std::string& line) {
    // Each pass rescans all recorded calls, so last ends as the newest text of that line. The
    // space after the name keeps out a status line whose name merely begins the same.
    std::string last;
    EXPECT_TRUE(view->drain_until([&] {
      for (const auto& call : view->calls) {
        if (call.rfind(line + " ", 0) == 0) last = call.substr(line.size() + 1);
      }
      // Text without one of these leading signs counts as progress and keeps the wait going.
      return last.rfind("\u2713", 0) == 0 || last.rfind("\u26a0", 0) == 0 || last.rfind("\u2717", 0) == 0;
    }));
    return last;
  }

  std::shared_ptr<testing::RecordingView> view;
  std::shared_ptr<SorrelSupportToolController> controller;
};

TEST_F(DemoRepairs, RadioComesBackAfterReenabling) {
  const DiagnosticsCollectorInterface& probes = *controller->services().probes;
  EXPECT_EQ(probe_section(probes, "bluetooth_info")["status"], "Error");
  controller->summary().recheck_bt_status();
  EXPECT_EQ(verdict_of("set_bt_action_status").rfind("\u2713 Adapter is now OK", 0), 0U);
  EXPECT_EQ(controller->collected_data().section("bluetooth_info")["status"], "OK");
}

TEST_F(DemoRepairs, ConnectionFailsOnceThenPasses) {
  const DiagnosticsCollectorInterface& probes = *controller->services().probes;
  const Value first = probe_section(probes, "connectivity");
  EXPECT_EQ(first["status"], "Failed");
  EXPECT_EQ(first["code"], 503);
  controller->summary().recheck_connectivity();
  EXPECT_EQ(verdict_of("set_conn_action_status").rfind("\u2713", 0), 0U);
  EXPECT_EQ(controller->collected_data().section("connectivity")["status"], "Connected");
}

}  // namespace
}  // namespace sorrel
