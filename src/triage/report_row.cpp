/*
 * Builds a ComputerRow from the plain text of three reports by matching known wordings line by
 * line. The support log is read first and fills most fields, then the provider report gives the
 * conflicts and the TLS report one state. In the log a later status line replaces an earlier one,
 * while the run time comes from the first line that has a timestamp. Lines that match nothing are
 * passed over, so missing text leaves a field unknown and is no error.
 */
#include <charconv>
#include <string>
#include <vector>

#include "report/bundle_report_lines.h"
#include "report/report_wording.h"
#include "triage/row_readers.h"

namespace sorrel::triage {
namespace {

namespace wording = report_wording;

using report::bundle_lines::for_each_line;

// "03/07/2025 02:05:09 PM" as the sortable "2025-03-07T14:05:09"; empty when the line has no such time.
std::string sortable_time(std::string_view line) {
  static constexpr std::string_view shape = "dd/dd/dddd dd:dd:dd AM";
  // The loop and the fixed offsets below depend on this length. A longer line is fine, as only its
  // first 22 characters are read.
  if (line.size() < shape.size()) return {};
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = line[i];
    const bool fits = shape[i] == 'd' ? c >= '0' && c <= '9' : shape[i] == 'A' ? c == 'A' || c == 'P' : c == shape[i];
    if (!fits) return {};
  }
  int hour = (line[11] - '0') * 10 + (line[12] - '0');
  if (hour < 1 || hour > 12) return {};
  // 12 % 12 is 0, so 12 AM becomes 00 and 12 PM becomes 12, while 02 PM becomes 2 + 12 = 14.
  hour = hour % 12 + (line[20] == 'P' ? 12 : 0);
  // Year, month and day go from largest to smallest unit, so that comparing the strings compares
  // the times.
  std::string time(line.substr(6, 4));
  time += '-';
  time += line.substr(0, 2);
  time += '-';
  time += line.substr(3, 2);
  time += 'T';
  time += static_cast<char>('0' + hour / 10);
  time += static_cast<char>('0' + hour % 10);
  time += line.substr(13, 6);
  return time;
}

// A redaction token for a computer: "host-" and digits.
bool is_host_token(std::string_view name) {
  constexpr std::string_view prefix = "host-";
  // At least one digit is required: "host-1" is a token, "host-" and "host-1a" are not.
  return name.size() > prefix.size() && name.starts_with(prefix) &&
         name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos;
}

// The message of a report line "03/07/2025 02:05:09 PM - message"; plain lines as they are.
std::string_view message_of(std::string_view line) {
  const std::size_t dash = line.find(wording::MESSAGE_SEPARATOR);
  // The separator counts only directly after the length of a timestamp and with a slash at index
  // 2, so a plain line that happens to contain it elsewhere stays whole.
  if (dash == wording::MESSAGE_TIMESTAMP_LENGTH && line.size() > 2 && line[2] == '/') {
    return line.substr(dash + wording::MESSAGE_SEPARATOR.size());
  }
  return line;
}

// Leaves `into` untouched when the prefix does not match, so that a chain of attempts can share
// one buffer.
bool take(std::string_view message, std::string_view prefix, std::string& into) {
  if (!message.starts_with(prefix)) return false;
  into = std::string(message.substr(prefix.size()));
  return true;
}

void read_time_message(std::string_view message, ComputerRow& row) {
  if (message.starts_with(wording::TIME_IN_SYNC)) {
    row.time_sync_status = "Synchronized";
  } else if (message.starts_with(wording::TIME_OUT_OF_SYNC)) {
    row.time_sync_status = "Not Synchronized";
    const std::size_t skew = message.find(wording::TIME_SKEW_OPEN);
    if (skew != std::string_view::npos) {
      long long seconds = 0;
      const char* begin = message.data() + skew + wording::TIME_SKEW_OPEN.size();
      // Parsing stops at the first character that is not part of the number, so the unit behind it
      // does not matter. Without a number the skew is not set.
      if (std::from_chars(begin, message.data() + message.size(), seconds).ec == std::errc()) {
        row.clock_skew_seconds = static_cast<double>(seconds);
      }
    }
  } else if (message.starts_with(wording::TIME_NTP_ONLY)) {
    row.time_sync_status = "Synchronized (NTP source only)";
  } else if (message.starts_with(wording::TIME_UNDETERMINED_OPEN)) {
    const std::string_view rest = message.substr(wording::TIME_UNDETERMINED_OPEN.size());
    // The last closing wording ends the reason, so the reason may contain the same characters
    // itself. If there is none, the text is kept to its end.
    row.time_sync_status = std::string(rest.substr(0, rest.rfind(wording::TIME_UNDETERMINED_CLOSE)));
  }
}

}  // namespace

