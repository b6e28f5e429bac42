/*
 * Moves the viewer to the next or previous problem, or to a point in time, among the rows on
 * screen. Both searches work on `shown_`, which the two render methods set along with the view, so
 * a row number found here is the row the user sees. Nothing is loaded or filtered; a search
 * without a result ends in a feedback line.
 */
#include <string>

#include "common/text.h"
#include "controller/log_viewer_controller.h"
#include "logs/log_header.h"
#include "logs/log_navigation.h"
#include "logs/user_datetime.h"

namespace sorrel {

void LogViewerController::render(const ShownLogLines& lines, std::size_t total_lines, const std::string& keyword) {
  shown_ = lines;
  view_->render_log_lines(lines, total_lines, keyword);
}

// Sets `shown_` too, so navigation already works on the first screen while the rest is loading.
void LogViewerController::render_preview(const ShownLogLines& lines, const std::string& keyword) {
  shown_ = lines;
  view_->show_log_preview(lines, keyword);
}

void LogViewerController::next_problem() { step_problem(true); }

void LogViewerController::previous_problem() { step_problem(false); }

void LogViewerController::step_problem(bool forward) {
  const LogViewerView::Controls controls = view_->controls();
  const std::string what = controls.include_warnings ? "error or warning" : "error";
  // Without a marker the step starts from the view: forward from its first row, back from it.
  std::optional<std::size_t> current = controls.marked_row;
  if (!current && shown_.size() != 0) {
    const std::size_t first = controls.first_visible_row;
    // The search begins beside `current`. With row 40 at the top, 39 lets a forward step find row
    // 40 itself; row 0 has none before it, so `current` stays empty.
    if (forward && first != 0) current = first - 1;
    if (!forward) current = first;
  }
  const auto step = find_problem(shown_, current, forward, controls.include_warnings);
  if (!step) {
    view_->show_log_feedback("No " + what + " among the shown lines");
    return;
  }
  view_->go_to_row(step->row);
  // The empty text clears a message left by an earlier step.
  view_->show_log_feedback(step->wrapped ? (forward ? "Wrapped to the first " : "Wrapped to the last ") + what
                                         : std::string());
}

void LogViewerController::go_to_time() {
  const std::string text = trim(view_->controls().goto_text);
  const auto value = _parse_user_datetime(text, false);
  // An empty entry is refused here, whatever the parser makes of it.
  const bool valid = !text.empty() && value.has_value();
  // Called for valid entries as well, which removes the mark of an earlier mistake.
  view_->mark_goto_entry(valid);
  if (!valid) {
    view_->show_log_feedback("Go to: write a date-time such as 03/14/24 09:30:00");
    return;
  }
  if (shown_.size() == 0) {
    view_->show_log_feedback("Go to: no lines shown");
    return;
  }
  const std::int64_t time = local_seconds(value->year, static_cast<unsigned>(value->month),
                                          static_cast<unsigned>(value->day), static_cast<unsigned>(value->hour),
                                          static_cast<unsigned>(value->minute), static_cast<unsigned>(value->second));
  if (const auto row = first_row_at_or_after(shown_, time)) {
    view_->go_to_row(*row);
    view_->show_log_feedback({});
    return;
  }
  // The size was tested above, so the subtraction cannot wrap around.
  view_->go_to_row(shown_.size() - 1);
  view_->show_log_feedback("No shown line at or after " + header_form(time) + ": went to the last line");
}

}  // namespace sorrel
