#pragma once

#include <functional>
#include <mutex>

#include "controller/ui_poster.h"

class QObject;

namespace sorrel {

// Posts to the window's user interface thread. It outlives the window when workers still hold
// it: from then on posts are dropped, and no posted callback reaches the freed window.
class WindowPoster : public UiPoster {
 public:
  explicit WindowPoster(QObject* window) : window_(window) {}

  // Called by the window as it is destroyed, on the user interface thread.
  void detach();
  void post(std::function<void()> callback) override;

 private:
  std::mutex mutex_;
  QObject* window_;
};

}  // namespace sorrel
