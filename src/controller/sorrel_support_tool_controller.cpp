#include "controller/sorrel_support_tool_controller.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/paths.h"
#include "report/bundle.h"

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

bool SorrelSupportToolController::open_bundle(const std::string& path) {
  LogViewerController& viewer = log_viewer();
  // Opened once for both pages, so that they show the same bundle.
  std::optional<report::Bundle> bundle = viewer.read_bundle(path);
  if (!bundle) return false;
  viewer.add_bundle_logs(path, *bundle);
  if (!summary_) return true;
  // The viewer is done with this bundle (its loads open their own): the reports are read from it
  // on a worker, since up to 64 MB of them would hold the window.
  summary_->read_bundle(
      std::make_shared<const report::Bundle>(std::move(*bundle)), platform::last_path_component(path),
      [viewer = log_viewer_, path](const std::string& why) { viewer->report_bundle_problem(path, why); });
  return true;
}

}  // namespace sorrel
