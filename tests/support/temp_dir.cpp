/*
 * Gives each object a folder of its own and removes it at the end, ignoring errors in the removal.
 */
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace sorrel::testing {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The process id separates test programs running side by side, the counter separates objects
  // within one, and the clock value guards against a leftover folder from an earlier process with
  // the same id.
  path_ = std::filesystem::temp_directory_path() /
          ("sorrel-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(stamp));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights away from the folder; without them its contents could not be
  // removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace sorrel::testing
