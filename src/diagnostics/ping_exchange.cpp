/*
 * Turns the configured API host into PowerShell text that requests the ping page on it over HTTPS.
 * The two builders paste the host into a single-quoted address as it is, so it has to come from
 * validated_api_host.
 */
#include "diagnostics/ping_exchange.h"

#include <exception>

#include "diagnostics/diagnostics_collector.h"

namespace sorrel {

std::optional<std::string> validated_api_host(const DiagnosticsCollector& collector) {
  try {
    // _validate_host answers null for a host it refuses; null is not a string, so it ends as
    // nullopt below.
    const Value host = DiagnosticsCollector::_validate_host(collector._resolve_host());
    if (host.is_string() && !host.get_ref<const std::string&>().empty()) return host.get<std::string>();
  } catch (const std::exception&) {
    // An unreadable configuration counts as no host: nothing is sent anywhere.
  }
  return std::nullopt;
}

// An HTTP error such as 404 is printed with its code and an empty Error; with no reply at all
// StatusCode is null and Error holds the message.
std::string connectivity_command(const std::string& host) {
  return "try {   $r = Invoke-WebRequest -Uri 'https://" + host +
         "/auth/v2/ping'   -UseBasicParsing -TimeoutSec 10 -ErrorAction Stop;   [PSCustomObject]@{ StatusCode = "
         "$r.StatusCode; Body = $r.Content }   | ConvertTo-Json } catch [System.Net.WebException] {   if "
         "($_.Exception.Response) {     $code = [int]$_.Exception.Response.StatusCode;     [PSCustomObject]@{ "
         "StatusCode = $code; Body = ''; Error = '' } | ConvertTo-Json   } else {     [PSCustomObject]@{ StatusCode "
         "= $null; Body = ''; Error = $_.Exception.Message } | ConvertTo-Json   } }";
}

std::string api_time_command(const std::string& host) {
  return "$r = Invoke-WebRequest -Uri 'https://" + host +
         "/auth/v2/ping' -UseBasicParsing -TimeoutSec 10 -ErrorAction Stop; [PSCustomObject]@{ StatusCode = "
         "$r.StatusCode; Body = $r.Content } | ConvertTo-Json";
}

}  // namespace sorrel
