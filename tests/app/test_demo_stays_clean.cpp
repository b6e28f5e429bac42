#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/collect_fixture.h"

namespace sorrel::testing {
namespace {

namespace fs = std::filesystem;

// Using the bundled demo computer never changes the checkout: without a machine named, the collector
// runs on a fresh copy under the build folder, and its archive lands in that copy's product folder.
// The copy's product logs are recent, so the last hour of them is collected.
TEST(DemoComputer, ACollectionWithoutAMachineLeavesTheCheckoutAlone) {
  const fs::path machines = fs::path(SORREL_SOURCE_DIR) / "machines";
  const auto before = files_under(machines);
  const char* saved = std::getenv("SORREL_MACHINE");
  const std::string previous = saved ? saved : "";
  ::unsetenv("SORREL_MACHINE");
  const CollectOutcome outcome = run_collect({"--time", "1", "--no-application-log", "--no-security-log"});
  if (saved) ::setenv("SORREL_MACHINE", previous.c_str(), 1);

  ASSERT_EQ(outcome.exit_code, 0) << outcome.out;
  EXPECT_EQ(files_under(machines), before) << "a file under machines/ appeared or changed";
  const std::string last_line = outcome.out.substr(outcome.out.rfind('\n', outcome.out.size() - 2) + 1);
  const fs::path archive = fs::path(last_line.substr(0, last_line.size() - 1));
  EXPECT_TRUE(fs::is_regular_file(archive)) << last_line;
  EXPECT_NE(archive.string().rfind(machines.string(), 0), 0U) << archive;
  EXPECT_NE(archive.string().find("/demo-machine/"), std::string::npos) << archive;

  // The copy's product logs end a few minutes ago: the last hour of them is in the archive.
  TempDir unpacked;
  ASSERT_TRUE(unpack(archive, unpacked.path()));
  bool recent_lines = false;
  for (const auto& [path, bytes] : files_under(unpacked.path())) {
    if (path.filename() == "Sorrel.Log") recent_lines = bytes.find("[Info]") != std::string::npos;
  }
  EXPECT_TRUE(recent_lines) << "no product log line of the last hour in " << archive;
}

}  // namespace
}  // namespace sorrel::testing
