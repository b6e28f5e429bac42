/*
 * Gives report tests a run folder on disk, a predictable clock, a writer that uses it and a
 * byte-exact comparison with stored files. SetUp lays out the folders before each test and
 * TearDown deletes them; the static helpers need no fixture state.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "report/report_writer.h"

namespace sorrel::testing {

// A fresh folder per test, removed afterwards; local time is UTC so stamps are the same everywhere.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    // Makes the C library take over the TZ value just set.
    tzset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, as in "Parents/ArchivePathTest", which
    // would otherwise nest folders.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // The process id keeps test processes running side by side out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("sorrel_report_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(root);
    run_folder = root / "SorrelSupport_2025-03-07-14-05-00";
    std::filesystem::create_directories(run_folder);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // 2025-03-07 14:05:09 UTC, then one second later on every call.
  static Clock ticking_clock() {
    // Held by shared_ptr so that copies of the clock advance one common time; a new
    // ticking_clock() starts again at 14:05:09.
    auto next = std::make_shared<std::chrono::system_clock::time_point>(
        std::chrono::sys_days{std::chrono::March / 7 / 2025} + std::chrono::hours(14) + std::chrono::minutes(5) +
        std::chrono::seconds(9));
    return [next] {
      const auto now = *next;
      *next += std::chrono::seconds(1);
      return now;
    };
  }

  // A writer whose reports show paths in their Windows form.
  static ReportWriter writer(std::shared_ptr<const DiagnosticsCollector> collector = nullptr) {
    return ReportWriter(std::move(collector), ticking_clock(), '\\');
  }

  static std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Compares byte for byte with tests/report/golden/<name>; SORREL_UPDATE_GOLDEN=1 rewrites it.
  static void expect_golden(const std::filesystem::path& written, const std::string& name) {
    const std::filesystem::path golden = std::filesystem::path(SORREL_SOURCE_DIR) / "tests/report/golden" / name;
    const std::string actual = read_bytes(written);
    // Rewriting comes before the comparison, so an update run compares against the new contents.
    if (const char* update = std::getenv("SORREL_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
      std::ofstream(golden, std::ios::binary | std::ios::trunc) << actual;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    EXPECT_EQ(actual, read_bytes(golden)) << "differs from " << golden;
  }

  // Contains run_folder, so removing root clears both.
  std::filesystem::path root;
  std::filesystem::path run_folder;
};

}  // namespace sorrel::testing
