#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controller/controller_context.h"
#include "controller/summary_view.h"
#include "controller/ui_poster.h"

namespace sorrel {

// The Summary page's logic: drawing its sections from the collected record and the three repairs.
// Workers hold it by shared_ptr, so it outlives them.
class SummaryController : public std::enable_shared_from_this<SummaryController> {
 public:
  // `tls_chosen` tells whether TLS settings are chosen on the Collect page now.
  SummaryController(std::shared_ptr<ControllerContext> context, std::shared_ptr<UiPoster> poster,
                    std::shared_ptr<SummaryView> view, std::function<bool()> tls_chosen);

  // --- sections (summary_controller.cpp), user interface thread ---
  // Opens the Summary page (adding it on first use) and draws the Overview.
  void show_summary_tab();
  // Draws the section from a copy of `collected_data`, or the placeholder while it is empty.
  void show_section(const std::string& section_id);
  // Reads `bundle`'s reports on a worker, then shows its record instead of this computer's, from
  // the Overview, until `close_bundle` or the next `show_summary_tab`; the page comes without taking
  // the front. A read that another bundle, `close_bundle` or `show_summary_tab` overtook shows
  // nothing. `failed` gets why the reports could not be read, on the user interface thread.
  void read_bundle(std::shared_ptr<const report::Bundle> bundle, std::string bundle_name,
                   std::function<void(const std::string& why)> failed);
  void close_bundle();

  // --- repair actions (troubleshooting.cpp) ---
  // User interface thread: each starts one worker and returns.
  void restart_bt_service();
  void recheck_bt_status();
  void recheck_connectivity();
  // The workers' bodies.
  void _restart_bt_service_thread();
  void _recheck_bt_status_thread();
  void _recheck_connectivity_thread();
  // The verdict on a Bluetooth section; without one, probes afresh on the calling thread.
  std::string _verify_bt_status(const std::optional<Value>& bluetooth = std::nullopt) const;

 private:
  // Any thread: the text for the Bluetooth / connectivity action status line.
  void post_bt_status(const std::string& text) const;
  void post_conn_status(const std::string& text) const;

  std::shared_ptr<ControllerContext> context_;
  std::shared_ptr<UiPoster> poster_;
  std::shared_ptr<SummaryView> view_;
  std::function<bool()> tls_chosen_;
  const ControllerServices& services_;
  CollectedDataStore& collected_data;
  std::shared_ptr<const report::BundleSummary> bundle_;
  // Counts the bundle reads begun and what overtakes them; user interface thread only.
  std::uint64_t bundle_read_ = 0;
};

}  // namespace sorrel
