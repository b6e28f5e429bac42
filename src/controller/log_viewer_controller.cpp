/*
 * Loads log files and bundle entries, filters them and hands the lines to the view, an export file
 * or the clipboard. Each job starts from the controller's current state, does its slow part on a
 * worker and posts the outcome back. Every new load or filtering cancels the one before and raises
 * its generation number; a posted result with an older number is dropped. A finished load stores
 * its index and calls apply_log_filters, which renders the lines and then has the timeline
 * computed. Workers share constant indexes and selections and reach the controller through a weak
 * pointer.
 */
#include "controller/log_viewer_controller.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <system_error>

#include "common/clock.h"
#include "common/text.h"
#include "common/utf8_path.h"
#include "diagnostics/product_paths.h"
#include "logs/log_timeline.h"
#include "logs/pcre_pattern.h"
#include "logs/user_datetime.h"
#include "platform/local_time.h"
#include "platform/paths.h"

namespace sorrel {
namespace {

// Accepts both kinds of separator: `C:\logs\old\a.log` gives `old`, and a bare file name gives an
// empty text.
std::string parent_name(std::string_view path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? std::string() : platform::last_path_component(path.substr(0, cut));
}

LogFilterSettings settings_of(const LogViewerView::Controls& controls) {
  LogFilterSettings settings;
  settings.levels = controls.levels;
  settings.from = user_datetime_seconds(controls.from_text, false);
  settings.to = user_datetime_seconds(controls.to_text, true);
  // Trimmed and lower-cased once here, so the filter and the view work with the same form of the
  // keyword.
  settings.keyword = to_lower_ascii(trim_pattern_white_space(controls.keyword_text));
  return settings;
}

std::string failure_text(int error, const std::string& path) {
  return "[Errno " + std::to_string(error) + "] " + std::generic_category().message(error) + ": '" + path + "'";
}

// Writes each line with CR LF; the error text on failure, empty on success.
std::string write_lines(const std::string& path, const ShownLogLines& lines) {
  // Cleared so that an earlier error is not taken for the reason. The stream may fail without
  // setting errno; EACCES then stands in for a failed open, and EIO for a failed write.
  errno = 0;
  std::ofstream out(path_from_utf8(path), std::ios::binary | std::ios::trunc);
  if (!out) return failure_text(errno != 0 ? errno : EACCES, path);
  std::string chunk;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    chunk.append(lines.raw(row));
    chunk.append("\r\n");
    // Writes in pieces of about 1 MiB rather than line by line. The last row writes whatever is
    // left, and without rows the file stays empty.
    if (chunk.size() >= (1u << 20) || row + 1 == lines.size()) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
      if (!out) return failure_text(errno != 0 ? errno : EIO, path);
    }
  }
  // Errors of data still in the stream's buffer show up only now; the destructor would swallow
  // them.
  out.flush();
  if (!out) return failure_text(errno != 0 ? errno : EIO, path);
  return {};
}

// The load with its progress posted now and then, and the first screen of a larger file as soon
// as its first block is read; nullptr when cancelled.
using LoadLines =
    std::function<std::shared_ptr<const LogIndex>(const LogIndex::LoadOptions&, const LogIndex::FirstLines&)>;

// The lines of one bundle entry, inflated as they are indexed; a bundle that cannot be read, or
// no longer holds the entry, gives the one error record.
std::shared_ptr<const LogIndex> load_bundle_entry(const std::string& path, std::uint64_t entry_index,
                                                  const LogIndex::LoadOptions& options,
                                                  const LogIndex::FirstLines& first_lines) {
  const std::string bundle_name = platform::last_path_component(path);
  try {
    // The archive is opened anew for each load and may have changed since it was listed, so the
    // entry is looked up again by its index.
    const report::Bundle bundle = report::Bundle::open(path);
    const auto& entries = bundle.entries();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const report::Bundle::Entry& e) { return e.index == entry_index; });
    if (entry == entries.end()) return LogIndex::error_only(bundle_name + ": the entry is no longer there");
    // Must outlive load_stream, whose read callback refers to it.
    report::Bundle::Stream stream = bundle.stream(*entry);
    // The declared size is capped at the budget before it is narrowed to size_t. The budget is
    // also passed on its own, so the limit holds when the entry declares no size.
    const auto size = bundle.declared_size(*entry);
    return LogIndex::load_stream(
        report::shown_entry_name(entry->name) + " in " + bundle_name,
        [&](char* data, std::size_t wanted) { return stream.read(data, wanted); },
        size ? std::optional<std::size_t>(
                   static_cast<std::size_t>(std::min<std::uint64_t>(*size, LogViewerController::BUNDLE_LOG_BUDGET)))
             : std::nullopt,
        LogViewerController::BUNDLE_LOG_BUDGET, options, first_lines);
  } catch (const report::BundleError& failure) {
    return LogIndex::error_only(bundle_name + ": " + failure.what());
  }
}

