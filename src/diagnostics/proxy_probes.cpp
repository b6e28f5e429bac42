/*
 * Collects two proxy settings: the WinHTTP default and the browser proxy of the user at the
 * console. The browser setting lives in that user's registry hive, so PowerShell is asked for the
 * user's SID first, and the SID is checked before it becomes part of a key path. A missing SID or
 * a failed read affects only the browser entry; the WinHTTP lookup runs either way.
 */
#include <exception>
#include <string>

#include "common/text.h"
#include "diagnostics/command_output.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/powershell.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

constexpr int CONSOLE_USER_TIMEOUT_SECONDS = 10;
constexpr std::uint32_t WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;
constexpr const char* INTERNET_SETTINGS = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Prints nothing when no console user is reported, which _get_console_user_sid turns into nullopt.
constexpr const char* CONSOLE_USER_QUERY =
    "$user = (Get-WmiObject Win32_ComputerSystem).UserName; if ($user) {   (New-Object "
    "System.Security.Principal.NTAccount($user))  .Translate([System.Security.Principal.SecurityIdentifier]).Value }";

// "S-1-5-21-...": the identifier goes into a registry path, so nothing but its own characters may.
bool is_sid_text(const std::string& text) {
  if (text.size() < 4 || !text.starts_with("S-")) return false;
  bool previous_was_hyphen = false;
  // Starts after "S-". "S-1-5-21" passes, "S-1--5" fails at the second hyphen in a row, and a
  // backslash or letter fails at once.
  for (std::size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-') {
      if (previous_was_hyphen) return false;
      previous_was_hyphen = true;
    } else if (c >= '0' && c <= '9') {
      previous_was_hyphen = false;
    } else {
      return false;
    }
  }
  // The loop refuses only doubled hyphens; a trailing one, as in "S-1-", and one right after the
  // prefix, as in "S--1", are caught here.
  return !previous_was_hyphen && text[2] != '-';
}

// The console user's proxy server when it is switched on, "No Browser Proxy" when not.
std::string browser_proxy_of(const platform::Registry& registry, const std::string& sid) {
  const auto key = registry.open(platform::RegistryRoot::users, sid + INTERNET_SETTINGS);
  const Value enable = read_reg_value(*key, "ProxyEnable");
  const Value server = read_reg_value(*key, "ProxyServer");
  // A server address can remain in the registry while the proxy is switched off, so the address
  // alone is not enough.
  const bool switched_on = !enable.is_null() && is_truthy(enable);
  if (switched_on && server.is_string() && !server.get_ref<const std::string&>().empty()) {
    return server.get<std::string>();
  }
  return "No Browser Proxy";
}

}  // namespace

Value DiagnosticsCollector::get_proxy_info() const {
  Value record = Value::object();
  // Setting both entries first means they exist on every path and keep this order; later
  // assignments replace the values in place.
  record["system_proxy"] = "No System Proxy";
  record["browser_proxy"] = "No Browser Proxy";

  const std::optional<std::string> sid = _get_console_user_sid();
  if (!sid || !is_sid_text(*sid)) {
    record["browser_proxy"] = "Unable to determine";
  } else {
    try {
      record["browser_proxy"] = browser_proxy_of(*host_.registry, *sid);
    } catch (const std::exception&) {
      // Typically the user's hive is not loaded.
      record["browser_proxy"] = "Unable to determine";
    }
  }

  if (const auto system_proxy = _get_winhttp_proxy()) record["system_proxy"] = *system_proxy;
  return record;
}

std::optional<std::string> DiagnosticsCollector::_get_console_user_sid() const {
  const auto run = run_powershell(*host_.commands, tools_, CONSOLE_USER_QUERY, CONSOLE_USER_TIMEOUT_SECONDS);
  if (run.outcome != platform::CommandOutcome::exited) return std::nullopt;
  // Trimming removes the line end that PowerShell prints, which is_sid_text would refuse. Nothing
  // else about the text is checked here.
  std::string sid = trim(run.stdout_text);
  if (sid.empty()) return std::nullopt;
  return sid;
}

std::optional<std::string> DiagnosticsCollector::_get_winhttp_proxy() const {
  try {
    // The platform layer frees the strings the call returned, whatever the access type.
    const auto config = host_.facts->winhttp_default_proxy();
    // The proxy text counts only with the named-proxy access type; in the other cases nullopt lets
    // the caller keep "No System Proxy".
    if (!config || config->access_type != WINHTTP_ACCESS_TYPE_NAMED_PROXY || !config->proxy || config->proxy->empty()) {
      return std::nullopt;
    }
    return config->proxy;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace sorrel
