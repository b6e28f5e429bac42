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
  try {
    add_bundle_logs(path, report::Bundle::open(path));
    return true;
  } catch (const report::BundleError& failure) {
    view_->show_log_feedback("Cannot open the bundle '" + platform::last_path_component(path) + "': " + failure.what());
  } catch (const std::bad_alloc&) {
    view_->show_log_feedback("Cannot open the bundle '" + platform::last_path_component(path) + "': not enough memory");
  }
  return false;
}

void LogViewerController::add_bundle_logs(const std::string& path, const report::Bundle& bundle) {
  std::optional<LogHistoryEntry> first;
  std::optional<LogHistoryEntry> product_log;
  for (const report::Bundle::Entry& entry : bundle.text_entries()) {
    const LogHistoryEntry& added = history_entry(path, entry.index, report::shown_entry_name(entry.name));
    if (!first) first = added;
    if (!product_log && iequals_ascii(platform::last_path_component(entry.name), "Sorrel.Log")) product_log = added;
  }
  const std::optional<LogHistoryEntry>& shown = product_log ? product_log : first;
  show_choices(shown ? shown->name : std::string());
  if (shown) start_log_load(*shown);
}

}  // namespace sorrel
