#pragma once

#include <optional>
#include <string>

namespace sorrel {

class DiagnosticsCollector;

inline constexpr int CONNECTIVITY_TIMEOUT_SECONDS = 20;
inline constexpr int API_TIME_TIMEOUT_SECONDS = 20;

// The configured API host when it passes validation, else nullopt; a host never reaches command
// text any other way. Never throws.
std::optional<std::string> validated_api_host(const DiagnosticsCollector& collector);

// The ping request wrapped so that HTTP errors and missing replies print JSON too.
std::string connectivity_command(const std::string& host);

// The ping request without error handling: any failure ends PowerShell with a non-zero exit code.
std::string api_time_command(const std::string& host);

}  // namespace sorrel
