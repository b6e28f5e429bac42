/*
 * Opens a support bundle for the log viewer: adds each of its text entries to the viewer's history
 * and starts loading one of them. The history, the view and the load are those used for plain
 * files. A bundle that cannot be opened ends in a feedback line and leaves the history and the
 * shown log untouched.
 */
#include <new>
#include <optional>
#include <string>

#include "common/text.h"
#include "controller/log_viewer_controller.h"
#include "platform/paths.h"
#include "report/bundle.h"

namespace sorrel {

// A support bundle's logs in the viewer: read from the archive, never extracted.
bool LogViewerController::open_bundle(const std::string& path) {
  std::optional<report::Bundle> bundle = read_bundle(path);
  if (!bundle) return false;
  add_bundle_logs(path, *bundle);
  return true;
}

// Reports the problem itself before it returns nullopt, so the caller just stops.
std::optional<report::Bundle> LogViewerController::read_bundle(const std::string& path) {
  try {
    return report::Bundle::open(path);
  } catch (const report::BundleError& failure) {
    report_bundle_problem(path, failure.what());
  } catch (const std::bad_alloc&) {
    report_bundle_problem(path, "not enough memory");
  }
  return std::nullopt;
}

void LogViewerController::report_bundle_problem(const std::string& path, const std::string& why) {
  view_->show_log_feedback("Cannot open the bundle '" + platform::last_path_component(path) + "': " + why);
}

void LogViewerController::add_bundle_logs(const std::string& path, const report::Bundle& bundle) {
  // Kept as copies, since a later history_entry call adds to the history and may invalidate the
  // reference it gave before.
  std::optional<LogHistoryEntry> first;
  std::optional<LogHistoryEntry> product_log;
  for (const report::Bundle::Entry& entry : bundle.text_entries()) {
    const LogHistoryEntry& added = history_entry(path, entry.index, report::shown_entry_name(entry.name));
    if (!first) first = added;
    // Compares just the last path component and ignores case, so `logs/SORREL.LOG` matches. The
    // first match wins; without one the bundle's first text entry is loaded.
    if (!product_log && iequals_ascii(platform::last_path_component(entry.name), "Sorrel.Log")) product_log = added;
  }
  const std::optional<LogHistoryEntry>& shown = product_log ? product_log : first;
  show_choices(shown ? shown->name : std::string());
  if (shown) start_log_load(*shown);
}

}  // namespace sorrel
