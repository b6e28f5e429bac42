/*
 * Hands callbacks to the window's thread under a mutex, so no post uses a window already detached.
 */
#include "ui/window_poster.h"

#include <utility>

#include "ui/ui_thread.h"

namespace sorrel {

void WindowPoster::detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

void WindowPoster::post(std::function<void()> callback) {
  std::lock_guard lock(mutex_);
  if (window_) post_to_ui_thread(window_, std::move(callback));
}

}  // namespace sorrel
