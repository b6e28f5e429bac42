/*
 * Keeps the shown log up to date while its file grows. Each look copies the current state, lets a
 * worker read and filter what was added, and posts the outcome back, where generation numbers tell
 * whether it still fits. Growth extends the rows on screen, a truncated or replaced file is loaded
 * anew, and a missing one is announced once. The busy flag keeps looks from overlapping, so a
 * check may be asked for at any moment and simply does nothing when it cannot start.
 */
#include <algorithm>
#include <exception>

#include "controller/log_viewer_controller.h"
#include "logs/log_follow.h"
#include "platform/paths.h"

namespace sorrel {

void LogViewerController::set_log_follow(bool on) {
  view_->show_follow(on);
  if (!on) {
    view_->show_log_feedback({});
  } else {
    view_->show_log_feedback(log_loaded_path_.empty() ? "Following starts with the next loaded log"
                                                      : "Following the log: new lines show at the end");
  }
  // Must be set before the check below, which returns at once while following is off.
  log_follow_ = on;
  // Switching resets this, so a file that is still missing is announced again.
  log_follow_missing_said_ = false;
  if (on) check_followed_log();
}

void LogViewerController::check_followed_log() {
  // A look starts from the lines on screen: none while a load or filtering is still on its way.
  // A bundle's entry never grows: only a file is followed.
  if (!log_follow_ || log_follow_busy_ || log_load_running_ || !log_all_lines_ || log_loaded_path_.empty() ||
      log_loaded_from_bundle_ || log_filter_shown_ != log_filter_generation_)
    return;
  log_follow_busy_ = true;
  // A look under way does not keep the controller alive; the posted part gives up when it is gone.
  std::weak_ptr<LogViewerController> self = weak_from_this();
  // All state is copied in here, so the worker reads no member that the user interface thread may
  // change meanwhile.
  auto work = [self, poster = poster_, view = view_, path = log_loaded_path_, index = log_all_lines_,
               selection = log_filtered_lines_, settings = log_applied_filters_, load = log_load_generation_,
               filter = log_filter_generation_] {
    FollowStep step;
    std::shared_ptr<const LogSelection> shown;
    std::string failure;
    try {
      step = follow_step(path, index);
      if (step.kind == FollowStep::Kind::grown) {
        // The last entry read before may have gained lines: it is decided again with the new ones.
        const std::size_t cut =
            step.first_new_line == 0 ? 0 : first_line_of_unit_at(*step.index, step.first_new_line - 1);
        // Uses the settings last applied, not what the controls say now, so that the added rows
        // follow the same rule as the rows on screen.
        auto added = filter_log_from(*step.index, settings, cut);
        // Joined in place, past the rows on screen, as long as there is room.
        auto joined = std::make_shared<LogSelection>();
        const LineNumbers before = selection ? selection->lines : LineNumbers{};
        const auto kept = std::lower_bound(before.begin(), before.end(), static_cast<std::uint32_t>(cut));
        joined->lines = before.extended(static_cast<std::size_t>(kept - before.begin()), added->lines);
        // The longest line is carried over, so the width never shrinks, even when the line decided
        // again drops out.
        joined->max_line_length = std::max(selection ? selection->max_line_length : 0, added->max_line_length);
        shown = std::move(joined);
      }
    } catch (const std::exception& error) {
      // An exception must not leave the worker, so it travels as text to the posted part.
      failure = error.what();
    } catch (...) {
      failure = "unknown failure";
    }
    poster->post([self, view, step, shown, failure, load, filter, path] {
      const auto controller = self.lock();
      if (!controller) return;
      // Cleared before the tests for stale results; otherwise a dropped look would block all later
      // ones.
      controller->log_follow_busy_ = false;
      // A load or filtering since the look started makes its result stale; the next look reads again.
      if (!controller->log_follow_ || load != controller->log_load_generation_) return;
      if (!failure.empty()) {
        view->show_log_feedback("Following stopped reading: " + failure);
        return;
      }
      switch (step.kind) {
        case FollowStep::Kind::grown:
          // Only growth depends on the filter. A restart or a missing file concerns the file
          // itself and is handled even if the filter changed meanwhile.
          if (filter == controller->log_filter_generation_) controller->show_follow_step(step.index, shown, filter);
          break;
        case FollowStep::Kind::restart:
          view->show_log_feedback(platform::last_path_component(path) +
                                  " was truncated or replaced: reloaded from the start");
          // Keeps the name the drop-down already shows; the empty third member marks a plain file.
          controller->start_log_load({path, controller->log_loaded_name_, std::nullopt});
          break;
        case FollowStep::Kind::missing:
          if (!controller->log_follow_missing_said_) {
            controller->log_follow_missing_said_ = true;
            view->show_log_feedback(platform::last_path_component(path) +
                                    " is not there now: waiting for it to come back");
          }
          break;
        case FollowStep::Kind::unchanged: break;
      }
    });
  };
  context_->start_worker(std::move(work));
}

void LogViewerController::show_follow_step(std::shared_ptr<const LogIndex> index,
                                           std::shared_ptr<const LogSelection> selection,
                                           std::uint64_t filter_generation) {
  // The file has been read again, so its next disappearance is worth a message.
  log_follow_missing_said_ = false;
  log_all_lines_ = index;
  log_filtered_lines_ = selection;
  // Must change together with the rows in the view, because the navigation searches `shown_` and
  // sends row numbers back.
  shown_ = {index, selection};
  view_->extend_log_lines(shown_, index->line_count());
  view_->update_level_summary(index->level_counts());
  // Stays false here: the filter generation alone decides whether the timeline is still wanted.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<LogViewerController> self = weak_from_this();
  auto work = [self, lines = ShownLogLines{index, selection}, filter_generation, cancel] {
    // The lock holds the controller for as long as the computation runs.
    if (const auto controller = self.lock()) controller->post_timeline(lines, filter_generation, cancel);
  };
  context_->start_worker(std::move(work));
}

}  // namespace sorrel
