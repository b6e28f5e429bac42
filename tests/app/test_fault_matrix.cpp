#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/collect_fixture.h"
#include "support/case_printing.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// How a run ends: complete with an archive, or on the failure path with its one error line.
enum class Ending { complete, failed };

struct FaultCase {
  std::string label;
  std::function<void(const fs::path& machine)> break_machine;
  Ending ending;
  std::string expected_line;  // a text the collector must print
  std::optional<rlim_t> file_size_limit;
  bool output_under_a_file = false;      // the output folder cannot be made
  std::string expected_in_archive = {};  // a text some entry of the archive must hold
};
SORREL_PRINT_CASE_AS(FaultCase, c.label)

// Every PowerShell run answers with `stdout_text` first, whatever its command.
std::function<void(const fs::path&)> every_powershell_answer(std::string stdout_text) {
  return [stdout_text](const fs::path& machine) {
    edit_machine_json(machine, [&](Json& json) {
      json["commands"].insert(
          json["commands"].begin(),
          Json{{"program", "powershell.exe"}, {"command_pattern", "(?s).*"}, {"stdout", stdout_text}});
    });
  };
}

std::string random_bytes(std::size_t size) {
  std::mt19937 generator(20261215);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::vector<FaultCase> fault_cases() {
  const std::string product_key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Sorrel Security\\SorrelCredProv";
  return {
      {"ProductKeyDeniedEndsOnTheFailurePath",
       [product_key](const fs::path& machine) {
         edit_machine_json(machine, [&](Json& json) {
           json["registry_faults"] =
               Json::array({{{"key", product_key}, {"operation", "open"}, {"error", "access_denied"}}});
         });
       },
       Ending::failed, "ERROR: ", std::nullopt, false},
      {"ListingFaultsAndAbsentToolsStillComplete",
       [](const fs::path& machine) {
         edit_machine_json(machine, [](Json& json) {
           json["registry_faults"] = Json::array(
               {{{"key",
                  "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\Credential "
                  "Providers"},
                 {"operation", "enumerate"},
                 {"error", "other"}},
                {{"key", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
                 {"operation", "open"},
                 {"error", "access_denied"}}});
           json["absent_tools"] = Json::array({"powershell.exe", "w32tm.exe", "wevtutil.exe"});
         });
       },
       Ending::complete, "Diagnostics saved to: ", std::nullopt, false},
      {"GarbageFromEveryPowerShellRun",
       every_powershell_answer("\x01\x7f{\"not json\": [1, 2,\r\n}}}\xc3\xbf\xc3\xbe garbage"), Ending::complete,
       "Diagnostics saved to: ", std::nullopt, false},
      {"JsonOfTheWrongShapeFromEveryPowerShellRun",
       every_powershell_answer(
           "[{\"ifIndex\": \"7; Stop-Computer\", \"NextHop\": {\"x\": null}, \"StatusCode\": -1e999}]"),
       Ending::complete, "Diagnostics saved to: ", std::nullopt, false},
      // Too deep to be JSON for any probe: each takes its fallback and the run completes.
      {"DeeplyNestedJsonFromEveryPowerShellRun",
       every_powershell_answer(std::string(100000, '[') + std::string(100000, ']') + "\r\n"), Ending::complete,
       "Diagnostics saved to: ", std::nullopt, false},
      // The tool is ended at its time-out and the run goes on with the default text.
      {"TimeServiceHangsPastItsTimeOut",
       [](const fs::path& machine) {
         edit_machine_json(machine, [](Json& json) {
           json["commands"].insert(json["commands"].begin(), Json{{"program", "w32tm.exe"},
                                                                  {"args", Json::array({"/query", "/source"})},
                                                                  {"delay_ms", 14000},
                                                                  {"stdout", "time.windows.com,0x9\n"}});
         });
       },
       Ending::complete, "Diagnostics saved to: ", std::nullopt, false, "Time Source: Unable to query"},
      {"HugeOutputFromEveryPowerShellRun", every_powershell_answer(std::string(1 << 20, 'A') + "\r\n"),
       Ending::complete, "Diagnostics saved to: ", std::nullopt, false},
      {"ProductLogOfRandomBytes",
       [](const fs::path& machine) { write_file_bytes(machine / PRODUCT_LOGS / "sorrel.log", random_bytes(1 << 20)); },
       Ending::complete, "Diagnostics saved to: ", std::nullopt, false},
      {"ProductLogOfOneHugeLineWithoutABreak",
       [](const fs::path& machine) {
         std::ofstream log(machine / PRODUCT_LOGS / "sorrel.log", std::ios::binary | std::ios::trunc);
         const std::string block(1 << 20, 'x');
         for (int i = 0; i < 200; ++i) log << block;
       },
       Ending::complete, "Diagnostics saved to: ", std::nullopt, false},
      // A log listed but gone when it is read, as when the product rotates it in between.
      {"ProductLogGoneBetweenListingAndReading",
       [](const fs::path& machine) {
         fs::create_symlink(machine / "no-such-file", machine / PRODUCT_LOGS / "sorrel_2026-12-15-09-00-00.log");
       },
       Ending::complete, "Diagnostics saved to: ", std::nullopt, false},
      // Named like logs but endless or blocking: listed as skipped, and the run completes.
      {"ProductLogsThatAreAFifoAndADevice",
       [](const fs::path& machine) {
         ASSERT_EQ(::mkfifo((machine / PRODUCT_LOGS / "sorrel_pipe.log").c_str(), 0600), 0);
         fs::create_symlink("/dev/zero", machine / PRODUCT_LOGS / "sorrel_zero.log");
       },
       Ending::complete, "  Skipping sorrel_pipe.log: not a regular file", std::nullopt, false},
      // Torn down at exit without a stack overflow, after the archive was written.
      {"RegistryKeyTreeTwoHundredThousandDeep",
       [](const fs::path& machine) {
         std::string path = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Deep";
         for (int i = 0; i < 200000; ++i) path += "\\k";
         std::ofstream(machine / "registry.reg", std::ios::binary | std::ios::app) << "\r\n[" << path << "]\r\n";
       },
       Ending::complete, "Diagnostics saved to: ", std::nullopt, false},
      {"RegistryKeyWithFortyThousandValues",
       [](const fs::path& machine) {
         std::ofstream reg(machine / "registry.reg", std::ios::binary | std::ios::app);
         reg << "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wide]\r\n";
         for (int i = 0; i < 40000; ++i) reg << "\"Value" << i << "\"=dword:00000001\r\n";
       },
       Ending::complete, "Diagnostics saved to: ", std::nullopt, false},
      {"OutputFolderCannotBeMade", [](const fs::path&) {}, Ending::failed, "ERROR: ", std::nullopt, true},
      // Room for every report and the archive but not for the merged product log: the copy that was
      // cut short is named in a line, and the run goes on.
      {"ProductLogCopyCutShortIsReported", [](const fs::path&) {}, Ending::complete,
       "Failed to copy sorrel.log: ", rlim_t{8192}, false},
      {"WriteFailsPartWay", [](const fs::path&) {}, Ending::failed, "ERROR: ", rlim_t{4096}, false},
  };
}

// The bytes of every file of the computer's product-log folder, by name (size and time for big ones).
std::map<std::string, std::string> product_log_state(const fs::path& machine) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(machine / PRODUCT_LOGS)) {
    const fs::path& path = entry.path();
    if (!fs::exists(path)) {
      state[path.filename().string()] = "(dangling)";
    } else if (!fs::is_regular_file(path)) {
      state[path.filename().string()] = "(not a regular file)";  // reading a FIFO would block
    } else if (fs::file_size(path) > (16U << 20)) {
      state[path.filename().string()] = std::to_string(fs::file_size(path)) + "@" +
                                        std::to_string(fs::last_write_time(path).time_since_epoch().count());
    } else {
      state[path.filename().string()] = read_file_bytes(path);
    }
  }
  return state;
}

