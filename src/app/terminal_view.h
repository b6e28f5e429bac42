#pragma once

#include <functional>
#include <mutex>
#include <ostream>

#include "controller/collect_view.h"
#include "controller/ui_poster.h"

namespace sorrel {

// The headless collector's Collect page: result lines on standard output, progress on standard
// error when that is a terminal. It has no results box, summary button, level controls or dialogs.
class TerminalView : public CollectView {
 public:
  TerminalView(std::ostream& out, std::ostream& progress, bool show_progress, CollectionParams options);

  void update_status(const std::string& text, double fraction) override;
  void log_result(const std::string& text) override;
  void set_collect_button_enabled(bool enabled) override;
  CollectionParams collection_options() const override { return options_; }
  // What --record and --network-trace asked for.
  RecordingChoices recording_choices() const override { return recording; }
  RecordingChoices recording;

 private:
  std::ostream& out_;
  std::ostream& progress_;
  bool show_progress_;
  CollectionParams options_;
};

// The headless collector's poster: callbacks run at once, one at a time, in posting order.
class ImmediatePoster : public UiPoster {
 public:
  void post(std::function<void()> callback) override;

 private:
  std::recursive_mutex mutex_;
};

}  // namespace sorrel
