#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/records.h"

namespace sorrel {

class Redactor;

// One step of a collection run as data: what a management tool or the window learns of it.
struct StepOutcome {
  enum class State { ok, failed, skipped };
  std::string name;  // stable identifier, such as "connectivity" or "archive"
  State state = State::skipped;
  double seconds = 0.0;
  std::string error;  // why it failed or was skipped; empty when ok
};

// What a collection run produced. The window and the headless collector decide on this, never on
// the status texts or result lines shown to the user.
struct CollectionOutcome {
  enum class Status { complete, error };
  Status status = Status::error;
  std::string archive_path;  // the archive written, empty unless complete
  std::string error;         // the failure's description, empty when complete
  std::vector<StepOutcome> steps;
  std::string computer;  // the computer's name; its token when redacting
  std::chrono::system_clock::time_point started;
  std::chrono::system_clock::time_point ended;
  Value findings = Value::object();  // outcome_findings of the sections gathered
  // Set when personal data was redacted: the token map beside the archive, and the redactor that
  // also serves for the texts a caller shows or writes of this outcome.
  std::string redaction_map_path;
  std::shared_ptr<Redactor> redactor;

  bool complete() const { return status == Status::complete; }
};

// The run's steps in their order: those the options leave out are planned as skipped.
class StepRecorder {
 public:
  explicit StepRecorder(std::vector<StepOutcome> planned);
  // Ends the running step (ok, unless marked failed) and starts `name`.
  void begin(const std::string& name);
  // The running step did not do its work, though the run goes on.
  void mark_failed(const std::string& error);
  // The running step was left out on purpose.
  void mark_skipped(const std::string& reason);
  // The running step ended the run.
  void fail(const std::string& error);
  // Ends the running step; steps never reached stay skipped as "not reached".
  std::vector<StepOutcome> finish();

 private:
  void end_running();
  std::vector<StepOutcome> steps_;
  std::vector<bool> reached_;
  std::size_t running_ = 0;
  bool has_running_ = false;
  bool running_failed_ = false;
  std::chrono::steady_clock::time_point running_since_;
};

// The headless collector's exit status for a run: 0 when complete, 1 after an error.
int collector_exit_status(const CollectionOutcome& outcome);

// The steps of a run with these options, in their order; those the options leave out are skipped.
std::vector<StepOutcome> planned_collection_steps(const CollectionParams& params);

// The JSON document of an outcome (docs/collect-outcome.md); texts pass through the outcome's
// redactor when it has one.
Value outcome_json(const CollectionOutcome& outcome, const std::string& tool_version);

}  // namespace sorrel
