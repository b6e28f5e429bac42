#pragma once

#include <functional>

namespace sorrel {

// Hands work to the user interface thread. One poster serves every feature of a window; once the
// window is gone it drops what is posted.
class UiPoster {
 public:
  virtual ~UiPoster() = default;
  // Runs `callback` on the user interface thread; callable from any thread. Callbacks run one at
  // a time in posting order.
  virtual void post(std::function<void()> callback) = 0;
};

}  // namespace sorrel