std::vector<fs::path> run_folders(const fs::path& output) {
  std::vector<fs::path> folders;
  if (!fs::is_directory(output)) return folders;
  for (const auto& entry : fs::directory_iterator(output)) {
    if (entry.is_directory()) folders.push_back(entry.path());
  }
  return folders;
}

class FaultMatrix : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatrix, EndsAsItShouldAndLosesNothing) {
  const FaultCase& fault = GetParam();
  TempDir dir;
  const fs::path machine = copy_demo_machine(dir);
  fault.break_machine(machine);
  const auto logs_before = product_log_state(machine);

  fs::path output = dir.path() / "out";
  fs::create_directories(output);
  if (fault.output_under_a_file) {
    write_file_bytes(output / "a-file", "x");
    output = output / "a-file" / "out";
  }
  // The demo's product logs have fixed dates: a window of years takes every line, whatever the day.
  const CollectOutcome outcome =
      run_collect({"--machine", machine.string(), "--output", output.string(), "--time", "3000", "--unit", "days"},
                  fault.file_size_limit);

  ASSERT_NE(outcome.exit_code, -1) << "crashed (signal " << outcome.killed_by << "):\n" << outcome.out;
  EXPECT_NE(outcome.out.find(fault.expected_line), std::string::npos) << outcome.out;
  EXPECT_EQ(product_log_state(machine), logs_before) << "a product log changed";

