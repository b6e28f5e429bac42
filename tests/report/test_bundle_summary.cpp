// Reading the Summary's record back from a bundle's reports.
#include <gtest/gtest.h>

#include <string>

#include "report/bundle_summary.h"
#include "support/zip_fixture.h"

namespace sorrel::report {
namespace {

// A std::string copy, so that it compares with both record values and plain string fields.
const std::string NOT_IN(NOT_IN_BUNDLE);

// The time is fixed, and the first test expects it back unchanged as collected_at.
std::string message(const std::string& text) { return "12/16/2026 09:08:37 PM - " + text + "\r\n"; }

// Stands before and after each registry listing, so it marks where one section's entries end.
const std::string SEPARATOR = std::string(78, '=') + "\r\n";

// Guards the splitting of a line into name, type and value. In the second entry the name contains
// ": (x)" and the value contains " : (REG_SZ)", so neither the first nor the last bracket after a
// colon is a sufficient rule.
TEST(BundleSummaryReader, RegistryListingsComeBackWithTheirTypesAndValuesWhateverTheNames) {
  // The value column follows the widest type; names may hold ": (" and values may be empty.
  const std::string support_log =
      SEPARATOR + message("Sorrel Registry Keys:") + "\r\n" + "Host        : (REG_SZ)         api.example\r\n" +
      "Odd: (x)    : (REG_EXPAND_SZ)  %ProgramData%\\x : (REG_SZ) y\r\n" + "ProxyHost   : (REG_SZ)         \r\n" +
      "Strange     : (Unknown(42))    5\r\n" + SEPARATOR + message("Sorrel GPO Registry Keys:") +
      "Sorrel not deployed via GPO\r\n" + SEPARATOR;
  BundleReports reports;
  reports.support_log = support_log;
  const BundleSummary summary = summary_from_reports(reports);
  const Value& registry = summary.record["registry_info"];
  ASSERT_TRUE(registry.is_object()) << registry.dump();
  EXPECT_EQ(registry["Host"]["value"], "api.example");
  // Type names come back as Windows registry numbers: REG_SZ is 1, REG_EXPAND_SZ is 2, and
  // Unknown(42) yields the number in its brackets.
  EXPECT_EQ(registry["Host"]["type"], 1);
  EXPECT_EQ(registry["Odd: (x)"]["value"], "%ProgramData%\\x : (REG_SZ) y");
  EXPECT_EQ(registry["Odd: (x)"]["type"], 2);
  EXPECT_EQ(registry["ProxyHost"]["value"], "");
  EXPECT_EQ(registry["Strange"]["type"], 42);
  // No other line of this report gives a host or an installed state, so both are derived from the
  // registry listing.
  EXPECT_EQ(summary.record["sorrel_info"]["host"], "api.example");
  EXPECT_EQ(summary.record["sorrel_info"]["installed"], true);
  // A section that is present but lists no keys gives an empty object, which must stay distinct
  // from the not-in-bundle text.
  EXPECT_TRUE(summary.gpo_registry.is_object() && summary.gpo_registry.empty()) << summary.gpo_registry.dump();
  EXPECT_EQ(summary.collected_at, "12/16/2026 09:08:37 PM");
}

TEST(BundleSummaryReader, WhatNoReportHoldsStaysNotInThisBundle) {
  struct Case {
    const char* name;
    std::string support_log;
  };
  // The binary case passes its length of 7 because the text begins with a NUL, at which a plain C
  // string would end.
  const Case cases[] = {
      {"nothing", ""},
      {"binary", std::string("\0\x01\xff\r\n\n\r", 7)},
      {"one huge line", std::string(4 << 20, 'x')},
      {"lines without a time", "Hostname: PC-1\r\nStatus: Debug\r\n"},
  };
  for (const Case& c : cases) {
    BundleReports reports;
    reports.support_log = c.support_log;
    const BundleSummary summary = summary_from_reports(reports);
    SCOPED_TRACE(c.name);
    // A Hostname line counts even without a time in front; the other three inputs must not produce
    // a computer name.
    EXPECT_EQ(summary.computer, std::string(c.name) == "lines without a time" ? "PC-1" : NOT_IN);
    EXPECT_EQ(summary.record["system_info"]["processor"], NOT_IN);
    EXPECT_EQ(summary.record["sorrel_info"]["installed"], NOT_IN);
    EXPECT_EQ(summary.record["registry_info"], NOT_IN);
    EXPECT_EQ(summary.gpo_registry, NOT_IN);
    EXPECT_EQ(summary.record["tls_info"], NOT_IN);
    EXPECT_EQ(summary.record["cred_providers"]["all_providers"], NOT_IN);
    EXPECT_EQ(summary.record["network_info"]["default_route"]["next_hop"], NOT_IN);
    EXPECT_EQ(summary.record["policy_info"]["EnableLUA"]["value"], NOT_IN);
    EXPECT_EQ(summary.uac["enabled"], NOT_IN);
    EXPECT_FALSE(summary.redacted);
  }
}

// Reports shaped to make a reader slow or its labels huge: many distinct keys, one huge value.
TEST(BundleSummaryReader, HostileReportsStayBoundedAndLinear) {
  std::string wireless = "Wireless LAN Settings\r\n";
  std::string tls;
  std::string registry = SEPARATOR + message("Sorrel Registry Keys:") + "\r\n";
  // 200,000 distinct keys per report: comparing each new key with all earlier ones would take on
  // the order of 10^10 steps.
  for (int i = 0; i < 200000; ++i) {
    const std::string n = std::to_string(i);
    wireless += "  - SSID" + n + ": x\r\n";
    tls += "Proto" + n + ":\r\n  - Status: Enabled\r\n";
    registry += "Value" + n + " : (REG_SZ)  v\r\n";
  }
  // The one known protocol comes last, so unknown names before it must neither use up a limit nor
  // stop the reading.
  tls += "TLS 1.2:\r\n  - Status: Enabled\r\n  - Enabled: Yes\r\n";
  // The name is 8,388,608 letters and then a two-byte character. It also comes before the registry
  // section, which must still be found behind it.
  const std::string huge = message("Hostname: " + std::string(8 << 20, 'h') + "\xc3\xa9");
  const std::string support_log = huge + registry + SEPARATOR;
  BundleReports reports;
  reports.support_log = support_log;
  reports.network = wireless;
  // Presence is flagged apart from the text, so an empty report can differ from a missing one.
  reports.has_network = true;
  reports.tls = tls;
  reports.has_tls = true;
  const BundleSummary summary = summary_from_reports(reports);
  EXPECT_LE(summary.record["network_info"]["wireless"].size(), 500U);
  EXPECT_LE(summary.record["registry_info"].size(), 500U);
  EXPECT_EQ(summary.record["tls_info"].size(), 1U) << "only the protocols the Summary shows";
  EXPECT_EQ(summary.record["tls_info"]["TLS 1.2"]["enabled"], true);
  // The limit is in bytes and has to leave room for the ellipsis, which takes three bytes in
  // UTF-8.
  EXPECT_LE(summary.computer.size(), 2010U);
  EXPECT_TRUE(summary.computer.ends_with("\u2026"));
}

TEST(BundleSummaryReader, MissingAndDamagedReportsAreNamedInTheNotes) {
  const Bundle bundle =
      Bundle::from_bytes(testing::zip_of_parts({{"SorrelSupport.log", message("Hostname: host-3")},
                                                {"TLSSettings.txt", "TLS 1.2:\r\n  - Status: Enabled\r\n"}}));
  const BundleSummary summary = read_bundle_summary(bundle, "SorrelSupport\x01<b>.zip");
  // The control character is replaced but the angle brackets stay: this field is not escaped for
  // HTML.
  EXPECT_EQ(summary.bundle_name, "SorrelSupport?<b>.zip");
  // The only host name here is host-3, whereas the PC-1 report above leaves the flag false.
  EXPECT_TRUE(summary.redacted);
  EXPECT_EQ(summary.record["tls_info"]["TLS 1.2"]["status"], "Enabled");
  // Without an Enabled line the key is left out; false would claim something the report does not
  // say.
  EXPECT_FALSE(summary.record["tls_info"]["TLS 1.2"].contains("enabled"));
  // The whole list is compared, so the order of the notes counts too, and the two reports that are
  // present must not appear.
  const std::vector<std::string> expected = {"credprov.txt is not in this bundle",
                                             "NetworkSettings.txt is not in this bundle",
                                             "SorrelPolicyAnalysis.txt is not in this bundle"};
  EXPECT_EQ(summary.notes, expected);
}

}  // namespace
}  // namespace sorrel::report
