#include "ui/ui_thread.h"

#include <QMetaObject>
#include <QObject>
#include <mutex>
#include <utility>

namespace sorrel {
namespace {

// Qt's event queue locks with futexes that thread checkers cannot see. Both ends of a hand-over also
// take this lock, so that what the posting thread wrote is visibly published to the UI thread; it is
// recursive because a moved-from callback dies inside the posting side's own hold.
std::recursive_mutex& hand_over_lock() {
  static std::recursive_mutex lock;
  return lock;
}

void wait_for_hand_over() { const std::lock_guard lock(hand_over_lock()); }

class PostedCallback {
 public:
  explicit PostedCallback(std::function<void()> callback) : callback_(std::move(callback)) {}
  PostedCallback(PostedCallback&&) noexcept = default;
  PostedCallback& operator=(PostedCallback&&) = delete;
  PostedCallback(const PostedCallback&) = delete;
  PostedCallback& operator=(const PostedCallback&) = delete;
  // Also when Qt drops the call because its context is gone: the captures die on the UI thread.
  ~PostedCallback() { wait_for_hand_over(); }

  void operator()() {
    wait_for_hand_over();
    callback_();
  }

 private:
  std::function<void()> callback_;
};

}  // namespace

void post_to_ui_thread(QObject* context, std::function<void()> callback) {
  const std::lock_guard lock(hand_over_lock());
  QMetaObject::invokeMethod(context, PostedCallback(std::move(callback)), Qt::QueuedConnection);
}

}  // namespace sorrel