  if (fault.ending == Ending::complete) {
    EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
    const auto archives = entries_of(output, ".zip");
    ASSERT_EQ(archives.size(), 1U) << outcome.out;
    EXPECT_TRUE(unpack(archives.front(), dir.path() / "unpacked")) << "archive does not unpack";
    if (!fault.expected_in_archive.empty()) {
      bool found = false;
      for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "unpacked")) {
        if (entry.is_regular_file() &&
            read_file_bytes(entry.path()).find(fault.expected_in_archive) != std::string::npos) {
          found = true;
        }
      }
      EXPECT_TRUE(found) << "no entry holds \"" << fault.expected_in_archive << "\"";
    }
    EXPECT_TRUE(run_folders(output).empty()) << "the run folder stays after a complete archive";
  } else {
    EXPECT_EQ(outcome.exit_code, 1) << outcome.out;
    EXPECT_EQ(outcome.out.find("Diagnostics saved to: "), std::string::npos) << outcome.out;
    // Whatever the run had gathered is still on disk for another try; no half archive poses as one.
    if (!fault.output_under_a_file) {
      EXPECT_EQ(run_folders(output).size(), 1U) << "the run folder was lost";
      for (const fs::path& archive : entries_of(output, ".zip")) {
        EXPECT_TRUE(unpack(archive, dir.path() / "check")) << "broken archive left: " << archive;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(fault_cases()),
                         [](const auto& info) { return info.param.label; });

// A console answer whose pattern does not compile would leave every answer missing while the run
// seems to complete: the computer is refused before the run, with the pattern named.
TEST(MachineFaults, APatternThatDoesNotCompileIsRefusedBeforeTheRun) {
  TempDir dir;
  const fs::path machine = copy_demo_machine(dir);
  edit_machine_json(machine, [](Json& json) {
    json["commands"].push_back({{"program", "powershell.exe"}, {"command_pattern", "Get-Item (unclosed"}});
  });
  const CollectOutcome outcome =
      run_collect({"--machine", machine.string(), "--output", (dir.path() / "out").string()});
  EXPECT_EQ(outcome.exit_code, 1) << outcome.out;
  EXPECT_NE(outcome.out.find("command_pattern \"Get-Item (unclosed\" does not compile"), std::string::npos)
      << outcome.out;
  EXPECT_TRUE(entries_of(dir.path() / "out", ".zip").empty());
}

}  // namespace
}  // namespace sorrel::testing
