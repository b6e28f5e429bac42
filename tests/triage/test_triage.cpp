/*
 * Tests triage at three levels: a folder of collected results read into ordered rows and printed
 * as tables, single rows made from report text, and the exit status of the triage program. The
 * fixture fills its folder by running collections on simulated computers, each altered to show one
 * kind of trouble, so the rows come from collected results and not from hand-written samples. That
 * folder is made afresh for each test that uses the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/collect_fixture.h"
#include "triage/row_readers.h"
#include "triage/triage_table.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A copy of the demo computer under its own name, changed by `change`.
fs::path demo_named(const TempDir& dir, const std::string& name, const std::function<void(Json&)>& change = {}) {
  const fs::path machine = dir.path() / name;
  // The edits below go into this copy, so the committed demo computer stays as it is for other
  // tests.
  fs::copy(fs::path(SORREL_SOURCE_DIR) / "machines" / "demo", machine, fs::copy_options::recursive);
  edit_machine_json(machine, [&](Json& json) {
    json["computer_name"] = name;
    json["environment"]["COMPUTERNAME"] = name;
    // Runs after the renaming, so a change sees the new name and has the last word. The default is
    // an empty function, which must not be called.
    if (change) change(json);
  });
  return machine;
}

// Every command answer's `${NOW...}` moved by `seconds`: the API host's clock runs ahead.
void api_clock_ahead(Json& json, int seconds) {
  for (Json& command : json["commands"]) {
    if (!command.contains("stdout")) continue;
    std::string out = command["stdout"];
    // The search goes on one character further because the replacement itself begins with the same
    // text; starting again at the same place would find it forever.
    for (std::size_t at = out.find("${NOW"); at != std::string::npos; at = out.find("${NOW", at + 1)) {
      const std::size_t end = out.find('}', at);
      // The whole placeholder up to its brace is replaced, including an offset it already had:
      // with 600 seconds, both ${NOW} and ${NOW-5} become ${NOW+600}.
      out.replace(at, end - at + 1, "${NOW+" + std::to_string(seconds) + "}");
    }
    command["stdout"] = out;
  }
}

void collect(const fs::path& machine, const fs::path& output, const fs::path& json, int expected_exit = 0) {
  std::vector<std::string> args{"--machine",        machine.string(),       "--output",
                                output.string(),    "--no-application-log", "--no-product-logs",
                                "--no-security-log"};
  // Without a path no outcome file is asked for, which is how the archive-only computer comes
  // about.
  if (!json.empty()) args.insert(args.end(), {"--json", json.string()});
  const CollectOutcome run = run_collect(args);
  // A failed assertion leaves only this function; SetUp would go on with the next computer.
  ASSERT_EQ(run.exit_code, expected_exit) << run.out;
}

// One folder as a support engineer receives it from six computers: outcomes of five runs (one
// failed) and an archive without its outcome.
class TriageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    received = dir.path() / "received";
    fs::create_directories(received);
    collect(demo_named(dir, "PC-HEALTHY"), received, received / "PC-HEALTHY.json");
    collect(demo_named(dir, "PC-OFFLINE",
                       [](Json& json) {
                         for (Json& command : json["commands"]) {
                           // An entry without a command reads as empty text, so it simply does not
                           // match. Only the answer to the ping is changed, to a 503 reply.
                           if (command.value("command", "").find("auth/v2/ping") != std::string::npos) {
                             command["stdout"] = "{\"StatusCode\": 503, \"Body\": \"\", \"Error\": \"\"}";
                           }
                         }
                       }),
            received, received / "PC-OFFLINE.json");
    collect(demo_named(dir, "PC-SKEWED", [](Json& json) { api_clock_ahead(json, 600); }), received,
            received / "PC-SKEWED.json");
    // The computer calls itself BARE-PC, so its row shows that the name comes from the contents
    // and not from the file name.
    collect(fs::path(SORREL_TEST_MACHINES) / "report-absent", received, received / "BARE.json");
    const fs::path blocked = dir.path() / "blocked";
    // A plain file stands where the output's parent folder would be, so the output folder cannot
    // be created and the run must end with 1. Its outcome still goes to the received folder.
    write_file_bytes(blocked, "not a folder");
    collect(demo_named(dir, "PC-FAILED"), blocked / "out", received / "PC-FAILED.json", 1);
    // Its own folder first: runs in the same second would give archives of the same name.
    const fs::path alone = dir.path() / "archive-only";
    collect(demo_named(dir, "PC-ARCHIVE-ONLY"), alone, {});
    for (const auto& entry : fs::directory_iterator(alone)) {
      // Only the archive is copied, under a name of its own, so this computer's row has to come
      // from the reports inside it.
      if (entry.path().extension() == ".zip") fs::copy_file(entry.path(), received / "PC-ARCHIVE-ONLY.zip");
    }
    // Valid JSON that is not an outcome: it has to be listed as skipped, neither becoming a row
    // nor stopping the reading.
    write_file_bytes(received / "notes.json", "{\"not\": \"an outcome\"}");
  }
  TempDir dir;
  fs::path received;
};

TEST_F(TriageFolder, OneRowPerComputerWorstFirst) {
  const triage::FolderReading reading = triage::read_folder(received.string());
  std::vector<std::string> order;
  for (const triage::ComputerRow& row : reading.rows) order.push_back(row.computer);
  // Failed run, then failed connectivity (the bare computer has no API host to reach either), clock
  // skew, then conflicts (the demo has a conflicting provider; by name).
  const std::vector<std::string> expected{"PC-FAILED", "PC-OFFLINE",      "BARE-PC",
                                          "PC-SKEWED", "PC-ARCHIVE-ONLY", "PC-HEALTHY"};
  // The runs with an outcome had the received folder as their output too, yet each computer may
  // appear only once, hence six rows.
  EXPECT_EQ(order, expected);
  ASSERT_EQ(reading.skipped.size(), 1U);
  EXPECT_TRUE(reading.skipped[0].starts_with("notes.json: ")) << reading.skipped[0];

  const auto row_of = [&](const std::string& computer) {
    for (const triage::ComputerRow& row : reading.rows) {
      if (row.computer == computer) return row;
    }
    // An unknown computer gives an empty row, so the expectations on it fail instead of the test
    // reading past the end.
    return triage::ComputerRow{};
  };
  EXPECT_EQ(row_of("PC-OFFLINE").connectivity_code, 503);
  EXPECT_EQ(row_of("PC-SKEWED").time_sync_status, "Not Synchronized");
  // Must stop the test when there is no skew, since the next line reads the optional's value.
  ASSERT_TRUE(row_of("PC-SKEWED").clock_skew_seconds.has_value());
  // Only the size of the skew is checked, not its sign; 595 to 605 seconds pass, which leaves room
  // for time that goes by during the run.
  EXPECT_NEAR(std::abs(*row_of("PC-SKEWED").clock_skew_seconds), 600, 5);
  // Read from the archive's reports: the same facts as from an outcome.
  const triage::ComputerRow archive_only = row_of("PC-ARCHIVE-ONLY");
  const triage::ComputerRow healthy = row_of("PC-HEALTHY");
  EXPECT_TRUE(archive_only.source.ends_with(".zip")) << archive_only.source;
  EXPECT_EQ(archive_only.product_version, healthy.product_version);
  EXPECT_EQ(archive_only.connectivity_status, healthy.connectivity_status);
  EXPECT_EQ(archive_only.time_sync_status, healthy.time_sync_status);
  EXPECT_EQ(archive_only.bluetooth_meets_requirement, healthy.bluetooth_meets_requirement);
  EXPECT_EQ(archive_only.conflicts, healthy.conflicts);
  EXPECT_EQ(archive_only.tls12_state, healthy.tls12_state);
  // The whole list is compared, so an additional problem or another order fails as well.
  EXPECT_EQ(triage::row_problems(row_of("BARE-PC")),
            (std::vector<std::string>{"connectivity Failed", "Bluetooth below requirement", "product missing"}));
}

TEST_F(TriageFolder, TextAndCsvTables) {
  const triage::FolderReading reading = triage::read_folder(received.string());
  const std::string text = triage::format_text_table(reading.rows);
  EXPECT_TRUE(text.starts_with("Computer ")) << text;
  // One heading and six computers make seven lines; the count also shows that the last line is
  // ended and that no cell brings a line break of its own.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  EXPECT_NE(text.find("connectivity Failed (503)"), std::string::npos) << text;

  const std::string csv = triage::format_csv_table(reading.rows);
  EXPECT_TRUE(csv.starts_with("Computer,Problems,Product,Connectivity,Time sync,Bluetooth,TLS 1.2,Source\r\n")) << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
  // The line break in front ties the match to the start of a row, so the name cannot be found
  // inside another cell.
  EXPECT_NE(csv.find("\r\nPC-FAILED,collection failed: "), std::string::npos) << csv;
}

TEST(TriageReports, ReadsTheSupportLogLines) {
  // The lines end in CRLF like a Windows report, so a value at the end of a line, such as the host
  // name, must come out without the carriage return.
  const std::string log =
      "==============================================================================\r\n"
      "03/07/2025 02:05:09 PM - Connectivity Response to Sorrel failed due to: timed out\r\n"
      "03/07/2025 02:05:09 PM - Installed Version: Not installed\r\n"
      "03/07/2025 02:05:09 PM - Hostname: host-1\r\n"
      "03/07/2025 02:05:09 PM - Bluetooth v4.0+ Requirement Met: No\r\n"
      "03/07/2025 02:05:10 PM - Time is currently out of Sync with Sorrel Service - verify NTP configuration (skew: "
      "135s)\r\n";
  // Only the starred line names a provider: the identifier in brackets is cut off, and the
  // indented reason must not count as a second conflict.
  const std::string credprov =
      "POTENTIAL CONFLICTS\r\n  * Citrix Receiver SSO Provider ({A-B})\r\n    - Reason: x\r\n\r\n";
  const triage::ComputerRow row = triage::row_from_reports(log, credprov, "TLS 1.2:\r\n  - Status: Enabled\r\n");
  EXPECT_EQ(row.computer, "host-1");
  EXPECT_EQ(row.connectivity_status, "Failed");
  EXPECT_EQ(row.product_installed, false);
  EXPECT_EQ(row.bluetooth_meets_requirement, false);
  // The log says this in a sentence; the row must hold the same status words as one read from an
  // outcome. The skew comes from the brackets at the end, "135s" giving 135.0.
  EXPECT_EQ(row.time_sync_status, "Not Synchronized");
  EXPECT_EQ(row.clock_skew_seconds, 135.0);
  EXPECT_EQ(row.conflicts, std::vector<std::string>{"Citrix Receiver SSO Provider"});
  EXPECT_EQ(row.tls12_state, "Enabled");
  // Valid JSON, but an array where an outcome is an object: it must throw rather than give an
  // empty row.
  EXPECT_THROW(triage::row_from_outcome(Json::parse("[1]")), std::runtime_error);
}

TEST(TriageCommand, ExitStatusTellsWhetherAnyComputerHasAProblem) {
  TempDir dir;
  // The command goes through a shell, so the paths are put in single quotes. The same command is
  // run twice, first on the empty folder and then with one outcome in it.
  const std::string command = std::string("'") + SORREL_TRIAGE_EXE + "' --csv '" + dir.path().string() + "' 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 3);  // an empty folder: nothing read, no verdict
  write_file_bytes(
      dir.path() / "a.json",
      R"({"schema":"sorrel-support-collect-outcome/1","computer":"X","status":"error","error":"e","steps":[]})");
  // The status "error" alone makes this a computer with a problem, although the outcome lists no
  // steps.
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
  const std::string missing =
      std::string("'") + SORREL_TRIAGE_EXE + "' '" + (dir.path() / "none").string() + "' 2>/dev/null";
  // A folder that does not exist gives 2, distinct from the 3 of a folder that is there but empty.
  EXPECT_EQ(WEXITSTATUS(std::system(missing.c_str())), 2);
}

}  // namespace
}  // namespace sorrel::testing
