/*
 * Draws the Summary page either from the collected record or from an opened report bundle.
 * `bundle_` decides which: while it is set, sections come from the bundle and nothing is read from
 * `collected_data`. Bundles are read on a worker, and the result is posted back to the user
 * interface thread, where `bundle_read_` tells whether it is still wanted.
 */
#include "controller/summary_controller.h"

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "report/bundle.h"

namespace sorrel {

// `services_` and `collected_data` are references reached through `context_`, so that member must
// stay declared before them and be held as long as they are used.
SummaryController::SummaryController(std::shared_ptr<ControllerContext> context, std::shared_ptr<UiPoster> poster,
                                     std::shared_ptr<SummaryView> view, std::function<bool()> tls_chosen)
    : context_(std::move(context)),
      poster_(std::move(poster)),
      view_(std::move(view)),
      tls_chosen_(std::move(tls_chosen)),
      services_(context_->services),
      collected_data(context_->collected_data) {}

void SummaryController::show_summary_tab() {
  ++bundle_read_;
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
  // Without a `tls_chosen` callback, TLS settings count as chosen.
  context.export_tls = tls_chosen_ ? tls_chosen_() : true;
  view_->render_section(section_id, data, context);
}

void SummaryController::read_bundle(std::shared_ptr<const report::Bundle> bundle, std::string bundle_name,
                                    std::function<void(const std::string&)> failed) {
  // The number is taken before the worker starts, so a later read, close or page opening makes
  // this one stale.
  const std::uint64_t read = ++bundle_read_;
  context_->start_worker([self = shared_from_this(), bundle = std::move(bundle), bundle_name = std::move(bundle_name),
                          failed = std::move(failed), read] {
    std::shared_ptr<const report::BundleSummary> summary;
    std::string why;
    try {
      summary = std::make_shared<const report::BundleSummary>(report::read_bundle_summary(*bundle, bundle_name));
    } catch (const std::bad_alloc&) {
      why = "not enough memory for its reports";
    } catch (const std::exception& failure) {
      // The reader bounds what it reads; whatever else a hostile report makes it throw ends here.
      why = std::string("its reports could not be read: ") + failure.what();
    }
    self->poster_->post([self, summary = std::move(summary), why = std::move(why), failed, read] {
      // If this read got number 3 and `close_bundle` has since raised the counter to 4, the result
      // is dropped, a failure included.
      if (read != self->bundle_read_) return;
      if (!summary) return failed(why);
      self->bundle_ = summary;
      self->view_->add_summary_tab();
      self->show_section("overview");
    });
  });
}

void SummaryController::close_bundle() {
  ++bundle_read_;
  bundle_.reset();
  show_section("overview");
}

// Captures the view rather than the controller, so a waiting callback keeps only the view alive.
void SummaryController::post_bt_status(const std::string& text) const {
  poster_->post([view = view_, text] { view->set_bt_action_status(text); });
}

void SummaryController::post_conn_status(const std::string& text) const {
  poster_->post([view = view_, text] { view->set_conn_action_status(text); });
}

}  // namespace sorrel
