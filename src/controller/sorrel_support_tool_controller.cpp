#include "controller/sorrel_support_tool_controller.h"

#include <stdexcept>
#include <utility>

namespace sorrel {

SorrelSupportToolController::SorrelSupportToolController(ViewPorts ports, ControllerServices services)
    : context_(std::make_shared<ControllerContext>(std::move(services))) {
  if (!ports.poster || !ports.collect) throw std::logic_error("the controller needs a poster and a Collect port");
  collect_ = std::make_shared<CollectController>(context_, ports.poster, ports.collect);
  if (ports.summary) {
    // The Network section shows TLS settings as the Collect page chooses them now.
    auto tls_chosen = [collect = ports.collect] { return collect->collection_options().export_tls; };
    summary_ = std::make_shared<SummaryController>(context_, ports.poster, ports.summary, std::move(tls_chosen));
  }
  if (ports.log_viewer) log_viewer_ = std::make_shared<LogViewerController>(context_, ports.poster, ports.log_viewer);
}

SummaryController& SorrelSupportToolController::summary() const {
  if (!summary_) throw std::logic_error("this program has no Summary page");
  return *summary_;
}

LogViewerController& SorrelSupportToolController::log_viewer() const {
  if (!log_viewer_) throw std::logic_error("this program has no log viewer");
  return *log_viewer_;
}

}  // namespace sorrel
