#pragma once

#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace sorrel {

// Work a collection starts before its turn, each on a thread of its own. The run takes the results
// in its written order; every thread is joined before the run returns, so nothing of it outlives it.
class AheadWork {
 public:
  AheadWork() = default;
  AheadWork(const AheadWork&) = delete;
  AheadWork& operator=(const AheadWork&) = delete;
  ~AheadWork() { join(); }

  // The future of `work`'s result (or failure). Where no thread can be started, the work runs at once.
  template <typename Work>
  std::shared_future<std::invoke_result_t<Work&>> start(Work work) {
    using Result = std::invoke_result_t<Work&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::shared_future<Result> result = task->get_future().share();
    try {
      threads_.emplace_back([task] { (*task)(); });
    } catch (const std::system_error&) {
      (*task)();
    }
    return result;
  }

  // Waits for every work started.
  void join() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
    threads_.clear();
  }

 private:
  std::vector<std::thread> threads_;
};

}  // namespace sorrel
