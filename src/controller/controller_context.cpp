#include "controller/controller_context.h"

#include <thread>
#include <utility>

#include "logs/log_gatherer.h"
#include "report/report_writer.h"

namespace sorrel {

ControllerServices make_services(platform::Host host, ToolPaths tools, Clock clock) {
  ControllerServices services;
  services.collector = std::make_shared<DiagnosticsCollector>(host, tools);
  services.probes = services.collector;
  services.gatherer = std::make_shared<LogGatherer>(host, tools, clock);
  services.writer = std::make_shared<ReportWriter>(services.collector, clock);
  services.host = std::move(host);
  services.tools = std::move(tools);
  services.clock = std::move(clock);
  return services;
}

void ControllerContext::start_worker(std::function<void()> work) const {
  if (worker_starter) {
    worker_starter(std::move(work));
  } else {
    std::thread(std::move(work)).detach();
  }
}

}  // namespace sorrel
