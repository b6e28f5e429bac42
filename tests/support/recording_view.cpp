/*
 * Callbacks posted to the view wait in a queue and run on whichever thread drains it, while the
 * other operations write straight into plain fields for a test to read. The mutex guards only the
 * queue: the recorded fields have no lock, so they belong to the draining thread. A process-wide
 * set of live views lets a global test environment empty the queues left over after the last test.
 */
#include "support/recording_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <utility>
#include <vector>

namespace sorrel::testing {

namespace {

// Callbacks a test left undrained hold their controller, which holds this view: dropped after the
// last test, so that neither outlives the run as a leak.
struct LiveViews {
  // Locked before a view's own mutex_ when the queues are dropped. The drains let go of mutex_
  // before running a callback, so a callback that ends a view cannot take the two in the opposite
  // order.
  std::mutex mutex;
  std::set<RecordingView*> views;
};

// Never destroyed: a worker a test left running may end the last view after main has returned.
LiveViews& live_views() {
  static auto* const views = new LiveViews;
  return *views;
}

class DropUndrainedPosts : public ::testing::Environment {
 public:
  void TearDown() override {
    // Declared before the lock and so destroyed after it is released: destroying a callback may
    // end the last reference to a view, whose destructor locks the same mutex and erases from the
    // set being walked here.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(live_views().mutex);
    for (RecordingView* view : live_views().views) view->drop_pending(dropped);
  }
};

// GoogleTest takes ownership of the environment. Registering during static initialization puts it
// in place before the tests are run.
[[maybe_unused]] const auto* const drop_undrained_posts = ::testing::AddGlobalTestEnvironment(new DropUndrainedPosts);

}  // namespace

RecordingView::RecordingView() {
  std::lock_guard lock(live_views().mutex);
  live_views().views.insert(this);
}

RecordingView::~RecordingView() {
  // Waits while TearDown walks the set, so the walk cannot reach a view whose members are already
  // gone.
  std::lock_guard lock(live_views().mutex);
  live_views().views.erase(this);
}

void RecordingView::drop_pending(std::vector<std::function<void()>>& into) {
  std::lock_guard lock(mutex_);
  for (auto& callback : queue_) into.push_back(std::move(callback));
  queue_.clear();
}

void RecordingView::post(std::function<void()> callback) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(callback));
  }
  // Notified after the lock is released, so the woken drain need not wait for this thread to let
  // go of it.
  posted_.notify_all();
}

void RecordingView::update_status(const std::string& text, double fraction) { statuses.push_back({text, fraction}); }
void RecordingView::log_result(const std::string& text) { lines.push_back(text); }
void RecordingView::show_view_summary_button() {
  calls.emplace_back("show_view_summary_button");
  summary_button_visible = true;
}
void RecordingView::set_collect_button_enabled(bool enabled) {
  calls.emplace_back(enabled ? "enable_collect" : "disable_collect");
  collect_enabled = enabled;
}
void RecordingView::hide_view_summary_button() {
  calls.emplace_back("hide_view_summary_button");
  summary_button_visible = false;
}
void RecordingView::show_results_area() {
  calls.emplace_back("show_results_area");
  results_visible = true;
}
void RecordingView::clear_results() {
  calls.emplace_back("clear_results");
  // Only the result lines go; calls and statuses keep their whole history.
  lines.clear();
}

void RecordingView::ensure_summary_tab() { calls.emplace_back("ensure_summary_tab"); }
void RecordingView::add_summary_tab() { calls.emplace_back("add_summary_tab"); }
void RecordingView::set_bt_action_status(const std::string& text) { calls.push_back("set_bt_action_status " + text); }
void RecordingView::set_conn_action_status(const std::string& text) {
  calls.push_back("set_conn_action_status " + text);
}
void RecordingView::show_summary_placeholder() { calls.emplace_back("show_summary_placeholder"); }
void RecordingView::render_section(const std::string& section_id, const Value& data, const SummaryContext& context) {
  calls.push_back("render " + section_id + (section_id == "network_info" && context.export_tls ? " tls" : ""));
  drawn.push_back(data);
}
void RecordingView::set_loglevel_status(const std::string& text) { loglevel_status = text; }
void RecordingView::set_output_path(const std::string& path) { options.output_path = path; }
std::optional<std::string> RecordingView::choose_folder(const std::string& start_folder) {
  folder_dialog_starts.push_back(start_folder);
  return folder_answer;
}

bool RecordingView::drain_until(const std::function<bool()>& done) {
  // Checked before the first callback too: if the condition already holds, nothing runs and the
  // queue stays as it is.
  while (!done()) {
    std::function<void()> next;
    {
      std::unique_lock lock(mutex_);
      // The 30 seconds start anew for each callback, so they limit the silence between two posts,
      // not the whole drain. The predicate also catches a callback posted before the wait began.
      if (!posted_.wait_for(lock, std::chrono::seconds(30), [this] { return !queue_.empty(); })) return false;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    // Run without the lock, because a callback may post again and post locks the same mutex.
    next();
  }
  return true;
}

bool RecordingView::drain_until_collect_enabled() {
  // The flag starts out true, so the button must have been disabled before this call for it to
  // wait at all.
  return drain_until([this] { return collect_enabled; });
}

void RecordingView::drain() {
  while (true) {
    std::function<void()> callback;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      callback = std::move(queue_.front());
      queue_.pop_front();
    }
    callback();
  }
}

void RecordingView::render_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string&) {
  // Extending the log comes through here as well, so each call replaces the former rows. Rows "a"
  // and "b" leave log_text as "a\nb\n".
  shown_lines.clear();
  log_text.clear();
  for (std::size_t row = 0; row < lines.size(); ++row) {
    shown_lines.emplace_back(lines.raw(row));
    log_text += shown_lines.back() + "\n";
  }
  log_line_count = line_count_text(lines.size(), total_lines);
}

}  // namespace sorrel::testing
