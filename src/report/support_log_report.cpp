/*
 * Writes the plain-text summary of one run, SorrelSupport.log, from two sources: the ReportData
 * gathered before the call and probes queried while the log is being written. Text passes through
 * a SupportLog, which stamps messages with the time and hands lines to a ReportFile. The order of
 * the calls is the layout of the log, each section opening with a separator. Registry sections
 * share one column layout, and the clock state is turned into a sentence by a helper of its own.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "diagnostics/display_form.h"
#include "platform/paths.h"
#include "report/report_text.h"
#include "report/report_values.h"
#include "report/report_wording.h"
#include "report/report_writer.h"

namespace sorrel {
namespace {

using report::field_is_true;
using report::field_text;
using report::ReportFile;

// Parentheses matter here: with braces, 78 would be taken as a character and the string would be
// "N=".
const std::string SUPPORT_LOG_SEPARATOR(78, '=');

// Message lines carry the local time at the moment each is written.
class SupportLog {
 public:
  // The clock is kept by reference, so it must outlive the log; the writer passes its own clock_
  // member, and the log is local to one of its methods.
  SupportLog(std::string path, const Clock& clock) : file_(std::move(path)), clock_(clock) {}

  void separator() { file_.line(SUPPORT_LOG_SEPARATOR); }
  void message(const std::string& text) {
    file_.line(report::message_timestamp(clock_()) + std::string(report_wording::MESSAGE_SEPARATOR) + text);
  }
  // Registry rows and the text for an empty listing go out without a time stamp, which would push
  // the columns to the right.
  void plain(const std::string& text) { file_.line(text); }
  void close() { file_.close(); }

 private:
  ReportFile file_;
  const Clock& clock_;
};

// Name column = longest name + 1, type column = longest "(type)" + 2, computed for this listing alone.
void registry_listing(SupportLog& log, const Value& listing, const std::string& empty_text) {
  const Value& entries = report::as_mapping(listing);
  // An empty listing gives the one line `empty_text`, without the blank line that comes before
  // rows.
  if (entries.empty()) {
    log.plain(empty_text);
    return;
  }
  log.plain("");
  // Two passes are needed, as both widths must be known before the first row is written.
  std::size_t name_width = 0;
  std::size_t type_width = 0;
  for (const auto& [name, entry] : entries.items()) {
    name_width = std::max(name_width, report::character_count(name) + 1);
    // The 4 is two parentheses and two spaces. With type names of 6 and 9 characters the column is
    // 13 wide: the shorter, 8 with its parentheses, gets 5 spaces and the longer, 11, gets 2.
    type_width = std::max(type_width, DiagnosticsCollector::get_reg_type_name(report::entry_type(entry)).size() + 4);
  }
  for (const auto& [name, entry] : entries.items()) {
    const std::string type = "(" + DiagnosticsCollector::get_reg_type_name(report::entry_type(entry)) + ")";
    // An entry without a "value" is shown as display_form shows null, so the row still appears.
    log.plain(report::pad_right(name, name_width) + ": " + report::pad_right(type, type_width) +
              display_form(value_or(entry, "value", nullptr)));
  }
}

// Statuses are compared as exact strings; one that matches none of them, the default "Unknown"
// included, is quoted in the last sentence.
std::string sync_message(const Value& time_sync) {
  const std::string status = field_text(time_sync, "sync_status", "Unknown");
  if (status == "Synchronized") return std::string(report_wording::TIME_IN_SYNC);
  if (status == "Not Synchronized") {
    const Value skew = value_or(time_sync, "time_skew_seconds", nullptr);
    // A skew shown as 12 ends the line with "12s)"; a null or absent one leaves the whole bracket
    // out, not just the number.
    const std::string suffix =
        skew.is_null() ? "" : std::string(report_wording::TIME_SKEW_OPEN) + display_form(skew) + "s)";
    return std::string(report_wording::TIME_OUT_OF_SYNC) + suffix;
  }
  if (status == "Synchronized (NTP source only)") {
    return std::string(report_wording::TIME_NTP_ONLY);
  }
  return std::string(report_wording::TIME_UNDETERMINED_OPEN) + status +
         std::string(report_wording::TIME_UNDETERMINED_CLOSE);
}

}  // namespace

void ReportWriter::write_sorrel_support_log(const std::string& run_dir, const ReportData& data) const {
  const DiagnosticsCollector& probes = *collector_;
  // The proxy query runs a console tool; the file is created only once it has answered.
  const Value proxy = probes.get_proxy_info();
  // An unset variable is printed as "N/A", like an absent field elsewhere in the log.
  const auto environment = [&probes](const std::string& name) {
    return probes.host().facts->environment_variable(name).value_or("N/A");
  };
  // For display only: path_separator_ may differ from the platform's, so files must not be opened
  // by this path. The log itself is opened through join_path below.
  const auto shown_path = [&](const std::string& file_name) { return run_dir + path_separator_ + file_name; };

  SupportLog log(platform::join_path(run_dir, "SorrelSupport.log"), clock_);

  log.separator();
  // Just the exact text "Connected" counts as success; an absent status reads as empty and takes
  // the failure branch, with "Unknown" when there is no error text either.
  if (field_text(data.connectivity, "status", "") == "Connected") {
    log.message(std::string(report_wording::CONNECTIVITY_OK));
  } else {
    log.message(std::string(report_wording::CONNECTIVITY_FAILED) + field_text(data.connectivity, "error", "Unknown"));
  }

  log.separator();
  log.message(std::string(report_wording::INSTALLED_VERSION) +
              field_text(data.sorrel_info, "version", std::string(report_wording::NOT_INSTALLED)));
  // The probe runs while the argument is built, before message() reads the clock, so the line is
  // stamped after the answer and is not started if the probe throws.
  log.message(std::string(report_wording::GPO_DEPLOYED) + probes.check_gpo_status());

  log.separator();
  log.message("Script has been run with administrative access");
  log.message(std::string(report_wording::DEBUG_STATUS) + probes.get_debug_status());

  log.separator();
  log.message("Host Information");
  log.message(std::string(report_wording::HOSTNAME) + field_text(data.system_info, "hostname", "N/A"));
  log.message(std::string(report_wording::USERNAME) + environment("USERNAME"));
  log.message("Domain: " + environment("USERDOMAIN"));
  log.message(std::string(report_wording::SYSTEM_PROXY) + field_text(proxy, "system_proxy", "No System Proxy"));
  log.message(std::string(report_wording::BROWSER_PROXY) + field_text(proxy, "browser_proxy", "No Browser Proxy"));
  log.message(std::string(report_wording::OS_VERSION) + field_text(data.system_info, "os", "N/A"));
  log.message(std::string(report_wording::OS_BUILD) + field_text(data.system_info, "build", "N/A"));
  log.message(std::string(report_wording::OS_BIT) + field_text(data.system_info, "architecture", "N/A"));
  log.message(std::string(report_wording::BITLOCKER) + field_text(data.security_info, "bitlocker", "Unknown"));
  log.message(std::string(report_wording::ANTIVIRUS) + field_text(data.security_info, "antivirus", "N/A"));
  log.message(std::string(report_wording::TPM) + field_text(data.security_info, "tpm_present", "N/A"));
  log.message(std::string(report_wording::TIMEZONE) + field_text(data.time_sync, "timezone", "N/A"));
  log.message(std::string(report_wording::BLUETOOTH_ADAPTER) + field_text(data.bluetooth_info, "adapter_name", "N/A"));
  log.message(std::string(report_wording::BLUETOOTH_VERSION) + field_text(data.bluetooth_info, "version", "N/A"));
  log.message(std::string(report_wording::BLUETOOTH_STATUS) + field_text(data.bluetooth_info, "status", "N/A"));
  log.message(std::string(report_wording::BLUETOOTH_REQUIREMENT) +
              (field_is_true(data.bluetooth_info, "meets_requirement") ? "Yes" : "No"));
  log.message("Last Logged On Provider GUID: " + probes.get_last_logon_provider());
  log.message(std::string(report_wording::LAST_LOGON_WAS_SORREL) + probes.check_last_logon_was_sorrel());

  log.separator();
  log.message("Credential Providers exported to:");
  log.message(shown_path("credprov.txt"));

  // The separator is inside the condition too, so a run without the copy shows no empty section.
  if (data.sorrel_log_copied) {
    log.separator();
    log.message("Sorrel.log exported to:");
    log.message(shown_path("Sorrel.Log"));
  }

  log.separator();
  log.message("Network settings exported to:");
  log.message(shown_path("NetworkSettings.txt"));

  log.separator();
  log.message(std::string(report_wording::REGISTRY_HEADING));
  // This listing was gathered before the call, while the two after it are read from the probes at
  // this point.
  registry_listing(log, data.registry_info, "Sorrel Registry Keys Not Present");

  // Each heading goes out before its probe runs, so a failing key read leaves the file ending there.
  log.separator();
  log.message(std::string(report_wording::GPO_REGISTRY_HEADING));
  registry_listing(log, probes.get_gpo_registry_info(), "Sorrel not deployed via GPO");

  log.separator();
  log.message("Offline Registry Keys:");
  registry_listing(log, probes.get_offline_registry_info(), "Sorrel Offline Not Present");

  log.separator();
  log.message("NTP Settings:");
  log.message(std::string(report_wording::TIME_SOURCE) + field_text(data.time_sync, "time_source", "N/A"));
  log.message(sync_message(data.time_sync));

  log.separator();
  log.message("Policy Analysis exported to:");
  log.message(shown_path("SorrelPolicyAnalysis.txt"));

  // One exported log is enough for the heading, and each path then depends on its own flag, so no
  // path is given for a log that was not exported.
  if (data.app_log_exported || data.sec_log_exported) {
    log.separator();
    log.message("Event Logs exported to:");
    if (data.app_log_exported) log.message("  Application : " + shown_path("application.evtx"));
    if (data.sec_log_exported) log.message("  Security    : " + shown_path("security.evtx"));
  }

  // Reached only when no call above has thrown, so a log that stopped at a failing probe lacks
  // this closing line.
  log.separator();
  log.close();
}

}  // namespace sorrel
