/*
 * Tracks how each step of a run ended and turns the finished outcome into JSON. A plan starts with
 * its steps skipped; begin() closes the running step and opens the next, the mark functions change
 * the running one, and finish() closes the last and returns the list.
 */
#include "controller/collection_outcome.h"

#include <cmath>
#include <cstdio>

#include "controller/collection_steps.h"
#include "controller/run_redaction.h"
#include "report/redaction.h"

namespace sorrel {

// Sized from steps_, as planned is already moved from; steps_ must stay declared before reached_.
StepRecorder::StepRecorder(std::vector<StepOutcome> planned)
    : steps_(std::move(planned)), reached_(steps_.size(), false) {}

void StepRecorder::end_running() {
  if (!has_running_) return;
  StepOutcome& step = steps_[running_];
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - running_since_;
  // Rounds to milliseconds: 1.23456 s becomes 1234.56, then 1235, then 1.235.
  step.seconds = std::round(took.count() * 1000.0) / 1000.0;
  // A failed or skipped step keeps its state and reason but still gets its duration.
  if (!running_failed_) {
    step.state = StepOutcome::State::ok;
    step.error.clear();
  }
  has_running_ = false;
}

void StepRecorder::begin(const std::string& name) {
  // Runs even when the name is unknown: the previous step is closed, none is running, and later
  // marks do nothing until the next known name.
  end_running();
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i].name != name) continue;
    running_ = i;
    reached_[i] = true;
    has_running_ = true;
    running_failed_ = false;
    running_since_ = std::chrono::steady_clock::now();
    return;
  }
}

void StepRecorder::mark_failed(const std::string& error) {
  // Between steps there is nothing to mark, so the error is dropped here and the caller must keep
  // it elsewhere.
  if (!has_running_) return;
  running_failed_ = true;
  steps_[running_].state = StepOutcome::State::failed;
  steps_[running_].error = error;
}

void StepRecorder::mark_skipped(const std::string& reason) {
  if (!has_running_) return;
  running_failed_ = true;  // keeps its state when it ends
  steps_[running_].state = StepOutcome::State::skipped;
  steps_[running_].error = reason;
}

void StepRecorder::fail(const std::string& error) { mark_failed(error); }

std::vector<StepOutcome> StepRecorder::finish() {
  end_running();
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    // Only an empty reason is filled in, so a step planned as "not selected" keeps that text.
    if (!reached_[i] && steps_[i].error.empty()) steps_[i].error = "not reached";
  }
  return steps_;
}

int collector_exit_status(const CollectionOutcome& outcome) { return outcome.complete() ? 0 : 1; }

std::vector<StepOutcome> planned_collection_steps(const CollectionParams& params) {
  std::vector<StepOutcome> steps;
  for (const CollectionStep& step : collection_steps()) {
    // The empty reason of a chosen step is what lets finish() tell it from one left out by the
    // options.
    steps.push_back({step.name, StepOutcome::State::skipped, 0.0, step.is_chosen(params) ? "" : "not selected"});
  }
  return steps;
}

namespace {

const char* state_name(StepOutcome::State state) {
  switch (state) {
    case StepOutcome::State::ok: return "ok";
    case StepOutcome::State::failed: return "failed";
    case StepOutcome::State::skipped: return "skipped";
  }
  return "failed";
}

std::string iso_time(std::chrono::system_clock::time_point when) {
  // A default time point means the time was never set; it gives an empty string, not 1970.
  if (when == std::chrono::system_clock::time_point{}) return {};
  using namespace std::chrono;
  // Whole seconds, then whole days, split the time in UTC: 90061 s is day 1 plus 3661 s, printed
  // as 1970-01-02T01:01:01Z.
  const auto seconds = floor<std::chrono::seconds>(when);
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::seconds> time{seconds - day};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return buffer;
}

}  // namespace

Value outcome_json(const CollectionOutcome& outcome, const std::string& tool_version) {
  Redactor* redactor = outcome.redactor.get();
  const auto text = [redactor](const std::string& value) -> Value {
    return redactor ? redactor->redact(value) : value;
  };
  Value document = Value::object();
  document["schema"] = "sorrel-support-collect-outcome/1";
  document["tool_version"] = tool_version;
  document["computer"] = text(outcome.computer);
  document["redacted"] = outcome.redactor != nullptr;
  document["started"] = iso_time(outcome.started);
  document["ended"] = iso_time(outcome.ended);
  document["status"] = outcome.complete() ? "complete" : "error";
  // Absent paths and errors are written as null, so a reader need not treat an empty string as a
  // special case.
  document["archive_path"] = outcome.archive_path.empty() ? Value(nullptr) : text(outcome.archive_path);
  document["redaction_map_path"] =
      outcome.redaction_map_path.empty() ? Value(nullptr) : text(outcome.redaction_map_path);
  // The status decides, not the text: an error with an empty description is still written as a
  // string.
  document["error"] = outcome.complete() ? Value(nullptr) : text(outcome.error);
  Value steps = Value::array();
  for (const StepOutcome& step : outcome.steps) {
    Value entry = Value::object();
    entry["name"] = step.name;
    entry["status"] = state_name(step.state);
    entry["seconds"] = step.seconds;
    entry["error"] = step.error.empty() ? Value(nullptr) : text(step.error);
    steps.push_back(std::move(entry));
  }
  document["steps"] = std::move(steps);
  // Every text of the findings may quote a name (a credential provider's, an error's); versions stay
  // as the run's records stated them.
  document["findings"] = redactor ? redacted_value(outcome.findings, *redactor) : outcome.findings;
  return document;
}

}  // namespace sorrel
