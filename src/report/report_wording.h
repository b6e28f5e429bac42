#pragma once

#include <cstddef>
#include <string_view>

// The wording of the report lines that triage and the Summary of a bundle read back from an archive:
// the writer and the readers share these texts, so neither can change one without the other.
namespace sorrel::report_wording {

// SorrelSupport.log: "<timestamp> - <message>", the timestamp "03/07/2025 02:05:09 PM".
inline constexpr std::string_view MESSAGE_SEPARATOR = " - ";
inline constexpr std::size_t MESSAGE_TIMESTAMP_LENGTH = 22;

inline constexpr std::string_view CONNECTIVITY_OK = "Connectivity Response to Sorrel: OK";
inline constexpr std::string_view CONNECTIVITY_FAILED = "Connectivity Response to Sorrel failed due to: ";
inline constexpr std::string_view INSTALLED_VERSION = "Installed Version: ";
inline constexpr std::string_view NOT_INSTALLED = "Not installed";
inline constexpr std::string_view GPO_DEPLOYED = "GPO deployed: ";
inline constexpr std::string_view DEBUG_STATUS = "Status: ";
inline constexpr std::string_view HOSTNAME = "Hostname: ";
inline constexpr std::string_view USERNAME = "Username: ";
inline constexpr std::string_view SYSTEM_PROXY = "System Proxy: ";
inline constexpr std::string_view BROWSER_PROXY = "Browser Proxy: ";
inline constexpr std::string_view OS_VERSION = "OS Version: ";
inline constexpr std::string_view OS_BUILD = "OS Build: ";
inline constexpr std::string_view OS_BIT = "OS Bit: ";
inline constexpr std::string_view BITLOCKER = "Bitlocker Status: ";
inline constexpr std::string_view ANTIVIRUS = "AV Product: ";
inline constexpr std::string_view TPM = "TPM Available: ";
inline constexpr std::string_view TIMEZONE = "Timezone: ";
inline constexpr std::string_view BLUETOOTH_ADAPTER = "Bluetooth Adapter: ";
inline constexpr std::string_view BLUETOOTH_VERSION = "Bluetooth Version: ";
inline constexpr std::string_view BLUETOOTH_STATUS = "Bluetooth Status: ";
inline constexpr std::string_view BLUETOOTH_REQUIREMENT = "Bluetooth v4.0+ Requirement Met: ";
inline constexpr std::string_view LAST_LOGON_WAS_SORREL = "Was Last Logon Provider Sorrel: ";
// Registry listings: the heading message, then "<name> : (<type>) <value>" lines to the separator.
inline constexpr std::string_view REGISTRY_HEADING = "Sorrel Registry Keys:";
inline constexpr std::string_view GPO_REGISTRY_HEADING = "Sorrel GPO Registry Keys:";
inline constexpr std::string_view TIME_SOURCE = "Time Source: ";

inline constexpr std::string_view TIME_IN_SYNC = "Time is within valid range of Sorrel Service";
inline constexpr std::string_view TIME_OUT_OF_SYNC =
    "Time is currently out of Sync with Sorrel Service - verify NTP configuration";
inline constexpr std::string_view TIME_SKEW_OPEN = " (skew: ";  // then the seconds and "s)"
inline constexpr std::string_view TIME_NTP_ONLY =
    "Time source appears to be an NTP server; skew could not be measured (Sorrel API unreachable)";
inline constexpr std::string_view TIME_UNDETERMINED_OPEN = "Time sync status could not be determined (";
inline constexpr std::string_view TIME_UNDETERMINED_CLOSE = ") - verify NTP configuration";

// credprov.txt: the conflicts' heading, then one "  * <name> (<guid>)" line each.
inline constexpr std::string_view CONFLICTS_HEADING = "POTENTIAL CONFLICTS";
inline constexpr std::string_view CONFLICT_ENTRY = "  * ";

// TLSSettings.txt: "<protocol>:" and below it "  - Status: <state>" and, when set, "  - Enabled: Yes|No".
inline constexpr std::string_view TLS12_HEADING = "TLS 1.2:";
inline constexpr std::string_view TLS_STATUS = "  - Status: ";
inline constexpr std::string_view TLS_ENABLED = "  - Enabled: ";

// credprov.txt: each list's heading, then "    <guid>  -  <name>" lines.
inline constexpr std::string_view PROVIDERS_HEADING = "Credential Providers:";
inline constexpr std::string_view FILTERS_HEADING = "Credential Provider Filters:";
inline constexpr std::string_view PROVIDER_INDENT = "    ";
inline constexpr std::string_view PROVIDER_SEPARATOR = "  -  ";

// NetworkSettings.txt: a heading per part, then "  - <label>: <value>" lines.
inline constexpr std::string_view ROUTE_HEADING = "Default Route";
inline constexpr std::string_view GATEWAY_HEADING = "Default Gateway Information";
inline constexpr std::string_view ADAPTER_HEADING = "Default Network Adapter";
inline constexpr std::string_view WIRELESS_HEADING = "Wireless LAN Settings";
inline constexpr std::string_view RDP_HEADING = "Remote Desktop (RDP) and NLA Settings";
inline constexpr std::string_view DETAIL_ENTRY = "  - ";
inline constexpr std::string_view RDP_STATUS_LABEL = "RDP Status";
inline constexpr std::string_view NLA_LABEL = "Network Level Authentication (NLA)";
inline constexpr std::string_view ENABLED_WORD = "ENABLED";

// SorrelPolicyAnalysis.txt: a heading per setting.
inline constexpr std::string_view FAST_USER_SWITCHING_HEADING = "Fast User Switching";
inline constexpr std::string_view LAST_USER_NAME_HEADING = "Display Last User Name";
inline constexpr std::string_view UAC_HEADING = "User Account Control (UAC) Settings";
inline constexpr std::string_view SECURE_LOGON_HEADING = "Secure Logon (Ctrl+Alt+Del)";

}  // namespace sorrel::report_wording
