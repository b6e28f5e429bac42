#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "app/collect_fixture.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Outside text that would run a command of its own if it ever reached a command line unchecked.
const std::string MARK = "PWNED";
const std::string HOSTILE = "x'; New-Item " + MARK + "; $(touch " + MARK + ") `" + MARK + "` '";

// A whole collection on a computer whose registry, route answer, product-log names and output folder
// all carry hostile text: no started command may contain it, and nothing it names may happen.
TEST(OutsideTextInCommands, NeverChangesWhatAStartedCommandDoes) {
  TempDir dir;
  const fs::path machine = copy_demo_machine(dir);

  std::string registry = read_file_bytes(machine / "registry.reg");
  const std::string policy_host =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Sorrel Security\\SorrelCredProv]\n\"Host\"=\"\"";
  const auto at = registry.find(policy_host);
  ASSERT_NE(at, std::string::npos) << "the demo computer's policy key changed";
  registry.replace(at, policy_host.size(), policy_host.substr(0, policy_host.size() - 2) + "\"" + HOSTILE + "\"");
  write_file_bytes(machine / "registry.reg", registry);

  Json json = Json::parse(read_file_bytes(machine / "machine.json"));
  json["commands"].insert(
      json["commands"].begin(),
      Json{{"program", "powershell.exe"},
           {"command_pattern", "Get-NetRoute .*"},
           {"stdout", Json{{"ifIndex", "7; " + HOSTILE}, {"NextHop", "10.0.0.1" + HOSTILE}}.dump()}});
  write_file_bytes(machine / "machine.json", json.dump(2));
  const fs::path logs = machine / "ProgramData" / "Sorrel Security";
  write_file_bytes(logs / ("sorrel_2026-12-15-09-00-00" + HOSTILE + ".log"), read_file_bytes(logs / "sorrel.log"));

  const fs::path output = dir.path() / ("out \"quoted\" & " + MARK.substr(0, 2));
  fs::create_directories(output);
  const fs::path standin_log = dir.path() / "standin.jsonl";
  setenv("SORREL_STANDIN_LOG", standin_log.c_str(), 1);
  const CollectOutcome outcome =
      run_collect({"--machine", machine.string(), "--output", output.string(), "--time", "3000", "--unit", "days"});
  unsetenv("SORREL_STANDIN_LOG");
  ASSERT_EQ(outcome.exit_code, 0) << outcome.out;

  std::istringstream runs(read_file_bytes(standin_log));
  int wevtutil_exports = 0;
  for (std::string line; std::getline(runs, line);) {
    const Json run = Json::parse(line);
    EXPECT_EQ(line.find(MARK), std::string::npos) << "outside text reached a command: " << line;
    if (run["program"] == "wevtutil.exe" && !run["args"].empty() && run["args"][0] == "epl") {
      ++wevtutil_exports;
      // The export's target stays one argument inside the run folder, quotes and all.
      ASSERT_GE(run["args"].size(), 4U) << line;
      EXPECT_EQ(run["args"][3].get<std::string>().rfind(output.string(), 0), 0U) << line;
    }
  }
  EXPECT_GT(wevtutil_exports, 0);
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().filename().string(), MARK) << entry.path();
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / MARK));
}

}  // namespace
}  // namespace sorrel::testing
