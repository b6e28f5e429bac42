#include "controller/sorrel_support_tool_controller.h"

namespace sorrel {

void SorrelSupportToolController::show_summary_tab() {
  view_->ensure_summary_tab();
  show_overview_section();
}

// Each section draws from one copy of the record taken under the lock, so a worker storing a
// section meanwhile is seen whole or not at all.
void SorrelSupportToolController::show_overview_section() {
  const Value data = collected_data.snapshot();
  if (data.empty()) return view_->show_summary_placeholder();
  view_->render_overview(data, *services_.collector);
}

void SorrelSupportToolController::show_registry_section() {
  const Value data = collected_data.snapshot();
  if (data.empty()) return view_->show_summary_placeholder();
  view_->render_registry(data, *services_.collector);
}

void SorrelSupportToolController::show_network_section() {
  const Value data = collected_data.snapshot();
  if (data.empty()) return view_->show_summary_placeholder();
  view_->render_network(data, view_->collection_options().export_tls);
}

void SorrelSupportToolController::show_cred_providers_section() {
  const Value data = collected_data.snapshot();
  if (data.empty()) return view_->show_summary_placeholder();
  view_->render_cred_providers(data);
}

void SorrelSupportToolController::show_policy_section() {
  const Value data = collected_data.snapshot();
  if (data.empty()) return view_->show_summary_placeholder();
  view_->render_policy(data);
}

}  // namespace sorrel