// Runs on the worker and ties a load to the view through two callbacks, one for the first screen
// and one for progress. Both watch the cancel flag.
std::shared_ptr<const LogIndex> load_index(const LoadLines& load_lines, const std::string& name,
                                           const std::shared_ptr<UiPoster>& poster,
                                           const std::shared_ptr<LogViewerView>& view,
                                           const std::function<void(ShownLogLines)>& preview_ready,
                                           const std::shared_ptr<std::atomic<bool>>& cancel,
                                           const LogFilterSettings& settings) {
  int last_percent = 0;
  LogIndex::LoadOptions options;
  const auto first_lines = [&](std::string_view lines) {
    // The preview is a small index of its own, built by appending the first block to an empty one.
    // It is filtered like the final lines, so the first screen does not show rows that vanish
    // later.
    auto preview = std::make_shared<LogIndex>()->appended(lines);
    auto selection = filter_log(*preview, settings, cancel.get());
    // No selection means the filtering was cancelled, so there is nothing to preview.
    if (!selection) return;
    preview_ready({preview, std::make_shared<const LogSelection>(std::move(*selection))});
  };
  options.progress = [&](double fraction) {
    const int percent = static_cast<int>(fraction * 100);
    // Posts at steps of at least two percent: after 10 the next is 12, not 11. That limits a load
    // to 49 posts however often the loader calls. 100 is left out because the rendered lines
    // follow.
    if (percent >= last_percent + 2 && percent < 100) {
      last_percent = percent;
      poster->post([view, name, fraction, cancel] {
        // Checked again on arrival: a newer load may have started while this was waiting, and its
        // progress must not be overwritten.
        if (!cancel->load()) view->show_log_progress(name, fraction);
      });
    }
    // False asks the loader to stop.
    return !cancel->load();
  };
  return load_lines(options, first_lines);
}

// Bars enough for a day in quarter hours, or a month in 6-hour steps.
constexpr std::size_t TIMELINE_MAX_BUCKETS = 160;

// "1 line", "1,204 lines".
std::string counted_lines(std::size_t count) { return with_thousands(count) + (count == 1 ? " line" : " lines"); }

}  // namespace

// The object must be owned by a shared_ptr, because the workers' weak pointers come from
// weak_from_this.
LogViewerController::LogViewerController(std::shared_ptr<ControllerContext> context, std::shared_ptr<UiPoster> poster,
                                         std::shared_ptr<LogViewerView> view)
    : context_(std::move(context)), poster_(std::move(poster)), view_(std::move(view)) {}

void LogViewerController::browse_log_file() {
  const platform::SystemFacts& facts = *context_->services.host.facts;
  const std::string product_dir = product_data_directory_or_default(facts);
  std::error_code error;
  // The overload with an error code does not throw, so a product folder that is missing or
  // unreadable just makes the dialog start in its fallback.
  const std::string start =
      std::filesystem::is_directory(path_from_utf8(product_dir), error) ? product_dir : program_data_or_default(facts);
  if (const auto chosen = view_->choose_log_file(start)) add_and_load_log(*chosen);
}

