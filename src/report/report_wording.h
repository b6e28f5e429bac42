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

// TLSSettings.txt: "<protocol>:" and below it "  - Status: <state>".
inline constexpr std::string_view TLS12_HEADING = "TLS 1.2:";
inline constexpr std::string_view TLS_STATUS = "  - Status: ";

}  // namespace sorrel::report_wording
