#pragma once

#include <functional>

class QObject;

namespace sorrel {

// Posts `callback` to run on the user interface thread after the callbacks posted before it; it
// is dropped when `context` is destroyed first. Safe to call from any thread.
void post_to_ui_thread(QObject* context, std::function<void()> callback);

}  // namespace sorrel
