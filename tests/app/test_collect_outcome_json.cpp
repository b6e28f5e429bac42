/*
 * Runs the collector as a child process with `--json` and holds the file it leaves against its
 * exit code, its printed output and the documented schema. A table of cases feeds one
 * parameterized test: each case first alters a fresh copy of the demo computer, then gives the
 * arguments for the run. The remaining tests stand alone and cover the documented step names, an
 * outcome path that cannot be written, links at that path, and the version line. Each test that
 * needs a computer makes its own temporary folder, so none depends on another's order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/collect_fixture.h"
#include "controller/collection_steps.h"
#include "support/case_printing.h"
#include "support/json_schema_check.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A schema file that cannot be opened reads as empty bytes, on which the parse throws: the test
// fails instead of passing without a schema.
Json documented_schema() {
  return Json::parse(read_file_bytes(fs::path(SORREL_SOURCE_DIR) / "docs" / "collect-outcome.schema.json"));
}

struct JsonCase {
  const char* name;
  // Prepares the computer and gives the arguments besides --json.
  std::function<std::vector<std::string>(const fs::path& machine, const fs::path& output)> arguments;
  // Also picks the checks: 0 expects an archive and a null error, anything else the reverse.
  int exit_code;
  const char* status;
  const char* failed_step;  // the step that failed (also one the run went on after), or nullptr
};
SORREL_PRINT_CASE_AS(JsonCase, c.name)

std::vector<std::string> run_on(const fs::path& machine, const fs::path& output) {
  return {"--machine", machine.string(), "--output", output.string(), "--no-security-log"};
}

std::vector<JsonCase> json_cases() {
  return {
      {"Complete", run_on, 0, "complete", nullptr},
      {"BadOptions",
       [](const fs::path&, const fs::path&) {
         // Names neither computer nor output folder. The test still parses the outcome file, so
         // refused options must produce one too.
         return std::vector<std::string>{"--unit", "weeks"};
       },
       2, "error", nullptr},
      {"NoSuchComputer",
       [](const fs::path& machine, const fs::path& output) { return run_on(machine / "missing", output); }, 1, "error",
       nullptr},
      {"RunFolderCannotBeMade",
       [](const fs::path& machine, const fs::path& output) {
         // A folder cannot be made below a regular file, whatever the user's permissions, so this
         // fails for root as well.
         write_file_bytes(output, "a file where the output folder should be");
         return run_on(machine, output / "below");
       },
       1, "error", "run_folder"},
      {"ProductKeyDenied",
       [](const fs::path& machine, const fs::path& output) {
         edit_machine_json(machine, [](Json& json) {
           // Replaces the whole list of faults with an array of one object.
           json["registry_faults"] =
               Json::array({{{"key", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv"},
                             {"operation", "open"},
                             {"error", "access_denied"}}});
         });
         return run_on(machine, output);
       },
       1, "error", "product"},
      {"AProductLogCannotBeCopied",
       [](const fs::path& machine, const fs::path& output) {
         // A folder named like a log: found, but it fails when opened while the live log is copied.
         fs::create_directories(machine / "ProgramData" / "Sorrel Security" / "sorrel_broken.log");
         return run_on(machine, output);
       },
       0, "complete", "product_logs"},
  };
}

// The plain tests below share the suite name but not this class. Parameterized ones are listed
// under `Paths/CollectJsonOutcome`, so the two do not clash.
class CollectJsonOutcome : public ::testing::TestWithParam<JsonCase> {};

TEST_P(CollectJsonOutcome, FitsTheDocumentedSchemaAndTellsWhatHappened) {
  const JsonCase& json_case = GetParam();
  TempDir dir;
  const fs::path machine = copy_demo_machine(dir);
  const fs::path output = dir.path() / "out";
  // Kept outside the output folder, so a case that spoils that folder can still report.
  const fs::path outcome_file = dir.path() / "outcome.json";
  // This call also changes the computer, so it must come after the copy and before the run.
  std::vector<std::string> args = json_case.arguments(machine, output);
  args.insert(args.begin(), {"--json", outcome_file.string()});
  const CollectOutcome run = run_collect(args);
  EXPECT_EQ(run.exit_code, json_case.exit_code) << run.out;

  const Json outcome = Json::parse(read_file_bytes(outcome_file));
  const std::vector<std::string> errors = schema_errors(documented_schema(), outcome);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors) << "\n" << outcome.dump(2);
  EXPECT_EQ(outcome["status"], json_case.status);
  EXPECT_EQ(outcome["redacted"], false);
  if (json_case.exit_code == 0) {
    EXPECT_TRUE(outcome["error"].is_null());
    const std::string archive = outcome["archive_path"];
    EXPECT_TRUE(fs::is_regular_file(archive));
    // The last line of standard output names the same archive.
    EXPECT_TRUE(run.out.ends_with(archive + "\n")) << run.out;
    EXPECT_EQ(outcome["computer"], "LAPTOP-JS4821");
    EXPECT_EQ(outcome["findings"]["product_installed"], true);
    EXPECT_EQ(outcome["findings"]["connectivity_status"], "Connected");
    EXPECT_EQ(outcome["findings"]["connectivity_code"], 200);
    EXPECT_EQ(outcome["findings"]["bluetooth_meets_requirement"], true);
    EXPECT_FALSE(outcome["findings"]["credential_provider_conflicts"].empty());
    // Compared both ways: the named step must be "failed" and no other may be. With a null
    // `failed_step`, as in Complete, a single failed step breaks the test.
    for (const Json& step : outcome["steps"]) {
      // A step that did not do all its work says so, though the run went on.
      const bool should_fail = json_case.failed_step != nullptr && step["name"] == json_case.failed_step;
      EXPECT_EQ(step["status"] == "failed", should_fail) << step.dump();
      // Stricter than "not failed": leaving out the security log alone must not change this step's
      // status.
      if (step["name"] == "event_logs") {
        EXPECT_EQ(step["status"], "ok");
      }
    }
  } else {
    EXPECT_TRUE(outcome["archive_path"].is_null());
    EXPECT_FALSE(outcome["error"].get<std::string>().empty());
    if (json_case.failed_step) {
      // Without this flag, a step missing from the list would pass unchecked.
      bool found = false;
      for (const Json& step : outcome["steps"]) {
        if (step["name"] == json_case.failed_step) {
          found = true;
          EXPECT_EQ(step["status"], "failed");
          EXPECT_EQ(step["error"], outcome["error"]);
        }
      }
      EXPECT_TRUE(found) << json_case.failed_step;
    }
  }
}

// The case name ends the test's name, as in `.../BadOptions`, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Paths, CollectJsonOutcome, ::testing::ValuesIn(json_cases()),
                         [](const ::testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

// The schema and the documentation name the steps of the run's one list, in its order.
TEST(CollectJsonOutcome, DocumentedStepNamesAreTheRunsSteps) {
  std::vector<std::string> names;
  std::string listed;
  for (const CollectionStep& step : collection_steps()) {
    names.push_back(step.name);
    // Steps `a` and `b` would give "`a`, `b`", each name in backquotes as in the document.
    listed += std::string(listed.empty() ? "" : ", ") + "`" + step.name + "`";
  }
  const Json schema = documented_schema();
  // Compares whole vectors, so a missing, extra or reordered name fails.
  EXPECT_EQ(schema["properties"]["steps"]["items"]["properties"]["name"]["enum"].get<std::vector<std::string>>(),
            names);
  std::string document = read_file_bytes(fs::path(SORREL_SOURCE_DIR) / "docs" / "collect-outcome.md");
  // Lets the list wrap over lines in the document. A wrapped line must not be indented, since the
  // extra spaces would break the match.
  for (char& c : document) {
    if (c == '\n') c = ' ';
  }
  // The closing full stop catches a document that lists further steps after the last real one.
  EXPECT_NE(document.find("in this order: " + listed + "."), std::string::npos) << listed;
}

TEST(CollectJsonOutcome, AFileThatCannotBeWrittenFailsTheRun) {
  TempDir dir;
  const fs::path machine = copy_demo_machine(dir);
  // The parent folders `no/such` do not exist, while the rest of the run has nothing in its way.
  const CollectOutcome run = run_collect({"--machine", machine.string(), "--output", (dir.path() / "out").string(),
                                          "--json", (dir.path() / "no" / "such" / "outcome.json").string()});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  EXPECT_NE(run.out.find("cannot write the JSON outcome"), std::string::npos) << run.out;
}

// The outcome is replaced whole, never written through a link planted at its name or beside it.
TEST(CollectJsonOutcome, PlantedLinksAreReplacedNotWrittenThrough) {
  TempDir dir;
  const fs::path machine = copy_demo_machine(dir);
  const fs::path victim = dir.path() / "victim.txt";
  write_file_bytes(victim, "keep me");
  const fs::path outcome_file = dir.path() / "outcome.json";
  fs::create_symlink(victim, outcome_file);
  // Opening either name for writing would follow its link and overwrite the victim.
  fs::create_symlink(victim, dir.path() / "outcome.json.new");
  const CollectOutcome run =
      run_collect({"--machine", machine.string(), "--output", (dir.path() / "out").string(), "--no-product-logs",
                   "--no-security-log", "--no-application-log", "--json", outcome_file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(read_file_bytes(victim), "keep me");
  // Needed besides the parse below, which would follow a link and succeed all the same.
  EXPECT_FALSE(fs::is_symlink(outcome_file));
  EXPECT_EQ(Json::parse(read_file_bytes(outcome_file))["status"], "complete");
}

TEST(CollectJsonOutcome, VersionIsPrinted) {
  const CollectOutcome run = run_collect({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  // Fixes only the major version: 1.4 passes, 2.0 needs a change here.
  EXPECT_TRUE(run.out.starts_with("SorrelSupportCollect 1.")) << run.out;
}

}  // namespace
}  // namespace sorrel::testing
