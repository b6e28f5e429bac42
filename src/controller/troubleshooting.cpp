/*
 * Runs the repair actions of the Summary page and words their verdicts. Each public action starts
 * a worker that holds the controller by shared_ptr, and the worker reaches the page only through
 * posted callbacks. The two rechecks store what they probed before posting the redraw, so the
 * Overview is drawn from a record that already has the new section. Exceptions inside the workers'
 * try blocks become the text of the status line.
 */
#include <exception>
#include <stdexcept>
#include <string>

#include "common/text.h"
#include "controller/collection_steps.h"
#include "controller/summary_controller.h"
#include "diagnostics/bluetooth_versions.h"
#include "diagnostics/display_form.h"
#include "diagnostics/powershell.h"

namespace sorrel {
namespace {

constexpr int RESTART_TIMEOUT_SECONDS = 30;
constexpr int REENABLE_TIMEOUT_SECONDS = 20;

// `-ErrorAction Stop` makes a failed restart a terminating error, so that it can show in the exit
// code the worker tests.
constexpr const char* RESTART_COMMAND = "Restart-Service bthserv -Force -ErrorAction Stop";

// One line; the runs of three and five blanks are part of the text PowerShell receives.
constexpr const char* REENABLE_SCRIPT =
    "$radio = Get-PnpDevice -Class Bluetooth -ErrorAction SilentlyContinue | Where-Object { ($_ | "
    "Get-PnpDeviceProperty   -KeyName 'DEVPKEY_Bluetooth_RadioLmpVersion'   -ErrorAction SilentlyContinue).Data "
    "-ne $null } | Select-Object -First 1; if ($radio) {   $id = $radio.InstanceId;   try {     Disable-PnpDevice "
    "-InstanceId $id -Confirm:$false -ErrorAction Stop;     Start-Sleep -Seconds 2;     Enable-PnpDevice "
    "-InstanceId $id -Confirm:$false -ErrorAction Stop;     'Done'   } catch { 'Failed: ' + $_.Exception.Message } "
    "} else { 'NoAdapter' }";

constexpr const char* RESTART_ADVICE = " Try re-enabling the adapter or restarting the machine.";
constexpr const char* REENABLE_ADVICE = " Try Device Manager or restart the machine.";

// A missing key and a value that is not a boolean both give false, so the text "true" does not
// count as set.
bool flag_or_false(const Value& section, const std::string& key) {
  const Value found = value_or(section, key, false);
  return found.is_boolean() && found.get<bool>();
}

// "✗ Unexpected error: <text>" with the failure's own description.
std::string unexpected_error_text(const std::exception_ptr& failure) {
  return "\u2717 Unexpected error: " + exception_text(failure);
}

// The error text of a re-enable run, or empty when it reported "Done".
std::string judge_reenable(const platform::CommandResult& run) {
  if (run.outcome == platform::CommandOutcome::timed_out) {
    return std::string("\u2717 Operation timed out.") + REENABLE_ADVICE;
  }
  if (run.outcome != platform::CommandOutcome::exited) {
    return "\u2717 Unexpected error: " + run.message;
  }
  // The script reports through its output, so the exit code is not consulted. "Failed:" is tested
  // first because the exception text after it could itself contain "Done".
  const std::string output = trim(run.stdout_text);
  if (output.rfind("Failed:", 0) == 0) return "\u2717 " + output + "." + REENABLE_ADVICE;
  // Covers "NoAdapter" as well as empty output.
  if (output.find("Done") == std::string::npos) {
    return std::string("\u2717 Could not re-enable adapter.") + REENABLE_ADVICE;
  }
  return "";
}

std::string connectivity_verdict(const Value& connectivity) {
  if (value_or(connectivity, "status", nullptr) == "Connected") return "\u2713 Connected";
  std::string verdict = "\u2717 Failed \u2014 ";
  // A null or zero code means there is no HTTP answer to name, and only the error text follows.
  // Code 503 with the error "Service Unavailable" reads "Failed — HTTP 503: Service Unavailable".
  const Value code = value_or(connectivity, "code", nullptr);
  if (!code.is_null() && code != 0) verdict += "HTTP " + display_form(code) + ": ";
  return verdict + display_or(connectivity, "error", "");
}

bool has_host(const Value& host) {
  if (host.is_null()) return false;
  // Strings need their own test because `empty()` on a JSON value is false for any string, even
  // one of no length.
  if (host.is_string()) return !host.get_ref<const std::string&>().empty();
  return !host.empty();
}

}  // namespace

// Checks run from worst to best known: no adapter, then status and version together. Passing a
// section avoids the probe, which matters on the user interface thread because a probe runs there
// for as long as it takes.
std::string SummaryController::_verify_bt_status(const std::optional<Value>& bluetooth) const {
  const Value section = bluetooth ? *bluetooth : probe_section(*services_.probes, "bluetooth_info");
  if (!flag_or_false(section, "adapter_found")) {
    return "\u2717 Adapter still not detected \u2014 further investigation may be needed.";
  }
  const std::string status = display_or(section, "status", "Unknown");
  const bool meets = flag_or_false(section, "meets_requirement");
  const std::string adapter =
      display_or(section, "adapter_name", "Unknown") + " (" + bluetooth_version_display(section) + ")";
  if (status == "OK" && meets) return "\u2713 Adapter is now OK \u2014 " + adapter;
  if (status == "OK") return "\u26a0 Adapter is OK but below v4.0 \u2014 " + adapter;
  return "\u2717 Adapter status is '" + status + "' \u2014 further investigation may be needed.";
}

void SummaryController::restart_bt_service() {
  context_->start_worker([self = shared_from_this()] { self->_restart_bt_service_thread(); });
}

void SummaryController::recheck_bt_status() {
  context_->start_worker([self = shared_from_this()] { self->_recheck_bt_status_thread(); });
}

void SummaryController::recheck_connectivity() {
  context_->start_worker([self = shared_from_this()] { self->_recheck_connectivity_thread(); });
}

// Runs on a worker and posts progress before each slow step. A run that neither exited nor timed
// out is thrown, so it gets the same wording as other unexpected errors. After exit code 0 the
// adapter is probed afresh, since a restarted service does not prove that the adapter works.
void SummaryController::_restart_bt_service_thread() {
  const auto post_bt = [this](const std::string& text) { post_bt_status(text); };
  std::string verdict;
  try {
    post_bt("Restarting Bluetooth service...");
    const auto run =
        run_powershell(*services_.host.commands, services_.tools, RESTART_COMMAND, RESTART_TIMEOUT_SECONDS);
    if (run.outcome == platform::CommandOutcome::timed_out) {
      verdict = std::string("\u2717 Operation timed out.") + RESTART_ADVICE;
    } else if (run.outcome != platform::CommandOutcome::exited) {
      throw std::runtime_error(run.message);
    } else if (run.exit_code == 0) {
      post_bt("Service restarted. Verifying...");
      verdict = _verify_bt_status();
    } else {
      // The command's own error output explains the failure; when it is blank, "Unknown error"
      // takes its place.
      const std::string detail = trim(run.stderr_text);
      verdict = "\u2717 Failed to restart service: " + (detail.empty() ? std::string("Unknown error") : detail) + "." +
                RESTART_ADVICE;
    }
  } catch (...) {
    verdict = unexpected_error_text(std::current_exception());
  }
  post_bt(verdict);
}

void SummaryController::_recheck_bt_status_thread() {
  try {
    post_bt_status("Checking...");
    const DiagnosticsCollectorInterface& probes = *services_.probes;
    Value bluetooth = probe_section(probes, "bluetooth_info");
    std::string error_text;
    // Only an adapter that is present but not "OK" is disabled and enabled again. A missing status
    // counts as not OK, while a working or absent adapter is just probed and reported.
    if (flag_or_false(bluetooth, "adapter_found") && value_or(bluetooth, "status", nullptr) != "OK") {
      post_bt_status("Re-enabling adapter...");
      try {
        error_text = judge_reenable(
            run_powershell(*services_.host.commands, services_.tools, REENABLE_SCRIPT, REENABLE_TIMEOUT_SECONDS));
      } catch (...) {
        error_text = unexpected_error_text(std::current_exception());
      }
      // The first reading is out of date once the re-enable was tried, whether or not it
      // succeeded.
      bluetooth = probe_section(probes, "bluetooth_info");
    }
    collected_data.store("bluetooth_info", bluetooth);
    poster_->post([self = shared_from_this(), bluetooth, error_text] {
      self->show_section("overview");
      // A re-enable error takes precedence over the verdict. Otherwise the verdict is formed from
      // the captured section, so no probe runs on the user interface thread.
      self->view_->set_bt_action_status(error_text.empty() ? self->_verify_bt_status(bluetooth) : error_text);
    });
  } catch (...) {
    // Nothing may end the process from a worker: the failure becomes the line's verdict.
    const std::string verdict = unexpected_error_text(std::current_exception());
    post_bt_status(verdict);
  }
}

void SummaryController::_recheck_connectivity_thread() {
  try {
    post_conn_status("Checking...");
    const Value connectivity = probe_section(*services_.probes, "connectivity");
    collected_data.store("connectivity", connectivity);
    // Without a collector the host stays null, and the update below is skipped, leaving any host
    // already in the record.
    const Value host = services_.collector ? services_.collector->_resolve_host() : Value();
    if (has_host(host)) {
      collected_data.update([&host](Value& data) {
        // A missing or non-object `sorrel_info` is replaced by an empty object first, so that the
        // key can be set; an existing object keeps its other fields.
        if (!data.contains("sorrel_info") || !data["sorrel_info"].is_object()) data["sorrel_info"] = Value::object();
        data["sorrel_info"]["host"] = host;
      });
    }
    poster_->post([self = shared_from_this(), verdict = connectivity_verdict(connectivity)] {
      self->show_section("overview");
      self->view_->set_conn_action_status(verdict);
    });
  } catch (...) {
    const std::string verdict = unexpected_error_text(std::current_exception());
    post_conn_status(verdict);
  }
}

}  // namespace sorrel
