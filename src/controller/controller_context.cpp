#include "controller/controller_context.h"

#include <thread>
#include <utility>

#include "logs/log_gatherer.h"
#include "platform/command_limit.h"
#include "report/report_writer.h"

namespace sorrel {

namespace {

// Console tools running at once, whoever starts them: a computer whose WMI or event log answers
// slowly is not flooded.
constexpr int COMMANDS_AT_ONCE = 4;

}  // namespace

ControllerServices make_services(platform::Host host, ToolPaths tools, Clock clock) {
  if (host.commands) host.commands = std::make_shared<platform::LimitedCommandRunner>(host.commands, COMMANDS_AT_ONCE);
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
