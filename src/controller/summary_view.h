#pragma once

#include <memory>
#include <string>

#include "diagnostics/records.h"
#include "report/bundle_summary.h"

namespace sorrel {

class DiagnosticsCollector;

// What a section needs besides the record: the probe object for the few registry reads made while
// drawing, and whether TLS settings are chosen for collection. A bundle's summary instead names the
// bundle and stands in for those reads: nothing of the computer the tool runs on is shown then.
struct SummaryContext {
  const DiagnosticsCollector* collector = nullptr;
  bool export_tls = true;
  std::shared_ptr<const report::BundleSummary> bundle;
};

// What the Summary feature needs of its page. Called on the user interface thread only.
class SummaryView {
 public:
  virtual ~SummaryView() = default;

  // Adds the Summary page on first use, then switches to it.
  virtual void ensure_summary_tab() = 0;
  // Adds the Summary page on first use, leaving the page shown now in front.
  virtual void add_summary_tab() = 0;
  // Hand the text to the page's status lines; nothing happens before the page exists.
  virtual void set_bt_action_status(const std::string& text) = 0;
  virtual void set_conn_action_status(const std::string& text) = 0;
  virtual void show_summary_placeholder() = 0;
  // Draws the section `section_id` ("overview", "registry_info", ...) from a copy of the record.
  virtual void render_section(const std::string& section_id, const Value& data, const SummaryContext& context) = 0;
};

}  // namespace sorrel
