/*
 * Sends twelve threads through one LimitedCommandRunner and measures how many reach the runner
 * behind it at the same time. CountingRunner does the measuring: it counts itself in, records the
 * highest count, waits, counts itself out and then returns or throws. Its members are mutable
 * because run_hidden is const, and atomic or guarded by the mutex because the calls overlap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/command_limit.h"

namespace sorrel::platform {
namespace {

// Counts how many runs are inside it at once; each stays a moment.
class CountingRunner : public CommandRunner {
 public:
  mutable std::atomic<int> inside{0};
  mutable std::atomic<int> most{0};
  mutable std::mutex mutex;
  mutable std::vector<std::string> order;

  CommandResult run_hidden(const std::string& program, const std::vector<std::string>&, int) const override {
    const int now = ++inside;
    // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends once
    // another thread has stored a value at least as high.
    for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    {
      std::lock_guard lock(mutex);
      order.push_back(program);
    }
    // The pause makes the runs overlap, so that the count can climb to the capacity.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    --inside;
    if (program == "breaks") throw std::runtime_error("runner broke");
    CommandResult result;
    result.outcome = CommandOutcome::exited;
    return result;
  }
};

TEST(LimitedCommandRunner, RunsAtMostItsCapacityAtOnceAndFreesAPlaceAfterAFailure) {
  for (const int capacity : {1, 4}) {
    auto inner = std::make_shared<CountingRunner>();
    const LimitedCommandRunner limited(inner, capacity);
    std::vector<std::thread> callers;
    std::atomic<int> failures{0};
    for (int i = 0; i < 12; ++i) {
      callers.emplace_back([&, i] {
        try {
          // The calls 0, 3, 6 and 9 break, which gives the 4 failures expected below.
          limited.run_hidden(i % 3 == 0 ? "breaks" : "tool", {}, 10);
        } catch (const std::runtime_error&) {
          ++failures;
        }
      });
    }
    for (std::thread& caller : callers) caller.join();
    // Equality checks both sides: more would break the limit, fewer would mean that places stay
    // unused.
    EXPECT_EQ(inner->most, capacity) << "capacity " << capacity;
    EXPECT_EQ(inner->order.size(), 12U);
    EXPECT_EQ(failures, 4);
  }
}

}  // namespace
}  // namespace sorrel::platform