void LogViewerController::load_current_sorrel_log() {
  const std::string path = current_product_log_path(*context_->services.host.facts);
  std::error_code error;
  if (std::filesystem::is_regular_file(path_from_utf8(path), error)) {
    add_and_load_log(path);
    return;
  }
  if (log_load_running_) {
    // The not-found text stays: a load still under way is given up, and the drop-down names the
    // file whose lines are kept again.
    if (log_load_cancel_) log_load_cancel_->store(true);
    // The flag alone is not enough: the load may already have posted its result, which the new
    // number makes stale.
    ++log_load_generation_;
    log_load_running_ = false;
    show_choices(log_loaded_name_);
  }
  // No rows are on screen now, so navigation must not find the old ones.
  shown_ = {};
  view_->show_log_text("Sorrel log not found at:\n" + path);
}

void LogViewerController::add_and_load_log(const std::string& path) {
  const LogHistoryEntry source = history_entry(path);
  // The drop-down names the file before the load starts, so it is already right while progress
  // shows.
  show_choices(source.name);
  start_log_load(source);
}

void LogViewerController::show_choices(const std::string& shown) {
  std::vector<std::string> names;
  for (const auto& entry : log_history_) names.push_back(entry.name);
  view_->set_log_file_choices(names, shown);
}

// Path and bundle entry together identify a log; asking again for a known one returns the existing
// record. Names must be unique, because on_log_file_selected finds the log by the name alone. Use
// or copy the returned reference before the history grows again.
const LogViewerController::LogHistoryEntry& LogViewerController::history_entry(const std::string& path,
                                                                               std::optional<std::uint64_t> entry,
                                                                               const std::string& entry_name) {
  const auto known = std::find_if(log_history_.begin(), log_history_.end(),
                                  [&](const LogHistoryEntry& e) { return e.path == path && e.entry == entry; });
  if (known != log_history_.end()) return *known;
  const auto taken = [&](const std::string& candidate) {
    return std::any_of(log_history_.begin(), log_history_.end(),
                       [&](const LogHistoryEntry& e) { return e.name == candidate; });
  };
  const std::string base = platform::last_path_component(path);
  std::string name;
  if (entry) {
    // Names get longer only as needed. For `app.log` in `b.zip`: first `app.log (b.zip)`, then
    // with the bundle's full path, then `app.log #2 (b.zip)`, `#3` and so on until one is free.
    name = entry_name + " (" + base + ")";
    if (taken(name)) name = entry_name + " (" + path + ")";
    // Two entries of one name in one bundle.
    for (int copy = 2; taken(name); ++copy) name = entry_name + " #" + std::to_string(copy) + " (" + base + ")";
  } else {
    name = base;
    // A second `app.log` from the folder `old` becomes `app.log  (old)`; if that is taken too, the
    // full path settles it.
    if (taken(name)) name = base + "  (" + parent_name(path) + ")";
    if (taken(name)) name = base + "  (" + path + ")";
  }
  log_history_.push_back({path, name, entry});
  return log_history_.back();
}

// Adds files to the drop-down without loading any. Paths that are no regular file are passed over,
// and while the history is empty the drop-down is left alone.
void LogViewerController::remember_logs(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path_from_utf8(path), error)) history_entry(path);
  }
  if (log_history_.empty()) return;
  show_choices("");
}

void LogViewerController::on_log_file_selected(const std::string& choice) {
  const auto entry = std::find_if(log_history_.begin(), log_history_.end(),
                                  [&](const LogHistoryEntry& e) { return e.name == choice; });
  // A name the history does not know is ignored, and the shown log stays.
  if (entry == log_history_.end()) return;
  start_log_load(*entry);
}

