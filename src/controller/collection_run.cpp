#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <tuple>
#include <vector>

#include "common/utf8_path.h"
#include "controller/ahead_work.h"
#include "controller/collect_controller.h"
#include "controller/collection_steps.h"
#include "controller/run_redaction.h"
#include "logs/event_log_export.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "report/outcome_findings.h"
#include "report/redact_folder.h"
#include "report/run_folder.h"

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

// Probes and exports running at once, each with its own commands in its own order: one command
// each, so never more commands at once than this.
constexpr std::size_t CHAINS_AT_ONCE = 4;

// The folder inside the run folder where the event logs are exported ahead of their step.
constexpr const char* PENDING_EXPORTS = ".event-logs";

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

namespace {

// One event log exported ahead of its step: whether it worked, and the lines it wrote, shown at the step.
struct AheadExport {
  std::promise<bool> promise;
  std::shared_future<bool> exported;
  std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
};

}  // namespace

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

  // Side by side, the event-log exports and the probes start once the run folder is there, the
  // longest first by the weights of the step table (a run lasts as long as its longest chain of
  // commands, so that one must not start late), taken by a few workers; every step still shows,
  // stores and writes at its turn, so what the user and the files see is what the run one step
  // after another gives.
  struct AheadProbe {
    const CollectionStep* step;
    std::promise<Value> promise;
    std::shared_future<Value> result;
  };
  struct AheadJob {
    int weight;
    std::function<void()> run;
  };
  std::vector<AheadProbe> ahead_probes;
  std::vector<AheadExport> exports;  // the application log first
  std::vector<AheadJob> jobs;        // heaviest first
  std::atomic<std::size_t> next_job{0};
  std::atomic<bool> abandoned{false};
  AheadWork ahead;  // last, so that its threads are joined before what they use goes
  const auto worker = [&] {
    for (std::size_t i = next_job++; i < jobs.size(); i = next_job++) jobs[i].run();
  };
  std::string pending;  // where the exports write ahead of their step; moved in at its turn
  const auto start_ahead = [&](const std::string& folder) {
    if (!services_.side_by_side) return;
    bool export_events = (params.export_app_logs || params.export_sec_logs) && !redactor;
    if (export_events) {
      // Moved into the run folder at their step, the exports take the place in its listing (and so
      // in the archive) that they have when made one after another. Without the folder they wait
      // for their step.
      pending = platform::join_path(folder, PENDING_EXPORTS);
      std::error_code error;
      export_events = std::filesystem::create_directory(path_from_utf8(pending), error);
      if (!export_events) pending.clear();
    }
    // Every entry first: the jobs hold their places.
    for (const CollectionStep& entry : collection_steps()) {
      if (entry.kind == CollectionStep::Kind::event_logs && export_events) {
        for (const bool application : {true, false}) {
          if (application ? params.export_app_logs : params.export_sec_logs) exports.emplace_back();
        }
      }
      if (entry.kind == CollectionStep::Kind::probe && entry.is_chosen(params))
        ahead_probes.push_back({&entry, {}, {}});
    }
    // A stopped or failed run starts nothing more; its walk never waits for what it did not start.
    const auto go_on = [&] {
      if (collection_stop_ || abandoned) throw CollectionStopped();
    };
    std::size_t next_export = 0;
    for (const CollectionStep& entry : collection_steps()) {
      if (entry.kind == CollectionStep::Kind::event_logs && export_events) {
        for (const bool application : {true, false}) {
          if (!(application ? params.export_app_logs : params.export_sec_logs)) continue;
          CollectionParams one = params;
          (application ? one.export_sec_logs : one.export_app_logs) = false;
          AheadExport& item = exports[next_export++];
          item.exported = item.promise.get_future().share();
          jobs.push_back(
              {entry.weight, [&item, go_on, gatherer = services_.gatherer, into = pending, one, application] {
                 try {
                   go_on();
                   const auto [app_exported, sec_exported] = gatherer->export_event_logs(
                       into, one, [&item](const std::string& line) { item.lines->push_back(line); });
                   item.promise.set_value(application ? app_exported : sec_exported);
                 } catch (...) {
                   item.promise.set_exception(std::current_exception());
                 }
               }});
        }
      }
    }
    for (AheadProbe& item : ahead_probes) {
      item.result = item.promise.get_future().share();
      jobs.push_back({item.step->weight, [&item, go_on, &probes] {
                        try {
                          go_on();
                          item.promise.set_value(probes.run_probe(item.step->section, item.step->probe));
                        } catch (...) {
                          item.promise.set_exception(std::current_exception());
                        }
                      }});
    }
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const AheadJob& a, const AheadJob& b) { return a.weight > b.weight; });
    for (std::size_t i = 0; i < std::min(CHAINS_AT_ONCE, jobs.size()); ++i) ahead.start(worker);
  };
  const auto probed = [&](const CollectionStep& entry) {
    for (AheadProbe& item : ahead_probes) {
      if (item.step == &entry) return item.result.get();
    }
    return probes.run_probe(entry.section, entry.probe);
  };
  // The exports' files into the run folder, in their order.
  const auto take_exports = [&](const std::string& folder) {
    for (const char* file : {APPLICATION_EXPORT_FILE, SECURITY_EXPORT_FILE}) {
      const auto made = path_from_utf8(platform::join_path(pending, file));
      if (std::filesystem::exists(made)) {
        std::filesystem::rename(made, path_from_utf8(platform::join_path(folder, file)));
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_from_utf8(pending), ignored);
  };
  // After a failure the run folder holds what one step after another would have written by then.
  const auto forget_ahead = [&] {
    abandoned = true;
    ahead.join();
    std::error_code ignored;
    if (!pending.empty()) std::filesystem::remove_all(path_from_utf8(pending), ignored);
  };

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
          // A recording made its run folder at its start.
          run_folder = params.run_folder_name.empty()
                           ? report::create_run_folder(params.output_path, services_.clock())
                           : report::existing_run_folder(params.output_path, params.run_folder_name);
          start_ahead(run_folder);
          break;
        }
        case CollectionStep::Kind::probe: {
          if (!entry.is_chosen(params)) break;
          advance(entry.name, entry.status);
          if (!started) say("Starting diagnostic collection...");
          started = true;
          const Value section = probed(entry);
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
            const LogCopyResult copy = services_.gatherer->copy_sorrel_logs(run_folder, params, log);
            report.sorrel_log_copied = copy.copied > 0;
            if (!report.sorrel_log_copied) {
              steps.mark_failed("product logs not copied (see the result lines)");
            } else if (copy.failed > 0) {
              steps.mark_failed(std::to_string(copy.failed) + " of " + std::to_string(copy.copied + copy.failed) +
                                " product logs not copied (see the result lines)");
            }
          } else {
            advance(entry.name, "Skipping Sorrel logs (not selected)...");
            say("Sorrel logs skipped (not selected)");
            steps.mark_skipped("not selected");
          }
          break;
        case CollectionStep::Kind::event_logs: {
          if (!entry.is_chosen(params)) break;
          if (redactor) {
            // Event-log exports are binary: they cannot be redacted line by line, so they stay out.
            advance(entry.name, "Leaving out event logs (redacting personal data)...");
            steps.mark_skipped("left out when redacting");
            say("Event logs left out: binary exports cannot be redacted");
            break;
          }
          advance(entry.name, entry.status);
          bool app_exported = false;
          bool sec_exported = false;
          if (exports.empty()) {
            std::tie(app_exported, sec_exported) = services_.gatherer->export_event_logs(run_folder, params, log);
          } else {
            std::size_t next = 0;
            for (const bool application : {true, false}) {
              if (!(application ? params.export_app_logs : params.export_sec_logs)) continue;
              const AheadExport& done = exports.at(next++);
              bool exported = false;
              try {
                exported = done.exported.get();
              } catch (...) {
                for (const std::string& line : *done.lines) say(line);
                throw;
              }
              for (const std::string& line : *done.lines) say(line);
              (application ? app_exported : sec_exported) = exported;
            }
            take_exports(run_folder);
          }
          report.app_log_exported = app_exported;
          report.sec_log_exported = sec_exported;
          say(app_exported || sec_exported ? "Event logs exported"
                                           : "Event logs export completed with errors (see above)");
          if (!app_exported && !sec_exported) steps.mark_failed("event logs not exported (see the result lines)");
          break;
        }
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
    abandoned = true;
    ahead.join();
    std::error_code ignored;
    if (!run_folder.empty()) std::filesystem::remove_all(path_from_utf8(run_folder), ignored);
    outcome.status = CollectionOutcome::Status::error;
    outcome.archive_path.clear();
    outcome.error = "Collection stopped";
    steps.fail(outcome.error);
    _log("Collection stopped");
    _status("Stopped", 0.0);
  } catch (const std::exception& failure) {
    forget_ahead();
    fail_run(outcome, steps, failure.what(), say);
  } catch (...) {
    forget_ahead();
    fail_run(outcome, steps, "unknown failure", say);
  }
  ahead.join();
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
