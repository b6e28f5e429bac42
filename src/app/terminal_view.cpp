/*
 * Stands in for a window on a terminal: progress rewrites a single line on one stream, while
 * timestamped results go to the other. Posted callbacks run on the posting thread.
 */
#include "app/terminal_view.h"

#include <cmath>
#include <utility>

#include "platform/local_time.h"

namespace sorrel {

TerminalView::TerminalView(std::ostream& out, std::ostream& progress, bool show_progress, CollectionParams options)
    : out_(out), progress_(progress), show_progress_(show_progress), options_(std::move(options)) {}

void ImmediatePoster::post(std::function<void()> callback) {
  // Recursive, because a callback may post again from the same thread; that inner callback runs
  // nested, before the outer one returns.
  std::lock_guard lock(mutex_);
  callback();
}

void TerminalView::update_status(const std::string& text, double fraction) {
  if (show_progress_) {
    const int percent = static_cast<int>(std::lround(fraction * 100.0));
    // Returns to column one and erases the line, so a shorter text leaves no remains; 0.07 prints
    // as "[  7%]".
    progress_ << "\r\033[K["
              << (percent < 10    ? "  "
                  : percent < 100 ? " "
                                  : "")
              << percent << "%] " << text << std::flush;
  }
}

void TerminalView::log_result(const std::string& text) {
  // Clears the progress line first, or a result on the same terminal would be appended to it.
  if (show_progress_) progress_ << "\r\033[K" << std::flush;
  out_ << platform::format_local_time(std::chrono::system_clock::now(), "%H:%M:%S") << " - " << text << '\n'
       << std::flush;
}

void TerminalView::set_collect_button_enabled(bool enabled) {
  // Enabled again at the end of a run: the progress line is done.
  if (enabled && show_progress_) progress_ << '\n' << std::flush;
}

}  // namespace sorrel
