/*
 * Runs the support log writer on simulated computers and checks the file it leaves, as a whole
 * against golden files and in part by counting separators or looking for single message lines.
 * Tests fill a ReportData by hand, and most pass it to the fixture's write helper, which builds a
 * collector for the named machine, runs the writer from inside the root folder and hands back the
 * bytes. The absent-product data is the base that other tests change one section at a time, so a
 * difference in the log comes from that change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "diagnostics/tool_paths.h"
#include "platform/host.h"
#include "report/report_fixture.h"
#include "support/case_printing.h"

namespace sorrel::testing {
namespace {

// Ends in CRLF, so a separator written with a bare line feed is not found by the searches below.
const std::string SEPARATOR_LINE = std::string(78, '=') + "\r\n";

class SupportLogTest : public ReportTest {
 protected:
  // The probe object of a test computer under tests/machines. Any failure here fails the test.
  std::shared_ptr<const DiagnosticsCollector> collector_for(const std::string& machine) {
    // The macro is wrapped in std::string so that the additions join strings instead of adding to
    // a pointer.
    platform::Host host = platform::make_simulated_host(std::string(SORREL_TEST_MACHINES) + "/" + machine);
    // The tool paths have to be resolved before the next line moves the host away, because they
    // are read from its facts.
    ToolPaths tools = resolve_tool_paths(*host.facts);
    return std::make_shared<DiagnosticsCollector>(std::move(host), std::move(tools));
  }

  // Writes the support log and returns its bytes.
  std::string write(const std::string& machine, const ReportData& data) {
    // Built before the working folder changes, so the machine is opened from the folder the test
    // started in.
    auto collector = collector_for(machine);
    // A relative run folder keeps the paths shown in the report the same on every machine.
    const std::filesystem::path previous = std::filesystem::current_path();
    // The working folder belongs to the whole process. Both ways out of this method put it back,
    // or later tests in the same process would run from this test's root.
    std::filesystem::current_path(root);
    try {
      // Only the folder's last name is passed, which works because run_folder lies directly under
      // root, now the current folder.
      writer(collector).write_sorrel_support_log(run_folder.filename().string(), data);
    } catch (...) {
      // Restored before rethrowing, so a test that expects the failure can go on and read the
      // partly written file.
      std::filesystem::current_path(previous);
      throw;
    }
    std::filesystem::current_path(previous);
    return read_bytes(run_folder / "SorrelSupport.log");
  }

  // Counts only separators that begin a line. A line of 80 equals signs has a match at its third
  // character, but the character before it is another equals sign, so it adds nothing.
  static std::size_t separators(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = text.find(SEPARATOR_LINE); at != std::string::npos; at = text.find(SEPARATOR_LINE, at + 1)) {
      if (at == 0 || text[at - 1] == '\n') ++count;
    }
    return count;
  }
};

// The smallest report the tests use. Sections and flags not set here keep ReportData's defaults,
// and the tests below override single ones.
ReportData absent_product_data() {
  ReportData data;
  data.sorrel_info = Value{{"installed", false}, {"version", "Not installed"}};
  data.system_info = Value{{"os", "Microsoft Windows 11 Pro, 23H2"},
                           {"hostname", "BARE-PC"},
                           {"username", "alice"},
                           {"build", "10.0.22631"},
                           {"architecture", "64-bit"},
                           {"processor", ""}};
  data.connectivity = Value{{"status", "Failed"}, {"error", "No API host configured"}};
  data.time_sync = Value{{"time_source", "Local CMOS Clock"}, {"sync_status", "Unable to query"}, {"timezone", "UTC"}};
  return data;
}

// Everything is fixed here except the registry section, which the given collector reads from the
// simulated machine. The caller should pass a collector for the same machine it writes the report
// for.
ReportData full_data(const DiagnosticsCollector& probes) {
  ReportData data;
  data.sorrel_info = Value{{"installed", true}, {"version", "4.2.1"}, {"host", "api-gpo.sorrel.example"}};
  data.system_info = Value{{"os", "Microsoft Windows 11 Enterprise, 23H2"},
                           {"hostname", "WS-0042"},
                           {"username", "jsmith"},
                           {"build", "10.0.22631"},
                           {"architecture", "64-bit"},
                           {"processor", "Intel64 Family 6"}};
  data.security_info = Value{{"bitlocker", "On"}, {"antivirus", "Windows Defender"}, {"tpm_present", "True"}};
  data.bluetooth_info = Value{{"adapter_found", true},
                              {"adapter_name", "Intel(R) Wireless Bluetooth(R)"},
                              {"version", "5.1"},
                              {"status", "OK"},
                              {"meets_requirement", true}};
  // The skew is unsigned here and signed in the SkewKnown case below, so the writer meets both
  // kinds of number.
  data.time_sync = Value{{"time_source", "time.windows.com,0x9"},
                         {"sync_status", "Not Synchronized"},
                         {"timezone", "W. Europe Daylight Time"},
                         {"time_skew_seconds", 135u}};
  data.registry_info = probes.get_registry_info();
  data.connectivity = Value{{"status", "Connected"}, {"code", 200}};
  data.sorrel_log_copied = true;
  // Asking for an event log and having exported it are separate flags, and here both are set for
  // both logs.
  data.export_app_logs = data.export_sec_logs = true;
  data.app_log_exported = data.sec_log_exported = true;
  return data;
}

// The count is a quick hint at a missing or extra block, while the golden file pins the exact
// bytes.
TEST_F(SupportLogTest, ProductAbsent) {
  const std::string text = write("report-absent", absent_product_data());
  EXPECT_EQ(separators(text), 12u);
  expect_golden(run_folder / "SorrelSupport.log", "support_absent.log");
}

TEST_F(SupportLogTest, EverythingPresent) {
  const std::string text = write("report-full", full_data(*collector_for("report-full")));
  EXPECT_EQ(separators(text), 14u);
  // Kept apart from the golden comparison, so a golden file regenerated with this text in it would
  // still fail the test.
  EXPECT_EQ(text.find("secret-never-listed"), std::string::npos);
  expect_golden(run_folder / "SorrelSupport.log", "support_full.log");
}

// Differs from ProductAbsent only in the two security flags, so the count going from 12 to 13
// shows that they add exactly one separator.
TEST_F(SupportLogTest, OnlySecurityEventLogExported) {
  ReportData data = absent_product_data();
  data.export_sec_logs = true;
  data.sec_log_exported = true;
  const std::string text = write("report-absent", data);
  EXPECT_EQ(separators(text), 13u);
  expect_golden(run_folder / "SorrelSupport.log", "support_security_only.log");
}

// A group-policy key that cannot be opened ends the report after that block's heading.
TEST_F(SupportLogTest, GroupPolicyKeyFailureStopsAfterItsHeading) {
  // The exception leaves the log on disk, and the rest of the test reads what was written before
  // the failure.
  EXPECT_ANY_THROW(write("report-gpo-fault", absent_product_data()));
  const std::string text = read_bytes(run_folder / "SorrelSupport.log");
  const std::string ending = " - Sorrel GPO Registry Keys:\r\n";
  // An assertion that stops the test, because with a shorter text the subtraction below would wrap
  // around and substr would throw.
  ASSERT_GE(text.size(), ending.size());
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

// Calls the writer directly, since the write helper always uses run_folder. An exception of
// another type is not caught here and fails the test too.
TEST_F(SupportLogTest, MissingRunFolderFailsNamingThePath) {
  const auto missing = root / "gone";
  try {
    writer(collector_for("report-absent")).write_sorrel_support_log(missing.string(), absent_product_data());
    FAIL() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_NE(std::string(failure.what()).find((missing / "SorrelSupport.log").string()), std::string::npos);
  }
}

// A message holding line breaks continues on lines of its own, without timestamps.
TEST_F(SupportLogTest, MultiLineMessageKeepsItsLines) {
  // The error holds a bare line feed, and the log must show it as CRLF. The separators expected on
  // both sides prove that the two lines form one block. The timestamp is literal, so the test
  // depends on the fixture's writer reporting that time.
  ReportData data = absent_product_data();
  data.connectivity = Value{{"status", "Failed"}, {"error", "Request failed:\nThe remote name could not be resolved"}};
  const std::string text = write("report-absent", data);
  EXPECT_NE(text.find(SEPARATOR_LINE +
                      "03/07/2025 02:05:09 PM - Connectivity Response to Sorrel failed due to: "
                      "Request failed:\r\nThe remote name could not be resolved\r\n" +
                      SEPARATOR_LINE),
            std::string::npos)
      << text;
}

// Section contents against the message line they give.
struct MessageCase {
  // Serves as the test's name as well as its printed form, so it must be unique and hold only
  // characters that GoogleTest accepts in names.
  const char* label;
  Value connectivity;
  Value time_sync;
  // The rest of the line after the timestamp and " - ", without the line ending.
  std::string expected;
};
SORREL_PRINT_CASE_AS(MessageCase, c.label)

class SupportLogMessageTest : public SupportLogTest, public ::testing::WithParamInterface<MessageCase> {};

// Both sections are replaced whole, not merged with the base data. The trailing CRLF makes the
// match run to the line's end, so SkewMissing would fail if a "(skew: ...)" suffix followed its
// text.
TEST_P(SupportLogMessageTest, MessageLine) {
  ReportData data = absent_product_data();
  data.connectivity = GetParam().connectivity;
  data.time_sync = GetParam().time_sync;
  const std::string text = write("report-absent", data);
  EXPECT_NE(text.find(" - " + GetParam().expected + "\r\n"), std::string::npos) << text;
}

// A plain pointer, which is why SkewKnown wraps it in std::string before adding its suffix.
const char* OUT_OF_SYNC = "Time is currently out of Sync with Sorrel Service - verify NTP configuration";

// No case fills both sections, so each line is tested with the other section empty.
// NoConnectivity, NoStatus and NoTimeSource share the same empty input and look for three
// different fallback lines in it. SkewNull expects a null skew to read like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Sections, SupportLogMessageTest,
    ::testing::Values(
        MessageCase{"NoConnectivity", Value::object(), Value::object(),
                    "Connectivity Response to Sorrel failed due to: Unknown"},
        MessageCase{"Connected", Value{{"status", "Connected"}, {"code", 200}}, Value::object(),
                    "Connectivity Response to Sorrel: OK"},
        MessageCase{"FailedWithCode", Value{{"status", "Failed"}, {"code", 503}, {"error", "HTTP 503"}},
                    Value::object(), "Connectivity Response to Sorrel failed due to: HTTP 503"},
        MessageCase{"Synchronized", Value::object(), Value{{"sync_status", "Synchronized"}},
                    "Time is within valid range of Sorrel Service"},
        MessageCase{"SkewKnown", Value::object(),
                    Value{{"sync_status", "Not Synchronized"}, {"time_skew_seconds", 135}},
                    std::string(OUT_OF_SYNC) + " (skew: 135s)"},
        MessageCase{"SkewMissing", Value::object(), Value{{"sync_status", "Not Synchronized"}}, OUT_OF_SYNC},
        MessageCase{"SkewNull", Value::object(),
                    Value{{"sync_status", "Not Synchronized"}, {"time_skew_seconds", nullptr}}, OUT_OF_SYNC},
        MessageCase{"NtpOnly", Value::object(), Value{{"sync_status", "Synchronized (NTP source only)"}},
                    "Time source appears to be an NTP server; skew could not be measured (Sorrel API unreachable)"},
        MessageCase{"UnableToQuery", Value::object(), Value{{"sync_status", "Unable to query"}},
                    "Time sync status could not be determined (Unable to query) - verify NTP configuration"},
        MessageCase{"NoStatus", Value::object(), Value::object(),
                    "Time sync status could not be determined (Unknown) - verify NTP configuration"},
        MessageCase{"NoTimeSource", Value::object(), Value::object(), "Time Source: N/A"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace sorrel::testing
