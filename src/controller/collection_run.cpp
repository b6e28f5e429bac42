#include <exception>
#include <filesystem>

#include "common/utf8_path.h"
#include "controller/collect_controller.h"
#include "controller/collection_steps.h"
#include "controller/run_redaction.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "report/outcome_findings.h"
#include "report/redact_folder.h"

namespace sorrel {

void CollectController::fail_run(CollectionOutcome& outcome, StepRecorder& steps, const std::string& text,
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

CollectionParams CollectController::prepare_collection(bool clear_results) {
  view_->set_collect_button_enabled(false);
  view_->hide_view_summary_button();
  view_->show_results_area();
  if (clear_results) view_->clear_results();
  collected_data.reset();
  collection_stop_ = false;
  return view_->collection_options();
}

void CollectController::start_collection() {
  const CollectionParams params = prepare_collection();
  start_worker([self = shared_from_this(), params] { self->collect_diagnostics(params); });
}

CollectionOutcome CollectController::run_collection() { return collect_diagnostics(prepare_collection()); }

CollectionOutcome CollectController::collect_diagnostics(const CollectionParams& params) {
  const DiagnosticsCollectorInterface& probes = *services_.probes;
  int step = 0;
  const int total = collection_step_total(params);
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
  const LineSink log = [&say](const std::string& line) { say(line); };

  ReportData report;
  report.export_app_logs = params.export_app_logs;
  report.export_sec_logs = params.export_sec_logs;
  std::string run_folder;
  std::string archive;
  bool started = false;
  try {
    for (const CollectionStep& entry : collection_steps()) {
      switch (entry.kind) {
        case CollectionStep::Kind::run_folder: {
          steps.begin(entry.name);
          const std::string folder_name =
              params.run_folder_name.empty()
                  ? "SorrelSupport_" + platform::format_local_time(services_.clock(), "%Y-%m-%d-%H-%M-%S")
                  : params.run_folder_name;
          run_folder = platform::join_path(params.output_path, folder_name);
          std::filesystem::create_directories(path_from_utf8(run_folder));
          break;
        }
        case CollectionStep::Kind::probe: {
          if (!entry.is_chosen(params)) break;
          advance(entry.name, entry.status);
          if (!started) say("Starting diagnostic collection...");
          started = true;
          const Value section = probes.run_probe(entry.section, entry.probe);
          if (redactor) gather_identities(section, *redactor);  // before any line of it is shown
          collected_data.store(entry.section, section);
          if (entry.report) report.*entry.report = section;
          // Support needs the API host, so it is never replaced, whatever it holds.
          if (redactor && entry.report == &ReportData::sorrel_info && section.contains("host") &&
              section["host"].is_string()) {
            redactor->keep(section["host"].get<std::string>());
          }
          say(entry.result_line(section));
          break;
        }
        case CollectionStep::Kind::product_logs:
          if (params.collect_sorrel_logs) {
            advance(entry.name, entry.status);
            report.sorrel_log_copied = services_.gatherer->copy_sorrel_logs(run_folder, params, log);
            if (!report.sorrel_log_copied) steps.mark_failed("product logs not copied (see the result lines)");
          } else {
            advance(entry.name, "Skipping Sorrel logs (not selected)...");
            say("Sorrel logs skipped (not selected)");
            steps.mark_skipped("not selected");
          }
          break;
        case CollectionStep::Kind::event_logs:
          if (!entry.is_chosen(params)) break;
          if (redactor) {
            // Event-log exports are binary: they cannot be redacted line by line, so they stay out.
            advance(entry.name, "Leaving out event logs (redacting personal data)...");
            steps.mark_skipped("left out when redacting");
            say("Event logs left out: binary exports cannot be redacted");
          } else {
            advance(entry.name, entry.status);
            const auto [app_exported, sec_exported] = services_.gatherer->export_event_logs(run_folder, params, log);
            report.app_log_exported = app_exported;
            report.sec_log_exported = sec_exported;
            say(app_exported || sec_exported ? "Event logs exported"
                                             : "Event logs export completed with errors (see above)");
            if (!app_exported && !sec_exported) steps.mark_failed("event logs not exported (see the result lines)");
          }
          break;
        case CollectionStep::Kind::reports:
          advance(entry.name, entry.status);
          services_.writer->write_sorrel_support_log(run_folder, report);
          for (const CollectionStep& probe : collection_steps()) {
            if (probe.detail_report && probe.is_chosen(params)) {
              services_.writer->write_detail_report(run_folder, probe.detail_file, probe.detail_report,
                                                    report.*probe.report);
            }
          }
          break;
        case CollectionStep::Kind::redaction:
          if (!redactor) break;
          steps.begin(entry.name);
          _status(entry.status, static_cast<double>(step) / static_cast<double>(total));
          redact_folder(run_folder, *redactor);
          break;
        case CollectionStep::Kind::archive:
          if (collection_stop_) throw CollectionStopped();
          steps.begin(entry.name);
          _status(entry.status, 0.95);
          archive = services_.writer->create_zip(run_folder, params.output_path);
          break;
      }
    }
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
    poster_->post([view = view_] { view->show_view_summary_button(); });
    poster_->post([view = view_, archive] { view->show_archive_path(archive); });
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
  poster_->post([view = view_, outcome] {
    view->collection_finished(outcome);
    view->set_collect_button_enabled(true);
  });
  return outcome;
}

}  // namespace sorrel