void LogViewerController::start_log_load(const LogHistoryEntry& source) {
  // Copied out, since `source` may refer into the history and the worker outlives this call.
  const std::string path = source.path;
  const std::string name = source.name;
  const std::optional<std::uint64_t> bundle_entry = source.entry;
  // A newer load makes an older one pointless: cancel it, and drop whatever it still posts.
  if (log_load_cancel_) log_load_cancel_->store(true);
  // Each load has a flag of its own. Resetting a shared one would wake an older load that was just
  // cancelled.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  log_load_cancel_ = cancel;
  const std::uint64_t generation = ++log_load_generation_;
  std::weak_ptr<LogViewerController> self = weak_from_this();
  view_->show_log_progress(name, 0.0);
  // From here to the posted result, filtering, export, copying and following hold back.
  log_load_running_ = true;
  // Read here because the controls belong to the user interface thread. These settings serve the
  // preview only; the finished load reads the controls again.
  const LogFilterSettings settings = settings_of(view_->controls());
  auto preview_ready = [self, poster = poster_, cancel, keyword = settings.keyword](ShownLogLines shown) {
    poster->post([self, shown = std::move(shown), cancel, keyword] {
      const auto controller = self.lock();
      if (controller && !cancel->load()) controller->render_preview(shown, keyword);
    });
  };
  auto work = [self, poster = poster_, view = view_, path, name, bundle_entry, cancel, generation, settings,
               preview_ready] {
    std::shared_ptr<const LogIndex> index;
    try {
      const LoadLines load_lines = [&](const LogIndex::LoadOptions& options, const LogIndex::FirstLines& first) {
        return bundle_entry ? load_bundle_entry(path, *bundle_entry, options, first)
                            : LogIndex::load(path, options, first);
      };
      // Plain files and bundle entries share everything from here on; only `load_lines` tells them
      // apart.
      index = load_index(load_lines, name, poster, view, preview_ready, cancel, settings);
    } catch (...) {
      // Nothing may end the process from a worker: the failure is the log's last record.
      index = LogIndex::error_only(exception_text(std::current_exception()));
    }
    // Cancelled: whoever set the flag has also taken over the load state, so nothing is posted.
    if (!index) return;
    poster->post([self, index = std::move(index), generation, path, name, bundle_entry] {
      const auto controller = self.lock();
      // Cancelling cannot stop a load that has just finished, so the number decides whether its
      // lines are still wanted.
      if (!controller || generation != controller->log_load_generation_) return;
      // Must come before apply_log_filters, which returns at once while a load is running.
      controller->log_load_running_ = false;
      controller->log_loaded_path_ = path;
      controller->log_loaded_name_ = name;
      controller->log_loaded_from_bundle_ = bundle_entry.has_value();
      controller->log_follow_missing_said_ = false;
      controller->log_all_lines_ = index;
      controller->apply_log_filters();
    });
  };
  context_->start_worker(std::move(work));
}

void LogViewerController::apply_log_filters() {
  // The load's end filters with the controls as they stand then.
  if (log_load_running_) return;
  // Starts a filtering of the whole index and cancels the one before. The rows on screen stay
  // until the new ones are posted.
  const LogFilterSettings settings = settings_of(view_->controls());
  if (log_filter_cancel_) log_filter_cancel_->store(true);
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  log_filter_cancel_ = cancel;
  const std::uint64_t generation = ++log_filter_generation_;
  // Kept for following, which filters added lines by the settings applied last.
  log_applied_filters_ = settings;
  if (!log_all_lines_) {
    log_filtered_lines_ = std::make_shared<LogSelection>();
    // Equal to the generation once the rows on screen match the latest filtering; following waits
    // for that.
    log_filter_shown_ = generation;
    render({}, 0, settings.keyword);
    view_->update_level_summary({});
    // Without a log there is nothing slow to do, so the empty view is set directly.
    return;
  }
  std::weak_ptr<LogViewerController> self = weak_from_this();
  auto work = [self, poster = poster_, view = view_, index = log_all_lines_, settings, cancel, generation] {
    std::optional<LogSelection> result;
    try {
      result = filter_log(*index, settings, cancel.get());
    } catch (...) {
      const std::string failure = exception_text(std::current_exception());
      poster->post([view, failure] { view->append_log_text("\n[ERROR filtering] " + failure); });
      return;
    }
    // Cancelled by a newer filtering, which will post its own result.
    if (!result) return;
    auto selection = std::make_shared<const LogSelection>(std::move(*result));
    poster->post([self, view, index, selection, keyword = settings.keyword, generation] {
      const auto controller = self.lock();
      if (!controller || generation != controller->log_filter_generation_) return;
      controller->log_filtered_lines_ = selection;
      controller->log_filter_shown_ = generation;
      controller->render({index, selection}, index->line_count(), keyword);
      view->update_level_summary(index->level_counts());
    });
    // Comes after the rows have been posted, so they need not wait for the timeline. The lock
    // holds the controller during the computation.
    if (const auto controller = self.lock()) controller->post_timeline({index, selection}, generation, cancel);
  };
  context_->start_worker(std::move(work));
}

