#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logs/log_timeline.h"
#include "logs/log_view_texts.h"

namespace sorrel {

// What the log viewer needs of its page. Called on the user interface thread only, except
// `post_clipboard_text`.
class LogViewerView {
 public:
  virtual ~LogViewerView() = default;

  // The page's controls and place as they stand now (an entry showing its placeholder is empty).
  struct Controls {
    std::array<bool, LOG_LEVEL_COUNT> levels{true, true, true, true, true, true};  // LogLevel order
    std::string from_text;
    std::string to_text;
    std::string keyword_text;
    std::string goto_text;
    // Previous and next error stop at warnings too.
    bool include_warnings = false;
    // The row the marker is on, and the first row in view.
    std::optional<std::size_t> marked_row;
    std::size_t first_visible_row = 0;
  };
  virtual Controls controls() const = 0;
  // The drop-down's choices and the name it shows, without reporting it as the user's pick.
  virtual void set_log_file_choices(const std::vector<std::string>& names, const std::string& shown) = 0;
  virtual void render_log_lines(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) = 0;
  // A followed log grew: the shown lines with the new ones at their end; the view keeps its place
  // (and stays at the bottom when it was there).
  virtual void extend_log_lines(const ShownLogLines& lines, std::size_t total_lines) = 0;
  // The first lines of a large file while the rest is still being read; the full rendering follows.
  virtual void show_log_preview(const ShownLogLines& lines, const std::string& keyword) = 0;
  virtual void update_level_summary(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts) = 0;
  // The shown lines over time; null hides the strip.
  virtual void show_log_timeline(std::shared_ptr<const LogTimeline> timeline) = 0;
  // Empties the three filter entries and ticks all six boxes, without filtering.
  virtual void reset_log_filters() = 0;
  // Replaces the text area's content with `text` / appends `text` at its end.
  virtual void show_log_text(const std::string& text) = 0;
  virtual void append_log_text(const std::string& text) = 0;
  // Loading progress of `name`, 0 to 1; the next rendering hides it.
  virtual void show_log_progress(const std::string& name, double fraction) = 0;
  // What an export, a copy, a step or following did, in the stats band; empty hides it.
  virtual void show_log_feedback(const std::string& text) = 0;
  // Marks `row`, brings it into view and gives the text area the keyboard.
  virtual void go_to_row(std::size_t row) = 0;
  // Marks the go-to entry as holding no date-time in an accepted form, or clears that mark.
  virtual void mark_goto_entry(bool valid) = 0;
  // Follow on or off: the toggle's state, and the file looked at now and then while on.
  virtual void show_follow(bool on) = 0;
  // The system's file dialogs; nullopt when the user cancels.
  virtual std::optional<std::string> choose_log_file(const std::string& start_folder) = 0;
  virtual std::optional<std::string> choose_export_file(const std::string& initial_name) = 0;
  // Any thread: puts `text` on the clipboard and shows `feedback`, both on the user interface
  // thread. A view may prepare the text on the calling thread so that the window does not wait.
  virtual void post_clipboard_text(std::string text, std::string feedback) = 0;
};

}  // namespace sorrel
