/*
 * Runs the log gatherer against a simulated computer copied into a temporary folder and compares
 * the files and progress lines it produces. Each test calls use_machine first, then builds a
 * gatherer with a fixed clock and passes it a sink that collects its messages in lines. One test
 * covers a computer with logs and a working export tool, the other a computer without either.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "log_fixtures.h"
#include "logs/log_gatherer.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;

// 2024-03-14 10:00:00 on this computer's clock, whatever its time zone.
std::chrono::system_clock::time_point local_ten_o_clock() {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 give March 2024.
  local.tm_year = 124;
  local.tm_mon = 2;
  local.tm_mday = 14;
  local.tm_hour = 10;
  // -1 leaves it to mktime to find out whether daylight saving time applies on that day.
  local.tm_isdst = -1;
  // The fraction matters: one hour back is 09:00:00.750, yet the entry stamped 09:00:00 is still
  // expected in the copy.
  return std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(750);
}

// A copy of a test computer in a temporary folder, so file times can be set freely.
class GatheringOnMachine : public ::testing::Test {
 protected:
  void use_machine(const std::string& name) {
    machine_ = folder_.path() / name;
    fs::copy(fs::path(SORREL_TEST_MACHINES) / name, machine_, fs::copy_options::recursive);
    fs::create_directories(run_folder());
    host_ = platform::make_simulated_host(machine_.string());
  }
  fs::path product_dir() const { return machine_ / "ProgramData" / "Sorrel Security"; }
  fs::path run_folder() const { return folder_.path() / "run"; }
  LogGatherer gatherer() const {
    return LogGatherer(host_, resolve_tool_paths(*host_.facts), [] { return local_ten_o_clock(); });
  }
  LineSink recorder() {
    return [this](const std::string& line) { lines.push_back(line); };
  }

  std::vector<std::string> lines;

 private:
  testing::TempFolder folder_;
  fs::path machine_;
  platform::Host host_;
};

TEST_F(GatheringOnMachine, CopiesTheRecentPartOfEachLogAndExportsWithTheRealTool) {
  use_machine("logs-events");
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(product_dir() / "sorrel.log", now);
  fs::last_write_time(product_dir() / "sorrel_2024-03-14-09-20-00.log", now - std::chrono::hours(1));

  CollectionParams params;  // the last hour: from 09:00:00
  const LogGatherer logs = gatherer();
  EXPECT_TRUE(logs.copy_sorrel_logs(run_folder().string(), params, recorder()));
  // Copying starts at the first recent entry and runs to the file's end, so the later 08:30 line
  // stays. The files are joined whole, not merged by time.
  EXPECT_EQ(testing::read_bytes(run_folder() / "Sorrel.Log"),
            "03/14/24 09:00:00 [4120](5532) [Warning] Clock skew 4 s\r\n"
            "   at Sorrel.Auth.Ping()\r\n"
            "03/14/24 08:30:00 [4120](5532) [Info] Older line after the start\r\n\r\n"
            "03/14/24 09:15:00 [77](78) [Error] Set-aside log, recent\r\n\r\n");
  const std::vector<std::string> tail(lines.end() - 3, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"  Copied: sorrel.log", "  Copied: sorrel_2024-03-14-09-20-00.log",
                                            "  Combined 2 log file(s) into Sorrel.Log"}));

  // Drops the copy messages, so that the comparison below sees only those of the export.
  lines.clear();
  EXPECT_EQ(logs.export_event_logs(run_folder().string(), params, recorder()), std::make_pair(true, false));
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "  Exporting Application logs...", "  Exporting Security logs...",
                "  ERROR: Security log export failed (exit 5): Failed to export log security. Access is denied."}));
  // The explicit length keeps the text after the null byte, where a plain C string would end.
  EXPECT_EQ(testing::read_bytes(run_folder() / "application.evtx"),
            std::string("ElfFile\0stand-in application events\n", 36));
}

TEST_F(GatheringOnMachine, BareComputerWithoutProgramDataOrTool) {
  use_machine("logs-no-wevtutil");
  CollectionParams params;
  const LogGatherer logs = gatherer();
  EXPECT_THROW(logs.copy_sorrel_logs(run_folder().string(), params, recorder()), std::runtime_error);

  params.export_sec_logs = false;
  EXPECT_EQ(logs.export_event_logs(run_folder().string(), params, recorder()), std::make_pair(false, false));
  // lines was not cleared after the throw, so the two messages are the total of both calls.
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_TRUE(lines[1].starts_with("  ERROR: Application log export failed: ")) << lines[1];
}

}  // namespace
}  // namespace sorrel
