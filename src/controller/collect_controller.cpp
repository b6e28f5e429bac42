/*
 * Binds the controller to its shared context and passes result lines and status on to the view by
 * posting them.
 */
#include "controller/collect_controller.h"

#include <utility>

namespace sorrel {

// The references are bound through context_, not the moved-from parameter, so context_ must stay
// declared before them.
CollectController::CollectController(std::shared_ptr<ControllerContext> context, std::shared_ptr<UiPoster> poster,
                                     std::shared_ptr<CollectView> view)
    : context_(std::move(context)),
      poster_(std::move(poster)),
      view_(std::move(view)),
      services_(context_->services),
      collected_data(context_->collected_data) {}

void CollectController::_log(const std::string& text) const {
  // The callback owns the view and a copy of the text, since it may run after the caller has
  // returned.
  poster_->post([view = view_, text] { view->log_result(text); });
}

void CollectController::_status(const std::string& text, double fraction) const {
  poster_->post([view = view_, text, fraction] { view->update_status(text, fraction); });
}

}  // namespace sorrel
