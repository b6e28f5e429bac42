#include "controller/summary_controller.h"

#include <utility>

namespace sorrel {

SummaryController::SummaryController(std::shared_ptr<ControllerContext> context, std::shared_ptr<UiPoster> poster,
                                     std::shared_ptr<SummaryView> view, std::function<bool()> tls_chosen)
    : context_(std::move(context)),
      poster_(std::move(poster)),
      view_(std::move(view)),
      tls_chosen_(std::move(tls_chosen)),
      services_(context_->services),
      collected_data(context_->collected_data) {}

void SummaryController::show_summary_tab() {
  bundle_.reset();
  view_->ensure_summary_tab();
  show_section("overview");
}

// A section draws from one copy of the record taken under the lock, so a worker storing a section
// meanwhile is seen whole or not at all.
void SummaryController::show_section(const std::string& section_id) {
  if (bundle_) {
    SummaryContext context;
    context.bundle = bundle_;
    context.export_tls = false;
    return view_->render_section(section_id, bundle_->record, context);
  }
  const Value data = collected_data.snapshot();
  if (data.empty()) return view_->show_summary_placeholder();
  SummaryContext context;
  context.collector = services_.collector.get();
  context.export_tls = tls_chosen_ ? tls_chosen_() : true;
  view_->render_section(section_id, data, context);
}

void SummaryController::show_bundle(std::shared_ptr<const report::BundleSummary> bundle) {
  bundle_ = std::move(bundle);
  view_->ensure_summary_tab();
  show_section("overview");
}

void SummaryController::close_bundle() {
  bundle_.reset();
  show_section("overview");
}

void SummaryController::post_bt_status(const std::string& text) const {
  poster_->post([view = view_, text] { view->set_bt_action_status(text); });
}

void SummaryController::post_conn_status(const std::string& text) const {
  poster_->post([view = view_, text] { view->set_conn_action_status(text); });
}

}  // namespace sorrel
