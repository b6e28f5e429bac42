#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/local_time.h"
#include "report/run_folder.h"
#include "support/temp_dir.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;

const auto kWhen = std::chrono::system_clock::from_time_t(1700000000);

std::string name_at(std::chrono::system_clock::time_point when) {
  return "SorrelSupport_" + platform::format_local_time(when, "%Y-%m-%d-%H-%M-%S");
}

// Whatever stands at the name (someone's folder holding a link, a file, a link to a folder, a
// dangling link) is passed over, never used.
TEST(RunFolder, IsAlwaysNewAndNeverSomeoneElses) {
  TempDir dir;
  const fs::path output = dir.path() / "out";
  const std::string base = name_at(kWhen);
  fs::create_directories(output / base);
  fs::create_symlink(dir.path() / "victim", output / base / "SorrelSupport.log");
  std::ofstream(output / (base + "_2")) << "a file";
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink(dir.path() / "elsewhere", output / (base + "_3"));
  fs::create_symlink(dir.path() / "nowhere", output / (base + "_4"));

  const std::string folder = report::create_run_folder(output.string(), kWhen);
  EXPECT_EQ(folder, (output / (base + "_5")).string());
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
  EXPECT_EQ(report::run_folder_suffix(folder), "_5");
  EXPECT_EQ(report::existing_run_folder(output.string(), base + "_5"), folder);
  EXPECT_THROW(report::existing_run_folder(output.string(), base + "_3"), std::runtime_error);
}

TEST(RunFolder, RunsInOneSecondNeverShareAFolder) {
  TempDir dir;
  std::vector<std::string> folders(8);
  std::vector<std::thread> runs;
  for (std::string& folder : folders) {
    runs.emplace_back([&] { folder = report::create_run_folder((dir.path() / "out").string(), kWhen); });
  }
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(std::set<std::string>(folders.begin(), folders.end()).size(), folders.size());
}

TEST(RunFolder, SuffixIsReadOnlyFromARunFoldersName) {
  for (const auto& [path, suffix] :
       std::vector<std::pair<std::string, std::string>>{{"/x/SorrelSupport_2025-03-07-14-05-00", ""},
                                                        {"/x/SorrelSupport_2025-03-07-14-05-00_12", "_12"},
                                                        {"C:\\x\\SorrelSupport_2025-03-07-14-05-00_2", "_2"},
                                                        {"/x/SorrelSupport_2025-03-07-14-05-00_", ""},
                                                        {"/x/SorrelSupport_2025-03-07-14-05-00_2b", ""},
                                                        {"/x/Other_2025-03-07-14-05-00_2", ""},
                                                        {"/x_2/SorrelSupport_2025-03-07-14-05-00", ""}}) {
    EXPECT_EQ(report::run_folder_suffix(path), suffix) << path;
  }
}

}  // namespace
}  // namespace sorrel::testing
