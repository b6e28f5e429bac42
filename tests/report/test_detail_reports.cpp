/*
 * Feeds hand-built records to the report writer and checks the four detail files it leaves in the
 * run folder: credential providers, network, TLS and policy. Whole reports are compared with
 * golden files, while the policy rules are checked one value at a time by searching the written
 * text for a run of lines. A last group makes each writer fail, by a folder in the file's place or
 * by a missing run folder. Each test writes first and reads the file back afterwards, through the
 * helpers of the shared fixture.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "report/report_fixture.h"
#include "support/case_printing.h"

namespace sorrel::testing {
namespace {

// Fixes the third argument at false for the providers and filters listed here.
Value provider(const std::string& guid, const std::string& name) { return make_provider_entry(guid, name, false); }

// The counts are set by hand and not derived from the arrays. sorrel_found is 2 although just one
// listed provider has Sorrel in its name, so keep the numbers as they are unless the golden file
// changes with them.
Value full_cred_providers() {
  Value cred = Value::object();
  cred["total"] = 2;
  cred["filters"] = 1;
  cred["sorrel_found"] = 2;
  // The second conflict has only a guid and a name, without the third text given to the first, so
  // the writer meets both shapes.
  cred["conflicts"] = Value::array({make_conflict_entry("{AAAA-1}", "Other Token CP", "Known conflicting GUID"),
                                    Value{{"guid", "{BBBB-2}"}, {"name", "Legacy Filter"}}});
  cred["all_providers"] =
      Value::array({provider("{6A0F93C2-1B5E-4D7A-9E21-C4B7D0A38F15}", "Sorrel Credential Provider"),
                    provider("{AAAA-1}", "Other Token CP")});
  cred["all_filters"] = Value::array({provider("{BBBB-2}", "Legacy Filter")});
  return cred;
}

// Values that are easily mistaken for missing ones are included on purpose: a route metric of 0
// and nla_enabled set to false. The SSID has a non-ASCII letter, so the golden file also covers
// the encoding.
Value full_network_info() {
  return Value::parse(R"json({
    "default_route": {"interface_index": 12, "interface_alias": "Ethernet", "next_hop": "192.168.1.1", "route_metric": 0},
    "gateway": {"ip_address": "192.168.1.1", "state": "Reachable"},
    "adapter": {"name": "Ethernet", "description": "Intel(R) Ethernet Connection", "status": "Up", "link_speed": "1 Gbps"},
    "wireless": {"Name": "Wi-Fi", "State": "connected", "SSID": "Büro-Netz"},
    "rdp": {"enabled": true, "nla_enabled": false},
    "proxy": {"system_proxy": "proxy:8080", "browser_proxy": "No Browser Proxy"}
  })json");
}

// The sections exist but are empty, and the route holds an error text in place of its fields. The
// two rdp flags are the reverse of those in the full record, so between them the golden files show
// each flag both on and off.
Value sparse_network_info() {
  return Value::parse(R"json({
    "default_route": {"error": "Get-NetRoute failed"}, "gateway": {}, "adapter": {}, "wireless": {},
    "rdp": {"enabled": false, "nla_enabled": true}, "proxy": {}
  })json");
}

// enabled has three states, true, false and null, where null means not configured. TLS 1.3 goes
// further and has no status at all, so the writer has to cope with the missing key.
Value tls_info() {
  return Value::parse(R"json({
    "SSL 2.0": {"enabled": false, "status": "Disabled"},
    "SSL 3.0": {"enabled": false, "status": "Disabled by default"},
    "TLS 1.0": {"enabled": null, "status": "Not configured (using system default)"},
    "TLS 1.1": {"enabled": true, "status": "Enabled by default"},
    "TLS 1.2": {"enabled": true, "status": "Enabled"},
    "TLS 1.3": {"enabled": null}
  })json");
}

// The 4 is the registry type REG_DWORD. DontDisplayLastUserName has a text and no type, the shape
// of a policy that is not configured, which differs from a policy missing from the record.
Value policy_info() {
  Value policy = Value::object();
  policy["HideFastUserSwitching"] = make_registry_value_entry(1u, 4);
  policy["DontDisplayLastUserName"] = Value{{"value", "Not configured"}};
  policy["EnableLUA"] = make_registry_value_entry(0u, 4);
  policy["ConsentPromptBehaviorAdmin"] = make_registry_value_entry(5u, 4);
  policy["ConsentPromptBehaviorUser"] = make_registry_value_entry(3u, 4);
  policy["DisableCAD"] = make_registry_value_entry(0u, 4);
  return policy;
}

// Splits at CR LF and requires the text to end with one. "a\r\nb\r\n" gives a and b and leaves
// start at 6, the size; "a\r\nb" gives only a and leaves start at 3 of 4, which records a failure.
// The lines found so far are returned in either case, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The next search runs after the body has moved start past the line break, so it does not find
  // the same one again.
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// Adds nothing of its own; it gives the suite its name and is the common base of the two
// parameterised fixtures below.
class DetailReportTest : public ReportTest {};

TEST_F(DetailReportTest, CredentialProvidersWithConflicts) {
  writer().write_credprov_file(run_folder.string(), full_cred_providers());
  expect_golden(run_folder / "credprov.txt", "credprov_conflicts.txt");
}

// An empty object has none of the keys, counts included, so the writer must supply a default for
// each one it prints.
TEST_F(DetailReportTest, CredentialProvidersEmpty) {
  writer().write_credprov_file(run_folder.string(), Value::object());
  expect_golden(run_folder / "credprov.txt", "credprov_empty.txt");
}

TEST_F(DetailReportTest, NetworkEverythingPresent) {
  writer().write_network_file(run_folder.string(), full_network_info());
  expect_golden(run_folder / "NetworkSettings.txt", "network_full.txt");
}

TEST_F(DetailReportTest, NetworkFailedRouteEmptyWirelessRdpOff) {
  writer().write_network_file(run_folder.string(), sparse_network_info());
  expect_golden(run_folder / "NetworkSettings.txt", "network_sparse.txt");
}

TEST_F(DetailReportTest, TlsProtocols) {
  writer().write_tls_file(run_folder.string(), tls_info());
  expect_golden(run_folder / "TLSSettings.txt", "tls.txt");
}

TEST_F(DetailReportTest, PolicyAnalysis) {
  writer().write_policy_file(run_folder.string(), policy_info());
  expect_golden(run_folder / "SorrelPolicyAnalysis.txt", "policy.txt");
}

// With no entries at all, value and type print as None and REG_NONE, not as "Not configured",
// which needs an entry that says so.
TEST_F(DetailReportTest, PolicyUnreadableKeyGivesNoneAndRegNone) {
  writer().write_policy_file(run_folder.string(), Value::object());
  // The positions are counted from 0 and lie four apart, so a line added to any earlier section
  // shifts the later ones. at() throws when the file is shorter than expected.
  const auto lines = lines_of(read_bytes(run_folder / "SorrelPolicyAnalysis.txt"));
  EXPECT_EQ(lines.at(5), "  - Status: Disabled (Value: None, Type: REG_NONE)");
  EXPECT_EQ(lines.at(9), "  - Status: Disabled (Value: None, Type: REG_NONE)");
  // A missing value falls on the side of UAC being enabled; the numeric 0 is what gives Disabled
  // in the cases below.
  EXPECT_EQ(lines.at(13), "  - UAC Status: Enabled (EnableLUA = None)");
  EXPECT_EQ(lines.at(17), "  - Status: Ctrl+Alt+Del is NOT required before logon.");
}

// Each policy value against the status lines its section writes.
struct PolicyCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and made of
  // letters, digits or underscores.
  const char* label;
  const char* policy;
  Value entry;
  // These lines must follow one another directly in the file, in this order.
  std::vector<std::string> expected;
};
// Without a printer of its own, GoogleTest shows a struct parameter as raw bytes.
SORREL_PRINT_CASE_AS(PolicyCase, c.label)

class PolicyLineTest : public DetailReportTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyLineTest, StatusLines) {
  const PolicyCase& test = GetParam();
  // Just one policy is set, so the other sections print their None lines. Those can resemble the
  // line under test, which is why some cases include the section's heading.
  Value policy = Value::object();
  policy[test.policy] = test.entry;
  writer().write_policy_file(run_folder.string(), policy);
  const std::string text = read_bytes(run_folder / "SorrelPolicyAnalysis.txt");
  std::string expected;
  // Joining with CR LF makes the search cover line ends as well. A final empty string adds a blank
  // line: for FusZero the text must run from heading to status to blank line, which proves that no
  // Impact line follows.
  for (const auto& line : test.expected) expected += line + "\r\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

const std::string IMPACT_SWITCH = "  - Impact: May affect Sorrel's behavior when switching users.";

// The number and its type both matter. A DWORD 1 enables fast user switching, but the text "1"
// reports Disabled; likewise EnableLUA as the text "0" still reads Enabled, and DisableCAD as the
// text "0" reads NOT required. The lines print the value itself, so number and text look alike
// there.
INSTANTIATE_TEST_SUITE_P(
    Values, PolicyLineTest,
    ::testing::Values(
        PolicyCase{"FusZero",
                   "HideFastUserSwitching",
                   make_registry_value_entry(0u, 4),
                   {"Fast User Switching", "  - Status: Disabled (Value: 0, Type: REG_DWORD)", ""}},
        PolicyCase{"FusOne",
                   "HideFastUserSwitching",
                   make_registry_value_entry(1u, 4),
                   {"  - Status: Enabled (Value: 1, Type: REG_DWORD)", IMPACT_SWITCH}},
        PolicyCase{"FusOneAsText",
                   "HideFastUserSwitching",
                   make_registry_value_entry("1", 1),
                   {"Fast User Switching", "  - Status: Disabled (Value: 1, Type: REG_SZ)", ""}},
        PolicyCase{"FusNotConfigured",
                   "HideFastUserSwitching",
                   Value{{"value", "Not configured"}},
                   {"Fast User Switching", "  - Status: Not configured.", ""}},
        PolicyCase{
            "LastUserOne",
            "DontDisplayLastUserName",
            make_registry_value_entry(1u, 4),
            {"  - Status: Enabled (Value: 1, Type: REG_DWORD)", "  - Impact: May affect Sorrel's user experience."}},
        PolicyCase{"LastUserUnknownType",
                   "DontDisplayLastUserName",
                   make_registry_value_entry(2u, 99),
                   {"  - Status: Disabled (Value: 2, Type: Unknown(99))"}},
        PolicyCase{
            "LuaOne", "EnableLUA", make_registry_value_entry(1u, 4), {"  - UAC Status: Enabled (EnableLUA = 1)"}},
        PolicyCase{"LuaZero",
                   "EnableLUA",
                   make_registry_value_entry(0u, 4),
                   {"  - UAC Status: Disabled (EnableLUA = 0). This is a security risk."}},
        PolicyCase{"LuaZeroAsText",
                   "EnableLUA",
                   make_registry_value_entry("0", 1),
                   {"  - UAC Status: Enabled (EnableLUA = 0)"}},
        PolicyCase{
            "LuaNotConfigured", "EnableLUA", Value{{"value", "Not configured"}}, {"  - UAC Status: Not configured."}},
        PolicyCase{"CadZero",
                   "DisableCAD",
                   make_registry_value_entry(0u, 4),
                   {"  - Status: Ctrl+Alt+Del is required before logon."}},
        PolicyCase{"CadOne",
                   "DisableCAD",
                   make_registry_value_entry(1u, 4),
                   {"  - Status: Ctrl+Alt+Del is NOT required before logon."}},
        PolicyCase{"CadZeroAsText",
                   "DisableCAD",
                   make_registry_value_entry("0", 1),
                   {"  - Status: Ctrl+Alt+Del is NOT required before logon."}},
        PolicyCase{"CadNotConfigured",
                   "DisableCAD",
                   Value{{"value", "Not configured"}},
                   {"Secure Logon (Ctrl+Alt+Del)", "  - Status: Not configured."}}),
    [](const auto& info) { return std::string(info.param.label); });

// A report that cannot be created fails with its path, whichever writer it is.
using WriteOne = void (*)(const ReportWriter&, const std::string&);
struct FailureCase {
  const char* label;
  // Must be the name that write creates. The folder put in its place would otherwise block
  // nothing, and the test would end at "no failure".
  const char* file_name;
  // A plain function pointer, so the lambdas in the list below cannot capture anything.
  WriteOne write;
};
SORREL_PRINT_CASE_AS(FailureCase, c.label)

class DetailWriteFailureTest : public DetailReportTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DetailWriteFailureTest, FileTakenByFolderFailsNamingThePath) {
  const FailureCase& test = GetParam();
  // A folder of the same name cannot be opened as a file for writing, which forces the failure
  // without depending on permissions.
  std::filesystem::create_directory(run_folder / test.file_name);
  try {
    test.write(writer(), run_folder.string());
    FAIL() << "no failure";
  } catch (const std::runtime_error& failure) {
    // The full path is required, not just the file name, so the message tells which run folder was
    // affected.
    EXPECT_NE(std::string(failure.what()).find((run_folder / test.file_name).string()), std::string::npos)
        << failure.what();
  }
}

TEST_P(DetailWriteFailureTest, MissingRunFolderFails) {
  const FailureCase& test = GetParam();
  // The writer must not create a missing run folder by itself. Only the exception type is checked
  // here, not its text.
  EXPECT_THROW(test.write(writer(), (root / "gone").string()), std::runtime_error);
}

// The record is an empty object each time, so the failure has to come from the file and not from
// the data.
INSTANTIATE_TEST_SUITE_P(
    Writers, DetailWriteFailureTest,
    ::testing::Values(
        FailureCase{"Credprov", "credprov.txt",
                    [](const ReportWriter& w, const std::string& dir) { w.write_credprov_file(dir, Value::object()); }},
        FailureCase{"Network", "NetworkSettings.txt",
                    [](const ReportWriter& w, const std::string& dir) { w.write_network_file(dir, Value::object()); }},
        FailureCase{"Tls", "TLSSettings.txt",
                    [](const ReportWriter& w, const std::string& dir) { w.write_tls_file(dir, Value::object()); }},
        FailureCase{"Policy", "SorrelPolicyAnalysis.txt",
                    [](const ReportWriter& w, const std::string& dir) { w.write_policy_file(dir, Value::object()); }}),
    [](const auto& info) { return std::string(info.param.label); });

// The full report goes first and the empty one second, so text left over from the first, whether
// by appending or by overwriting without truncating, would break the comparison.
TEST_F(DetailReportTest, RewritingReplacesTheOldFile) {
  writer().write_credprov_file(run_folder.string(), full_cred_providers());
  writer().write_credprov_file(run_folder.string(), Value::object());
  expect_golden(run_folder / "credprov.txt", "credprov_empty.txt");
}

}  // namespace
}  // namespace sorrel::testing