ComputerRow row_from_reports(std::string_view support_log, std::string_view credprov, std::string_view tls_settings) {
  ComputerRow row;
  std::string value;
  for_each_line(support_log, [&](std::string_view line) {
    // Set once: after the first timestamp `run_time` is no longer empty, so it marks the start of
    // the log and not its end.
    if (row.run_time.empty()) row.run_time = sortable_time(line);
    const std::string_view message = message_of(line);
    if (message == wording::CONNECTIVITY_OK) {
      row.connectivity_status = "Connected";
    } else if (message.starts_with(wording::CONNECTIVITY_FAILED)) {
      row.connectivity_status = "Failed";
    } else if (take(message, wording::INSTALLED_VERSION, value)) {
      row.product_version = value;
      // When the product is absent, `product_version` holds the report's wording for that. Readers
      // must look at `product_installed` first, as the table does.
      row.product_installed = value != wording::NOT_INSTALLED;
    } else if (take(message, wording::HOSTNAME, value)) {
      row.computer = value;
    } else if (take(message, wording::BLUETOOTH_STATUS, value)) {
      row.bluetooth_status = value;
    } else if (take(message, wording::BLUETOOTH_REQUIREMENT, value)) {
      // An answer other than exactly "Yes" counts as below the requirement.
      row.bluetooth_meets_requirement = value == "Yes";
    } else {
      read_time_message(message, row);
    }
  });
  // A redacted archive names every computer "host-1": such names tell no computers apart.
  row.redacted = is_host_token(row.computer);
  bool in_conflicts = false;
  std::size_t unlisted = 0;
  for_each_line(credprov, [&](std::string_view line) {
    if (line == wording::CONFLICTS_HEADING) {
      in_conflicts = true;
    } else if (in_conflicts && line.starts_with(wording::CONFLICT_ENTRY)) {
      const std::string_view entry = line.substr(wording::CONFLICT_ENTRY.size());
      if (row.conflicts.size() < MAX_CONFLICTS) {
        // The name ends at the last " (": "Name (x) (y)" gives "Name (x)", and an entry without
        // one is kept whole.
        row.conflicts.emplace_back(entry.substr(0, entry.rfind(" (")));
      } else {
        ++unlisted;
      }
    } else if (in_conflicts && line.empty()) {
      // An empty line closes the list, so entries of the same form in later sections are not taken
      // for conflicts.
      in_conflicts = false;
    }
  });
  if (unlisted > 0) row.notes.push_back("credprov.txt: " + std::to_string(unlisted) + " more conflicts not listed");
  bool in_tls12 = false;
  for_each_line(tls_settings, [&](std::string_view line) {
    if (line == wording::TLS12_HEADING) {
      in_tls12 = true;
    } else if (in_tls12 && take(line, wording::TLS_STATUS, value)) {
      row.tls12_state = value;
      // Only the first status after the heading belongs to it; left on, a later section's status
      // would overwrite this one.
      in_tls12 = false;
    }
  });
  return row;
}

}  // namespace sorrel::triage
