#include <exception>
#include <filesystem>

#include "common/utf8_path.h"
#include "controller/run_redaction.h"
#include "controller/sorrel_support_tool_controller.h"
#include "diagnostics/bluetooth_versions.h"
#include "diagnostics/display_form.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "report/outcome_findings.h"
#include "report/redact_folder.h"
#include "report/run_folder.h"

namespace sorrel {

void SorrelSupportToolController::fail_run(CollectionOutcome& outcome, StepRecorder& steps, const std::string& text,
                                           const std::function<void(const std::string&)>& say) const {
  outcome.status = CollectionOutcome::Status::error;
  outcome.archive_path.clear();
  outcome.error = text;
  steps.fail(text);
  say("ERROR: " + text);
  _status("Error: " + (outcome.redactor ? outcome.redactor->redact(text) : text), 0.0);
}

namespace {

// Thrown between steps once the user stops the run.
struct CollectionStopped {};

}  // namespace

CollectionParams SorrelSupportToolController::prepare_collection(bool clear_results) {
  view_->set_collect_button_enabled(false);
  view_->hide_view_summary_button();
  view_->show_results_area();
  if (clear_results) view_->clear_results();
  collected_data.reset();
  collection_stop_ = false;
  return view_->collection_options();
}

void SorrelSupportToolController::start_collection() {
  const CollectionParams params = prepare_collection();
  start_worker([self = shared_from_this(), params] { self->collect_diagnostics(params); });
}

CollectionOutcome SorrelSupportToolController::run_collection() { return collect_diagnostics(prepare_collection()); }

CollectionOutcome SorrelSupportToolController::collect_diagnostics(const CollectionParams& params) {
  const DiagnosticsCollectorInterface& probes = *services_.probes;
  int step = 0;
  const int total = 14 + (params.export_tls ? 1 : 0) + (params.export_app_logs || params.export_sec_logs ? 1 : 0);
  CollectionOutcome outcome;
  outcome.started = services_.clock();
  try {
    if (services_.host.facts) outcome.computer = services_.host.facts->computer_name();
  } catch (...) {
    // The name only labels the outcome; the probes report their own failures.
  }
  if (params.redact) outcome.redactor = make_run_redactor(services_.host);
  const std::shared_ptr<Redactor> redactor = outcome.redactor;
  StepRecorder steps(planned_collection_steps(params));
  const auto advance = [&](const std::string& name, const std::string& text) {
    if (collection_stop_) throw CollectionStopped();
    steps.begin(name);
    ++step;
    _status(text, static_cast<double>(step) / static_cast<double>(total));
  };
  // Result lines carry tokens instead of personal data when redacting.
  const auto say = [&](const std::string& text) { _log(redactor ? redactor->redact(text) : text); };
  const auto keep = [&](const std::string& key, Value section) {
    collected_data.store(key, section);
    return section;
  };

  ReportData report;
  std::string run_folder;
  try {
    steps.begin("run_folder");
    // A recording made its run folder at its start.
    run_folder = params.run_folder_name.empty()
                     ? report::create_run_folder(params.output_path, services_.clock())
                     : report::existing_run_folder(params.output_path, params.run_folder_name);

    advance("product", "Checking Sorrel installation...");
    say("Starting diagnostic collection...");
    report.sorrel_info = keep("sorrel_info", probes.get_sorrel_info());
    // Support needs the API host, so it is never replaced, whatever it holds.
    if (redactor && report.sorrel_info.contains("host") && report.sorrel_info["host"].is_string()) {
      redactor->keep(report.sorrel_info["host"].get<std::string>());
    }
    say("Sorrel Version: " + display_or(report.sorrel_info, "version", "Not found"));

    advance("system", "Collecting system information...");
    report.system_info = keep("system_info", probes.get_system_info());
    say("OS: " + display_or(report.system_info, "os", "Unknown"));

    advance("time_sync", "Checking time synchronization...");
    report.time_sync = keep("time_sync", probes.get_time_sync_info());
    say("Time sync: " + display_or(report.time_sync, "sync_status", "Unknown"));

    advance("security", "Collecting security information...");
    report.security_info = keep("security_info", probes.get_security_info());
    say("BitLocker: " + display_or(report.security_info, "bitlocker", "Unknown"));

    advance("bluetooth", "Checking Bluetooth adapter...");
    report.bluetooth_info = keep("bluetooth_info", probes.get_bluetooth_info());
    say("Bluetooth: " + display_or(report.bluetooth_info, "status", "Unknown") + " (" +
        bluetooth_version_display(report.bluetooth_info) + ")");

    advance("registry", "Reading registry settings...");
    report.registry_info = keep("registry_info", probes.get_registry_info());
    say("Registry keys collected: " + std::to_string(report.registry_info.size()) + " values");

    advance("credential_providers", "Analyzing credential providers...");
    report.cred_providers = keep("cred_providers", probes.analyze_credential_providers());
    say("Credential providers: " + display_or(report.cred_providers, "total", "0") + " found");

    advance("network", "Collecting network settings...");
    report.network_info = keep("network_info", probes.get_network_info());
    say("Network settings collected");

    advance("connectivity", "Testing Sorrel connectivity...");
    report.connectivity = keep("connectivity", probes.check_sorrel_connectivity());
    say("Sorrel connectivity: " + display_or(report.connectivity, "status", "Unknown"));

    advance("policies", "Analyzing policy settings...");
    report.policy_info = keep("policy_info", probes.get_policy_info());
    say("Policy settings analyzed");

    if (params.export_tls) {
      advance("tls", "Collecting TLS settings...");
      report.tls_info = keep("tls_info", probes.get_tls_info());
      say("TLS settings collected");
    }

    const LineSink log = [&say](const std::string& line) { say(line); };
    if (params.collect_sorrel_logs) {
      advance("product_logs", "Copying Sorrel logs...");
      const LogCopyResult copy = services_.gatherer->copy_sorrel_logs(run_folder, params, log);
      report.sorrel_log_copied = copy.copied > 0;
      if (!report.sorrel_log_copied) {
        steps.mark_failed("product logs not copied (see the result lines)");
      } else if (copy.failed > 0) {
        steps.mark_failed(std::to_string(copy.failed) + " of " + std::to_string(copy.copied + copy.failed) +
                          " product logs not copied (see the result lines)");
      }
    } else {
      advance("product_logs", "Skipping Sorrel logs (not selected)...");
      say("Sorrel logs skipped (not selected)");
      steps.mark_skipped("not selected");
    }

    if ((params.export_app_logs || params.export_sec_logs) && redactor) {
      // Event-log exports are binary: they cannot be redacted line by line, so they stay out.
      advance("event_logs", "Leaving out event logs (redacting personal data)...");
      steps.mark_skipped("left out when redacting");
      say("Event logs left out: binary exports cannot be redacted");
    } else if (params.export_app_logs || params.export_sec_logs) {
      advance("event_logs", "Exporting event logs...");
      const auto [app_exported, sec_exported] = services_.gatherer->export_event_logs(run_folder, params, log);
      report.app_log_exported = app_exported;
      report.sec_log_exported = sec_exported;
      say(app_exported || sec_exported ? "Event logs exported"
                                        : "Event logs export completed with errors (see above)");
      if (!app_exported && !sec_exported) steps.mark_failed("event logs not exported (see the result lines)");
    }
    report.export_app_logs = params.export_app_logs;
    report.export_sec_logs = params.export_sec_logs;

    advance("reports", "Generating reports...");
    const ReportWriterInterface& writer = *services_.writer;
    writer.write_sorrel_support_log(run_folder, report);
    writer.write_credprov_file(run_folder, report.cred_providers);
    writer.write_network_file(run_folder, report.network_info);
    writer.write_policy_file(run_folder, report.policy_info);
    if (params.export_tls) writer.write_tls_file(run_folder, report.tls_info);

    if (redactor) {
      steps.begin("redaction");
      _status("Redacting personal data...", static_cast<double>(step) / static_cast<double>(total));
      redact_folder(run_folder, *redactor);
    }

    if (collection_stop_) throw CollectionStopped();
    steps.begin("archive");
    _status("Creating ZIP archive...", 0.95);
    const std::string archive = writer.create_zip(run_folder, params.output_path);
    if (redactor) {
      // Beside the archive, never in it: the administrator keeps it to answer questions.
      outcome.redaction_map_path = redaction_map_path(archive);
      write_redaction_map(outcome.redaction_map_path, *redactor);
    }
    outcome.status = CollectionOutcome::Status::complete;
    outcome.archive_path = archive;

    _status("Complete!", 1.0);
    say("\n✓ Diagnostics saved to: " + archive);
    if (redactor) say("Redaction map (keep it, do not send it): " + outcome.redaction_map_path);
    say("Please send this file to Sorrel Support.");
    view_->post([view = view_] { view->show_view_summary_button(); });
    view_->post([view = view_, archive] { view->show_archive_path(archive); });
  } catch (const CollectionStopped&) {
    // The user closed the window: leave nothing half-made behind.
    std::error_code ignored;
    if (!run_folder.empty()) std::filesystem::remove_all(path_from_utf8(run_folder), ignored);
    outcome.status = CollectionOutcome::Status::error;
    outcome.archive_path.clear();
    outcome.error = "Collection stopped";
    steps.fail(outcome.error);
    _log("Collection stopped");
    _status("Stopped", 0.0);
  } catch (const std::exception& failure) {
    fail_run(outcome, steps, failure.what(), say);
  } catch (...) {
    fail_run(outcome, steps, "unknown failure", say);
  }
  outcome.steps = steps.finish();
  outcome.ended = services_.clock();
  outcome.findings = outcome_findings(report);
  view_->post([view = view_, outcome] {
    view->collection_finished(outcome);
    view->set_collect_button_enabled(true);
  });
  return outcome;
}

}  // namespace sorrel
