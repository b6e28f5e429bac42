#include "logs/log_gatherer.h"

#include <stdexcept>
#include <utility>

namespace sorrel {

LogGatherer::LogGatherer(platform::Host host, ToolPaths tools) : host_(std::move(host)), tools_(std::move(tools)) {}

// Not built yet: a run that reaches these fails loudly instead of pretending to have copied.
bool LogGatherer::copy_sorrel_logs(const std::string&, const CollectionParams&, const LineSink&) const {
  throw std::logic_error("copy_sorrel_logs is not implemented yet");
}

std::pair<bool, bool> LogGatherer::export_event_logs(const std::string&, const CollectionParams&,
                                                     const LineSink&) const {
  throw std::logic_error("export_event_logs is not implemented yet");
}

}  // namespace sorrel
