/*
 * Runs the collector's probes against a simulated computer loaded from the machines/demo folder
 * and compares their answers with fixed values. One host and one collector serve the whole test,
 * so all probes see the same machine description. Small records are compared whole, so an added or
 * missing key fails as well; the larger ones are checked key by key.
 */
#include <gtest/gtest.h>

#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/tool_paths.h"
#include "platform/host.h"

namespace sorrel {
namespace {

// The demo computer must answer every command these probes send, so that nothing falls back.
TEST(DemoComputerTest, AnswersEveryCommandProbe) {
  const platform::Host host = platform::make_simulated_host(SORREL_SOURCE_DIR "/machines/demo");
  const DiagnosticsCollector collector(host, resolve_tool_paths(*host.facts));

  const Value system = collector.get_system_info();
  EXPECT_EQ(system["os"], "Microsoft Windows 11 Pro, 24H2");
  EXPECT_EQ(system["build"], "10.0.26100");

  const Value time_sync = collector.get_time_sync_info();
  EXPECT_EQ(time_sync["time_source"], "time.windows.com,0x9");
  EXPECT_EQ(time_sync["sync_status"], "Synchronized");
  // Only the key's presence is checked. The record leaves it out when the verdict falls back to
  // the time service, so finding it shows that the API host's reply was used.
  EXPECT_TRUE(time_sync.contains("time_skew_seconds")) << time_sync;

  EXPECT_EQ(collector.get_security_info(),
            Value({{"bitlocker", "On"}, {"antivirus", "Windows Defender"}, {"tpm_present", "True"}}));
  EXPECT_EQ(collector.get_bluetooth_info(), Value({{"adapter_found", true},
                                                   {"adapter_name", "Intel(R) Wireless Bluetooth(R)"},
                                                   {"version", "5.3"},
                                                   {"status", "OK"},
                                                   {"meets_requirement", true}}));

  const Value network = collector.get_network_info();
  // The router's address has to come out of two parts of the record, the default route and the
  // gateway, and both must agree.
  EXPECT_EQ(network["default_route"]["next_hop"], "192.168.178.1");
  EXPECT_EQ(network["gateway"]["ip_address"], "192.168.178.1");
  EXPECT_EQ(network["adapter"]["link_speed"], "866.7 Mbps");
  EXPECT_EQ(network["wireless"]["SSID"], "CONTOSO-CORP");
  EXPECT_EQ(network["rdp"], Value({{"enabled", true}, {"nla_enabled", true}}));
  EXPECT_EQ(network["proxy"],
            Value({{"system_proxy", "proxy.contoso.local:8080"}, {"browser_proxy", "proxy.contoso.local:8080"}}));

  EXPECT_EQ(collector.check_sorrel_connectivity(), Value({{"status", "Connected"}, {"code", 200}}));
}

}  // namespace
}  // namespace sorrel