// Runs on a worker and changes no member; it posts the finished timeline, which is dropped if a
// newer filtering has started by then.
void LogViewerController::post_timeline(const ShownLogLines& lines, std::uint64_t filter_generation,
                                        const std::shared_ptr<std::atomic<bool>>& cancel) const {
  std::optional<LogTimeline> timeline;
  try {
    timeline = compute_timeline(lines, TIMELINE_MAX_BUCKETS, cancel.get());
  } catch (...) {
    return;  // the strip keeps what it showed; the lines are shown all the same
  }
  if (!timeline) return;
  std::weak_ptr<const LogViewerController> self = weak_from_this();
  poster_->post(
      [self, view = view_, filter_generation, shown = std::make_shared<const LogTimeline>(std::move(*timeline))] {
        const auto controller = self.lock();
        if (controller && filter_generation == controller->log_filter_generation_) view->show_log_timeline(shown);
      });
}

void LogViewerController::clear_log_filters() {
  // The view must be reset first, because apply_log_filters reads its settings from the controls.
  view_->reset_log_filters();
  apply_log_filters();
}

void LogViewerController::export_filtered_log() {
  if (log_load_running_ || !log_filtered_lines_ || log_filtered_lines_->lines.empty()) return;
  const std::string name = platform::format_local_time(context_->services.clock(), "sorrel_filtered_%Y%m%d_%H%M%S.log");
  // The dialog opens beside the log that is shown.
  const auto cut = log_loaded_path_.find_last_of("/\\");
  // Cutting after the separator keeps it in the folder part. For a bundle's entry the loaded path
  // is the archive, so the dialog opens beside that. Without a separator the bare name is offered.
  const std::string initial = cut == std::string::npos ? name : log_loaded_path_.substr(0, cut + 1) + name;
  const auto path = view_->choose_export_file(initial);
  if (!path) return;
  // Holds the lines through shared pointers, so a filtering started during the export does not
  // change what is written.
  auto work = [poster = poster_, view = view_, path = *path,
               lines = ShownLogLines{log_all_lines_, log_filtered_lines_}] {
    std::string failure;
    try {
      failure = write_lines(path, lines);
    } catch (...) {
      failure = exception_text(std::current_exception());
    }
    if (!failure.empty()) {
      poster->post([view, failure] { view->append_log_text("\n[ERROR exporting] " + failure); });
      return;
    }
    poster->post(
        [view, done = "Exported " + counted_lines(lines.size()) + " to " + path] { view->show_log_feedback(done); });
  };
  context_->start_worker(std::move(work));
}

void LogViewerController::copy_filtered_to_clipboard() {
  if (log_load_running_ || !log_filtered_lines_ || log_filtered_lines_->lines.empty()) return;
  // Joining hundreds of thousands of lines takes seconds: a worker does it, as for export.
  auto work = [poster = poster_, view = view_, lines = ShownLogLines{log_all_lines_, log_filtered_lines_}] {
    try {
      std::string text;
      std::size_t bytes = 0;
      // Adds up the size first so that the text is allocated once. Two bytes per line cover the
      // line breaks: lines of 3 and 5 bytes reserve 12 and use 10.
      for (std::size_t row = 0; row < lines.size(); ++row) bytes += lines.raw(row).size() + 2;
      text.reserve(bytes);
      for (std::size_t row = 0; row < lines.size(); ++row) {
        // The break goes between lines, so unlike an exported file the copied text does not end
        // with one.
        if (row != 0) text += "\r\n";
        text.append(lines.raw(row));
      }
      // Called straight from the worker and not through the poster, with the message for the user
      // handed over alongside the text.
      view->post_clipboard_text(std::move(text), "Copied " + counted_lines(lines.size()));
    } catch (const std::exception& failure) {
      // Running out of memory while joining also lands here and becomes a line in the view.
      poster->post([view, what = std::string(failure.what())] { view->append_log_text("\n[ERROR copying] " + what); });
    }
  };
  context_->start_worker(std::move(work));
}

}  // namespace sorrel
