#include <charconv>
#include <vector>

#include "triage/row_readers.h"

namespace sorrel::triage {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The message of a report line "03/07/2025 02:05:09 PM - message"; plain lines as they are.
std::string_view message_of(std::string_view line) {
  const std::size_t dash = line.find(" - ");
  if (dash == 22 && line.size() > 2 && line[2] == '/') return line.substr(dash + 3);
  return line;
}

bool take(std::string_view message, std::string_view prefix, std::string& into) {
  if (!message.starts_with(prefix)) return false;
  into = std::string(message.substr(prefix.size()));
  return true;
}

void read_time_message(std::string_view message, ComputerRow& row) {
  if (message.starts_with("Time is within valid range")) {
    row.time_sync_status = "Synchronized";
  } else if (message.starts_with("Time is currently out of Sync")) {
    row.time_sync_status = "Not Synchronized";
    const std::size_t skew = message.find("(skew: ");
    if (skew != std::string_view::npos) {
      long long seconds = 0;
      const char* begin = message.data() + skew + 7;
      if (std::from_chars(begin, message.data() + message.size(), seconds).ec == std::errc()) {
        row.clock_skew_seconds = static_cast<double>(seconds);
      }
    }
  } else if (message.starts_with("Time source appears to be an NTP server")) {
    row.time_sync_status = "Synchronized (NTP source only)";
  } else if (message.starts_with("Time sync status could not be determined (")) {
    const std::string_view rest = message.substr(42);
    row.time_sync_status = std::string(rest.substr(0, rest.rfind(") - ")));
  }
}

}  // namespace

ComputerRow row_from_reports(std::string_view support_log, std::string_view credprov, std::string_view tls_settings) {
  ComputerRow row;
  std::string value;
  for (const std::string_view line : lines_of(support_log)) {
    const std::string_view message = message_of(line);
    if (message == "Connectivity Response to Sorrel: OK") {
      row.connectivity_status = "Connected";
    } else if (message.starts_with("Connectivity Response to Sorrel failed due to: ")) {
      row.connectivity_status = "Failed";
    } else if (take(message, "Installed Version: ", value)) {
      row.product_version = value;
      row.product_installed = value != "Not installed";
    } else if (take(message, "Hostname: ", value)) {
      row.computer = value;
    } else if (take(message, "Bluetooth Status: ", value)) {
      row.bluetooth_status = value;
    } else if (take(message, "Bluetooth v4.0+ Requirement Met: ", value)) {
      row.bluetooth_meets_requirement = value == "Yes";
    } else {
      read_time_message(message, row);
    }
  }
  bool in_conflicts = false;
  for (const std::string_view line : lines_of(credprov)) {
    if (line == "POTENTIAL CONFLICTS") {
      in_conflicts = true;
    } else if (in_conflicts && line.starts_with("  * ")) {
      const std::string_view entry = line.substr(4);
      row.conflicts.emplace_back(entry.substr(0, entry.rfind(" (")));
    } else if (in_conflicts && line.empty()) {
      in_conflicts = false;
    }
  }
  bool in_tls12 = false;
  for (const std::string_view line : lines_of(tls_settings)) {
    if (line == "TLS 1.2:") {
      in_tls12 = true;
    } else if (in_tls12 && take(line, "  - Status: ", value)) {
      row.tls12_state = value;
      in_tls12 = false;
    }
  }
  return row;
}

}  // namespace sorrel::triage
