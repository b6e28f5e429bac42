#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controller/collect_view.h"
#include "controller/collection_outcome.h"
#include "controller/log_level.h"
#include "controller/recording_marker.h"
#include "logs/network_trace.h"

namespace sorrel {

class CollectController;
class SorrelSupportToolController;

// How far before the recording's start the collected logs reach.
inline constexpr std::chrono::minutes RECORDING_LEAD_TIME{5};
// The file in the archive that tells when the recording ran and what it changed.
inline constexpr const char* RECORDING_NOTE_FILE = "Recording.txt";

// Records a reproduction: raises the product's log level to Trace, can capture network traffic
// into the run folder, and on Stop (or at the time limit) puts both back and runs the normal
// collection over the recording's window. What it has changed is noted in a marker in the product
// data directory, so that the next start puts it back should the process end first.
class ReproductionRecorder : public std::enable_shared_from_this<ReproductionRecorder> {
 public:
  using Phase = CollectView::RecordingPhase;

  explicit ReproductionRecorder(std::shared_ptr<SorrelSupportToolController> controller);

  // Runs the slow parts (starting and stopping a trace, the collection) off the user interface
  // thread: by default through the controller's worker seam; tests and the headless collector run
  // them inline.
  std::function<void(std::function<void()>)> run_worker;
  // Calls `tick` on the user interface thread about once a second until it returns false; the
  // window sets it. Without it the caller calls `tick` itself.
  std::function<void(std::function<bool()>)> start_ticking;

  // --- user interface thread ---
  // "Record Reproduction": remembers the level, raises it to Trace, starts the trace if asked.
  void start_recording();
  // "Stop and Collect": puts level and trace back, then collects over the recording's window.
  void stop_recording();
  // Shows the elapsed time and stops at the time limit; false once there is nothing left to tick.
  bool tick();
  // Ends the recording without a collection (the window closes); `done` runs on the user interface
  // thread once level and trace are back. At once when nothing is recording.
  void abandon_recording(std::function<void()> done);
  // Puts back what a recording of an earlier process left changed, and says so; true when there
  // was such a recording.
  bool restore_after_abnormal_end();

  Phase phase() const { return phase_; }
  // True while the collection of a stopped recording runs (the phase is then `stopping`).
  bool collecting() const { return collecting_; }
  // The collection of the last recording, once it has ended.
  const std::optional<CollectionOutcome>& last_outcome() const { return last_outcome_; }
  // Why the last recording did not start; empty when it did.
  const std::string& start_error() const { return start_error_; }

 private:
  enum class StopReason { user, time_limit };

  void set_phase(Phase phase);
  // A result line from the user interface thread / from a worker.
  void say(const std::string& text) const;
  void say_from_worker(const std::string& text) const;
  void fail_start(const std::string& text);
  void trace_started(std::optional<TraceTool> tool);
  void begin_recording();
  void show_elapsed(std::chrono::seconds elapsed) const;
  void stop(StopReason reason);
  void put_level_back();
  // Stops the trace and notes it; on a worker.
  void stop_trace();
  void collect_in_worker();
  void write_recording_note() const;
  // Writes the marker; false (with a line) when it cannot.
  bool save_marker();
  void save_marker_quietly();

  std::shared_ptr<CollectController> controller_;
  Phase phase_ = Phase::idle;
  bool collecting_ = false;
  CollectView::RecordingChoices choices_;
  CollectionParams params_;
  std::chrono::system_clock::time_point started_;
  std::chrono::system_clock::time_point ended_;
  StopReason stop_reason_ = StopReason::user;
  std::string run_folder_;
  std::optional<std::string> marker_path_;
  RecordingMarker marker_;
  std::optional<ProductLogLevel> previous_level_;
  bool level_raised_ = false;
  std::string level_note_;
  std::optional<TraceTool> trace_;
  std::string trace_note_;
  bool abandon_pending_ = false;
  std::function<void()> abandon_done_;
  std::optional<CollectionOutcome> last_outcome_;
  std::string start_error_;
};

}  // namespace sorrel
