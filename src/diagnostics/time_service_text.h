#pragma once

#include <optional>
#include <string>

#include "platform/command_runner.h"

namespace sorrel {

// The API host's `time` from a ping run, or nullopt for anything but a well-formed OK reply.
std::optional<double> api_host_time(const platform::CommandResult& run);

// The time service's own verdict, from the "Source:" line of its status: "Synchronized (NTP
// source only)", "Not Synchronized" or "Unable to query".
std::string time_service_status(const platform::CommandResult& run);

}  // namespace sorrel
