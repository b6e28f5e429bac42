#pragma once

#include <cstddef>
#include <string_view>

// The wording of the report lines that triage reads back from an archive: the writer and the reader
// share these texts, so neither can change one without the other.
namespace sorrel::report_wording {

// SorrelSupport.log: "<timestamp> - <message>", the timestamp "03/07/2025 02:05:09 PM".
inline constexpr std::string_view MESSAGE_SEPARATOR = " - ";
inline constexpr std::size_t MESSAGE_TIMESTAMP_LENGTH = 22;

inline constexpr std::string_view CONNECTIVITY_OK = "Connectivity Response to Sorrel: OK";
inline constexpr std::string_view CONNECTIVITY_FAILED = "Connectivity Response to Sorrel failed due to: ";
inline constexpr std::string_view INSTALLED_VERSION = "Installed Version: ";
inline constexpr std::string_view NOT_INSTALLED = "Not installed";
inline constexpr std::string_view HOSTNAME = "Hostname: ";
inline constexpr std::string_view BLUETOOTH_STATUS = "Bluetooth Status: ";
inline constexpr std::string_view BLUETOOTH_REQUIREMENT = "Bluetooth v4.0+ Requirement Met: ";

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
