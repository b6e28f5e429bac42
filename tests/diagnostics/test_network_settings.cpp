/*
 * Checks the wireless, remote desktop and proxy parts of the network information against machines
 * made from prepared command answers, settings and registry text. Where something cannot be read,
 * the collector is expected to give a fixed text or false, and the case tables pin down which one.
 * The browser proxy takes two steps: a command gives the SID of the console user, and the settings
 * are then read from that user's key under HKEY_USERS. The system proxy comes from the WinHTTP
 * configuration instead.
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

// The dollar sign is escaped because these are patterns, where a bare one would mean the end of
// the text. The commands really begin with $w and $user.
constexpr const char* WIRELESS = "\\$w = Get-NetAdapter .*";
constexpr const char* CONSOLE_USER = "\\$user = .*";
// The same SID that the "commands-healthy" answers give for the console user. Cases that leave
// that answer in place depend on the match, since their registry text puts the settings under this
// SID.
constexpr const char* SID = "S-1-5-21-1004336348-1177238915-682003330-1001";

// Returns the keys in the order the record holds them, so a test can check the order directly.
std::vector<std::string> keys_of(const Value& record) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  return keys;
}

TEST(WirelessTest, RecordKeepsTheKeysAndOrderAsPrinted) {
  ProbeMachine machine("commands-healthy");
  const Value wireless = machine.collector().get_network_info()["wireless"];
  // The order is the one printed by the command; sorting would put Name first.
  EXPECT_EQ(keys_of(wireless), (std::vector<std::string>{"SSID", "State", "Name"}));
  EXPECT_EQ(wireless, Value({{"SSID", "Contoso-Corp"}, {"State", "Up"}, {"Name", "Wi-Fi"}}));
}

struct WirelessCase {
  std::string name;
  Value answer;
  Value expected;
};
SORREL_PRINT_CASE_AS(WirelessCase, c.name)

class WirelessOutputTest : public ::testing::TestWithParam<WirelessCase> {};

TEST_P(WirelessOutputTest, FollowsTheWirelessRules) {
  ProbeMachine machine("commands-healthy", Value::array({GetParam().answer}));
  auto collector = machine.collector();
  // Set for each case, but it matters to TimeOut, whose answer is given the extra 8000. The text
  // is a part of the wireless command, so the other queries keep their usual limits.
  machine.runner().shorten_matching = "InterfaceType -eq 71";
  EXPECT_EQ(collector.get_network_info()["wireless"], GetParam().expected);
}

Value status(const char* text) { return {{"Status", text}}; }

// The output is compared as text before it is parsed: "{}" after trimming means no adapter, while
// an empty object spread over two lines parses to an empty record and means no connection. Blank
// output counts as no adapter too. A non-zero exit code discards even a well-formed record. A
// record without an SSID is passed on unchanged.
INSTANTIATE_TEST_SUITE_P(
    Outputs, WirelessOutputTest,
    ::testing::Values(
        WirelessCase{"NoAdapter", powershell_answer(WIRELESS, "{}\n"), status("No wireless interfaces found")},
        WirelessCase{"NoOutput", powershell_answer(WIRELESS, "  \n"), status("No wireless interfaces found")},
        WirelessCase{"EmptyObjectWithBlanks", powershell_answer(WIRELESS, "{\n}\n"), status("No wireless connection")},
        WirelessCase{"NoProfile",
                     powershell_answer(WIRELESS, R"({"Name": "WLAN", "State": "Disconnected"})"),
                     {{"Name", "WLAN"}, {"State", "Disconnected"}}},
        WirelessCase{"NonZeroExit", powershell_answer(WIRELESS, R"({"Name": "WLAN"})", 1, "Get-NetAdapter : error\n"),
                     status("Unable to retrieve wireless info")},
        WirelessCase{"Garbage", powershell_answer(WIRELESS, "WARNING: something\n"),
                     status("Unable to retrieve wireless info")},
        WirelessCase{"NotAnObject", powershell_answer(WIRELESS, "[\"Wi-Fi\"]\n"),
                     status("Unable to retrieve wireless info")},
        WirelessCase{"TimeOut", powershell_answer(WIRELESS, "{}", 0, "", 8000),
                     status("Unable to retrieve wireless info")}),
    [](const auto& info) { return info.param.name; });

// Puts the header line and a blank line in front, as a registry export has them. With no keys the
// result is a valid but empty registry.
std::string registry_with(const std::string& keys) { return "Windows Registry Editor Version 5.00\n\n" + keys; }

// Both headers end with a line break, so a case can append its value lines directly.
const std::string TERMINAL_SERVER = "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Terminal Server]\n";
const std::string RDP_TCP =
    "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Terminal Server\\WinStations\\RDP-Tcp]\n";

struct RdpCase {
  std::string name;
  std::string registry;
  // The expected results, not the registry values: enabled is the reverse of fDenyTSConnections,
  // while nla_enabled follows UserAuthentication.
  bool enabled, nla_enabled;
};
SORREL_PRINT_CASE_AS(RdpCase, c.name)

class RemoteDesktopTest : public ::testing::TestWithParam<RdpCase> {};

TEST_P(RemoteDesktopTest, ReadsBothSwitches) {
  // Here the registry text is given explicitly, so what the case writes decides the outcome.
  ProbeMachine machine("commands-bare", Value::array(), Value::object(), registry_with(GetParam().registry));
  EXPECT_EQ(machine.collector().get_network_info()["rdp"],
            Value({{"enabled", GetParam().enabled}, {"nla_enabled", GetParam().nla_enabled}}));
}

// Remote desktop counts as enabled when fDenyTSConnections is the number 0, so a missing value
// gives false and not true. The type matters as well: the texts "0" and "1" hold the right digits
// but leave both switches false.
INSTANTIATE_TEST_SUITE_P(
    Values, RemoteDesktopTest,
    ::testing::Values(RdpCase{"AllowedWithNla",
                              TERMINAL_SERVER + "\"fDenyTSConnections\"=dword:00000000\n" + RDP_TCP +
                                  "\"UserAuthentication\"=dword:00000001\n",
                              true, true},
                      RdpCase{"Denied", TERMINAL_SERVER + "\"fDenyTSConnections\"=dword:00000001\n", false, false},
                      RdpCase{"NlaOff",
                              TERMINAL_SERVER + "\"fDenyTSConnections\"=dword:00000000\n" + RDP_TCP +
                                  "\"UserAuthentication\"=dword:00000000\n",
                              true, false},
                      RdpCase{"TextValues",
                              TERMINAL_SERVER + "\"fDenyTSConnections\"=\"0\"\n" + RDP_TCP +
                                  "\"UserAuthentication\"=\"1\"\n",
                              false, false},
                      RdpCase{"KeysMissing", "", false, false}),
    [](const auto& info) { return info.param.name; });

// The fault hits the opening of the Terminal Server key alone. The RDP-Tcp key below it is opened
// by its own path, so nla_enabled keeps its value of true from the healthy machine.
TEST(RemoteDesktopTest, UnreadableKeyGivesFalse) {
  ProbeMachine machine("commands-healthy", Value::array(),
                       {{"registry_faults",
                         {{{"key", "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Terminal Server"},
                           {"operation", "open"},
                           {"error", "access_denied"}}}}});
  EXPECT_EQ(machine.collector().get_network_info()["rdp"], Value({{"enabled", false}, {"nla_enabled", true}}));
}

TEST(ProxyTest, HealthyComputerHasBothProxies) {
  ProbeMachine machine("commands-healthy");
  auto collector = machine.collector();
  EXPECT_EQ(
      collector.get_proxy_info().dump(),
      Value({{"system_proxy", "proxy.contoso.test:3128"}, {"browser_proxy", "webproxy.contoso.test:8080"}}).dump());
  EXPECT_EQ(collector._get_console_user_sid(), SID);
  // One run belongs to get_proxy_info and one to the direct call above. So the SID is asked for
  // again each time, and reading the system proxy runs no command.
  ASSERT_EQ(machine.runner().runs.size(), 2u);
  EXPECT_EQ(machine.runner().runs[0].timeout_seconds, 10);
}

// The two helpers return no value, and get_proxy_info turns that into text. The texts differ on
// purpose: direct access is a known state without a proxy, whereas a missing console user leaves
// the browser setting unknown.
TEST(ProxyTest, NoConsoleUserAndDirectAccessGiveTheirTexts) {
  ProbeMachine machine("commands-bare");
  auto collector = machine.collector();
  EXPECT_EQ(collector.get_proxy_info(),
            Value({{"system_proxy", "No System Proxy"}, {"browser_proxy", "Unable to determine"}}));
  EXPECT_EQ(collector._get_console_user_sid(), std::nullopt);
  EXPECT_EQ(collector._get_winhttp_proxy(), std::nullopt);
}

// Places the values in the key of the console user, not in HKEY_CURRENT_USER, because that is
// where the collector looks once it has the SID.
std::string internet_settings(const std::string& values) {
  return registry_with("[HKEY_USERS\\" + std::string(SID) +
                       "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\n" + values);
}

struct BrowserProxyCase {
  std::string name;
  Value extra_commands;
  std::string registry;
  std::string browser_proxy;
};
SORREL_PRINT_CASE_AS(BrowserProxyCase, c.name)

class BrowserProxyTest : public ::testing::TestWithParam<BrowserProxyCase> {};

TEST_P(BrowserProxyTest, ReadsTheConsoleUsersSettings) {
  ProbeMachine machine("commands-healthy", GetParam().extra_commands, Value::object(), GetParam().registry);
  auto collector = machine.collector();
  // Names the console user query by a part of its command, which lets ConsoleUserTimesOut run into
  // its limit.
  machine.runner().shorten_matching = "Win32_ComputerSystem";
  EXPECT_EQ(collector.get_proxy_info()["browser_proxy"], GetParam().browser_proxy);
}

// A proxy is reported when ProxyEnable is 1 and ProxyServer has text. If the key exists but either
// part is missing, the answer is "No Browser Proxy"; if the key or the SID is missing, it is
// "Unable to determine". The output must be a SID as a whole, because with a path behind it the
// lookup would go to a different key. Unlike the wireless query, a non-zero exit code does not
// matter here as long as a SID was printed.
INSTANTIATE_TEST_SUITE_P(
    Settings, BrowserProxyTest,
    ::testing::Values(
        BrowserProxyCase{"SwitchedOff", Value::array(),
                         internet_settings("\"ProxyEnable\"=dword:00000000\n\"ProxyServer\"=\"proxy:8080\"\n"),
                         "No Browser Proxy"},
        BrowserProxyCase{"SwitchMissing", Value::array(), internet_settings("\"ProxyServer\"=\"proxy:8080\"\n"),
                         "No Browser Proxy"},
        BrowserProxyCase{"ServerMissing", Value::array(), internet_settings("\"ProxyEnable\"=dword:00000001\n"),
                         "No Browser Proxy"},
        BrowserProxyCase{"ServerEmpty", Value::array(),
                         internet_settings("\"ProxyEnable\"=dword:00000001\n\"ProxyServer\"=\"\"\n"),
                         "No Browser Proxy"},
        BrowserProxyCase{"HiveNotLoaded", Value::array(), registry_with(""), "Unable to determine"},
        BrowserProxyCase{"ConsoleUserTimesOut", Value::array({powershell_answer(CONSOLE_USER, SID, 0, "", 8000)}),
                         internet_settings("\"ProxyEnable\"=dword:00000001\n\"ProxyServer\"=\"proxy:8080\"\n"),
                         "Unable to determine"},
        BrowserProxyCase{"SidThatIsAPath",
                         Value::array({powershell_answer(CONSOLE_USER, std::string(SID) + "\\Software\\Other\n")}),
                         internet_settings("\"ProxyEnable\"=dword:00000001\n\"ProxyServer\"=\"proxy:8080\"\n"),
                         "Unable to determine"},
        BrowserProxyCase{
            "ConsoleUserQueryFailsWithSid", Value::array({powershell_answer(CONSOLE_USER, std::string(SID) + "\n", 1)}),
            internet_settings("\"ProxyEnable\"=dword:00000001\n\"ProxyServer\"=\"proxy:8080\"\n"), "proxy:8080"}),
    [](const auto& info) { return info.param.name; });

struct WinHttpCase {
  std::string name;
  // Becomes the machine's WinHTTP configuration; null makes the call itself fail.
  Value config;
  std::string system_proxy;
};
SORREL_PRINT_CASE_AS(WinHttpCase, c.name)

class SystemProxyTest : public ::testing::TestWithParam<WinHttpCase> {};

TEST_P(SystemProxyTest, TakesOnlyANamedProxy) {
  ProbeMachine machine("commands-healthy", Value::array(), {{"winhttp_proxy", GetParam().config}});
  EXPECT_EQ(machine.collector().get_proxy_info()["system_proxy"], GetParam().system_proxy);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, SystemProxyTest,
    ::testing::Values(WinHttpCase{"Named", {{"access_type", 3}, {"proxy", "10.1.1.1:8080"}}, "10.1.1.1:8080"},
                      WinHttpCase{"NamedWithoutText", {{"access_type", 3}}, "No System Proxy"},
                      WinHttpCase{"NamedEmpty", {{"access_type", 3}, {"proxy", ""}}, "No System Proxy"},
                      WinHttpCase{
                          "DirectAccessWithText", {{"access_type", 1}, {"proxy", "10.1.1.1:8080"}}, "No System Proxy"},
                      WinHttpCase{"CallFails", nullptr, "No System Proxy"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sorrel
