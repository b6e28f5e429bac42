#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/local_time.h"
#include "platform/simulated/machine_copy.h"
#include "temp_machine.h"

namespace sorrel::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempMachine;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string CURRENT =
    "12/14/26 23:58:30 [1](2) [Info] started\r\n"
    "   a continuation line 01/01/26 00:00:00 stays\r\n"
    "12/15/26 00:01:45 [1](2) [Error] failed\r\n"
    "not a header 12/15/26 00:01:45\r\n";
const std::string SET_ASIDE = "12/12/26 18:05:40 [1](2) [Info] older\r\n";

// The copy's product logs end `age` before now, their spacing kept across a day, a month and a year
// boundary of the shift; only header times, the set-aside name and nothing of the original change.
TEST(MachineCopy, MovesTheProductLogsToNowKeepingTheirSpacing) {
  TempMachine machine;
  machine.machine_json(R"({"environment": {"ProgramData": "${MACHINE}/ProgramData"}})")
      .write("ProgramData/Sorrel Security/sorrel.log", CURRENT)
      .write("ProgramData/Sorrel Security/sorrel_2026-12-12-18-05-41.log", SET_ASIDE)
      .write("ProgramData/Sorrel Security/notes.txt", "12/15/26 00:01:45 untouched\r\n");
  const fs::path copy = machine.folder().parent_path() / (machine.folder().filename().string() + "-copy");
  fs::create_directories(copy / "stale");  // what was there before goes
  // Local noon of a day in a later year.
  std::tm noon = to_local_tm(std::chrono::system_clock::now());
  noon.tm_year = 2027 - 1900;
  noon.tm_mon = 2;
  noon.tm_mday = 1;
  noon.tm_hour = 12;
  noon.tm_min = 0;
  noon.tm_sec = 0;
  noon.tm_isdst = -1;
  const auto now = std::chrono::system_clock::from_time_t(std::mktime(&noon));
  copy_bundled_machine(machine.folder().string(), copy.string(), now, std::chrono::minutes(3));

  const fs::path logs = copy / "ProgramData" / "Sorrel Security";
  // The newest line 3 minutes before noon; the first 3:15 before it.
  EXPECT_EQ(read_bytes(logs / "sorrel.log"),
            "03/01/27 11:53:45 [1](2) [Info] started\r\n"
            "   a continuation line 01/01/26 00:00:00 stays\r\n"
            "03/01/27 11:57:00 [1](2) [Error] failed\r\n"
            "not a header 12/15/26 00:01:45\r\n");
  // 2 days, 5:56:05 before the newest line, in its content and its name.
  EXPECT_EQ(read_bytes(logs / "sorrel_2027-02-27-06-00-56.log"), "02/27/27 06:00:55 [1](2) [Info] older\r\n");
  EXPECT_FALSE(fs::exists(logs / "sorrel_2026-12-12-18-05-41.log"));
  EXPECT_EQ(read_bytes(logs / "notes.txt"), "12/15/26 00:01:45 untouched\r\n");
  EXPECT_FALSE(fs::exists(copy / "stale"));
  // The original stays as it was.
  EXPECT_EQ(read_bytes(machine.folder() / "ProgramData/Sorrel Security/sorrel.log"), CURRENT);
  EXPECT_TRUE(fs::exists(machine.folder() / "ProgramData/Sorrel Security/sorrel_2026-12-12-18-05-41.log"));
  fs::remove_all(copy);
}

// A computer whose product folder lies outside it, or that has none, is copied as it is.
TEST(MachineCopy, LeavesLogsOutsideTheCopyAlone) {
  TempMachine outside;
  outside.write("Sorrel Security/sorrel.log", CURRENT);
  TempMachine machine;
  machine.machine_json(R"({"environment": {"ProgramData": ")" + outside.folder().string() + R"("}})");
  const fs::path copy = machine.folder().parent_path() / (machine.folder().filename().string() + "-copy");
  copy_bundled_machine(machine.folder().string(), copy.string());
  EXPECT_EQ(read_bytes(outside.folder() / "Sorrel Security/sorrel.log"), CURRENT);
  EXPECT_TRUE(fs::exists(copy / "machine.json"));
  fs::remove_all(copy);
}

}  // namespace
}  // namespace sorrel::platform
