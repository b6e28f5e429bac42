/*
 * Records a reproduction: raises the product log level to trace, starts a network trace if asked,
 * then on the user's stop or the time limit undoes both and collects logs. The phase runs from
 * idle through starting, recording and stopping back to idle, and decides what a call may do. The
 * marker file is saved before the level or the trace is touched and shrinks as they are undone, so
 * restore_after_abnormal_end can finish the job at a later start. Trace commands and collection
 * run through run_worker and come back by post; marker_ has no lock and relies on that hand-over
 * order.
 */
#include "controller/reproduction_recorder.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "common/clock.h"
#include "common/utf8_path.h"
#include "controller/log_level.h"
#include "controller/sorrel_support_tool_controller.h"
#include "platform/file_writes.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "report/run_folder.h"

namespace sorrel {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// "4:05", or "1:02:03" from an hour on.
std::string clock_text(seconds span) {
  // A clock set back during the recording gives a negative span, shown as 0:00. For 3723 seconds
  // the hour form takes 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, hence "1:02:03".
  const long long total = std::max<long long>(0, span.count());
  char buffer[32];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  }
  return buffer;
}

std::string time_of_day(std::chrono::system_clock::time_point when) {
  return platform::format_local_time(when, "%H:%M:%S");
}
std::string date_time(std::chrono::system_clock::time_point when) {
  return platform::format_local_time(when, "%Y-%m-%d %H:%M:%S");
}

// Whole minutes are given as minutes, anything else in seconds: 300 gives "5 minutes", 60 "1
// minute", 90 "90 seconds".
std::string minutes_text(seconds limit) {
  if (limit.count() % 60 != 0) return std::to_string(limit.count()) + (limit.count() == 1 ? " second" : " seconds");
  const auto minutes = limit.count() / 60;
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

}  // namespace

// The controller must already be owned by a shared_ptr, as shared_from_this needs it. run_worker
// can hold a plain pointer because controller_ keeps that object alive as long as the recorder.
ReproductionRecorder::ReproductionRecorder(std::shared_ptr<SorrelSupportToolController> controller)
    : controller_(controller->collect().shared_from_this()) {
  // Through the controller's one seam, unless the headless run or a test swaps it.
  run_worker = [controller = controller_.get()](std::function<void()> work) {
    controller->start_worker(std::move(work));
  };
}

// Interface thread only, since it calls the view directly; workers get here through post.
// collecting_ is cleared only on idle, so it tells a stop that collects from an abandoned
// recording throughout stopping.
void ReproductionRecorder::set_phase(Phase phase) {
  phase_ = phase;
  if (phase == Phase::idle) collecting_ = false;
  controller_->view().show_recording_phase(phase);
}

// Writes straight to the view, so it is for the interface thread; code that may run on a worker
// uses say_from_worker.
void ReproductionRecorder::say(const std::string& text) const { controller_->view().log_result(text); }

void ReproductionRecorder::say_from_worker(const std::string& text) const { controller_->_log(text); }

// Reports through say, so interface thread only. The result matters before the level is raised:
// without a saved marker the recording must not begin. No marker path counts as success, as there
// is nothing to write.
bool ReproductionRecorder::save_marker() {
  try {
    if (marker_path_) save_recording_marker(*marker_path_, marker_);
    return true;
  } catch (const std::exception& failure) {
    say(std::string("ERROR: ") + failure.what());
    return false;
  }
}

// For either thread, and for places where a failed write must not stop the remaining steps; the
// failure is only logged.
void ReproductionRecorder::save_marker_quietly() {
  try {
    if (marker_path_) save_recording_marker(*marker_path_, marker_);
  } catch (const std::exception& failure) {
    say_from_worker(std::string("  ERROR: ") + failure.what());
  }
}

// Ends a start before anything on the computer was changed, so there is no level or trace to undo
// here. run_folder_ is still empty when making the folder was what failed.
void ReproductionRecorder::fail_start(const std::string& text) {
  start_error_ = "Recording not started: " + text;
  say("ERROR: " + start_error_);
  controller_->view().update_status("Error: Recording not started", 0.0);
  std::error_code ignored;
  if (!run_folder_.empty()) fs::remove(path_from_utf8(run_folder_), ignored);  // only while still empty
  set_phase(Phase::idle);
}

void ReproductionRecorder::start_recording() {
  if (phase_ != Phase::idle) return;
  CollectView& view = controller_->view();
  const ControllerServices& services = controller_->services();
  choices_ = view.recording_choices();
  // show_elapsed divides by the limit, so zero must not get through.
  if (choices_.time_limit.count() < 1) choices_.time_limit = seconds(1);
  // Taken once, here: options changed on the page while recording do not affect the collection at
  // the end.
  params_ = view.collection_options();
  view.hide_view_summary_button();
  view.show_results_area();
  view.clear_results();
  last_outcome_.reset();
  start_error_.clear();
  marker_ = {};
  previous_level_.reset();
  level_raised_ = false;
  trace_.reset();
  trace_note_ = "not asked for";
  abandon_pending_ = false;
  run_folder_.clear();
  set_phase(Phase::starting);
  say("Starting a recording of the reproduction...");

  started_ = services.clock();
  marker_.started = date_time(started_);
  try {
    marker_path_ = recording_marker_path(*services.host.facts);
    if (!marker_path_) {
      throw std::runtime_error(
          "the environment variable ProgramData is not set, so an early end of the tool could "
          "not put the log level back");
    }
    // The run folder of the collection to come, made now so that the trace can be written into it.
    const std::string folder = report::create_run_folder(params_.output_path, started_);
    params_.run_folder_name = utf8_from_path(path_from_utf8(folder).filename());
    run_folder_ = folder;
    // Made absolute because a later start may have another working directory, and because the
    // trace tool is given a file path built from it.
    marker_.run_folder = utf8_from_path(fs::absolute(path_from_utf8(folder)));
  } catch (const std::exception& failure) {
    fail_start(failure.what());
    return;
  }

  // An unreadable level does not end the recording; it only goes on without raising the level, as
  // there would be nothing to restore.
  previous_level_ = current_loglevel(*services.host.registry);
  if (!previous_level_) {
    say("Log level left as it is: the current level cannot be read, so it could not be put back");
    level_note_ = "left as it was (the level could not be read)";
  } else {
    marker_.restore_level = previous_level_;
    // Saved before the level is raised: should the process end between the two, the next start
    // merely writes the old level again. The other order could leave the level at trace with no
    // note of it.
    if (!save_marker()) {
      marker_ = {};
      fail_start("the note of the level to put back cannot be written");
      return;
    }
    level_raised_ = controller_->write_log_level(ProductLogLevel::trace);
    if (!level_raised_) {
      // No trace is noted yet, so this leaves the marker empty and saving it removes the file.
      marker_.restore_level.reset();
      save_marker_quietly();
      level_note_ = "left as it was (raising it failed, see the result lines)";
    }
  }

  if (choices_.network_trace && params_.redact) {
    say("Network trace left out: a binary trace cannot be redacted");
    trace_note_ = "left out (personal data is redacted)";
  } else if (choices_.network_trace) {
    const std::string trace_file = platform::join_path(marker_.run_folder, NETWORK_TRACE_FILE);
    // The phase stays at starting until trace_started runs, which keeps stop, tick and
    // abandon_recording away from marker_ while this worker changes it.
    run_worker([self = shared_from_this(), trace_file] {
      std::optional<TraceTool> tool;
      try {
        const ControllerServices& services = self->controller_->services();
        tool = start_network_trace(
            *services.host.commands, services.tools.system32, trace_file,
            [&self](const std::string& line) { self->say_from_worker(line); },
            [&self](TraceTool starting) {
              // Noted before the tool starts: an end of the process right after must still stop it.
              self->marker_.trace = starting;
              self->save_marker_quietly();
            });
      } catch (const std::exception& failure) {
        self->say_from_worker(std::string("  ERROR: ") + failure.what());
      }
      // Posted after a failure too, with tool empty; otherwise the phase would stay at starting.
      self->controller_->post([self, tool] { self->trace_started(tool); });
    });
    return;
  }
  begin_recording();
}

// Second half of the start, back on the interface thread. Without a tool, the trace noted before
// the attempt is taken out of the marker again, while a level to restore stays in it.
void ReproductionRecorder::trace_started(std::optional<TraceTool> tool) {
  trace_ = tool;
  if (tool) {
    trace_note_ = std::string(NETWORK_TRACE_FILE) + " (" + trace_tool_name(*tool) + ")";
  } else {
    marker_.trace.reset();
    save_marker_quietly();
    say("  The recording goes on without a network trace");
    trace_note_ = "not recorded (the trace tool failed, see the result lines)";
  }
  // The recording has to begin even when it is to be abandoned, because abandon_recording only
  // undoes things in the recording phase.
  begin_recording();
  if (abandon_pending_) {
    abandon_pending_ = false;
    abandon_recording(std::move(abandon_done_));
  }
}

void ReproductionRecorder::begin_recording() {
  set_phase(Phase::recording);
  say("Recording since " + time_of_day(started_) + ": reproduce the problem now (the recording stops by itself after " +
      minutes_text(choices_.time_limit) + ")");
  // Counted from started_, which was set before the trace was launched, so launching uses up part
  // of the limit: after 4 seconds of it, a 5 minute recording opens at "0:04 of 5:00".
  show_elapsed(std::chrono::duration_cast<seconds>(controller_->services().clock() - started_));
  if (start_ticking) {
    // The weak pointer lets the recorder go while ticking is still set up; the callback then gives
    // false, as it does once the recording is over.
    start_ticking([weak = weak_from_this()] {
      const auto self = weak.lock();
      return self && self->tick();
    });
  }
}

// With 75 of 300 seconds gone it shows "1:15 of 5:00" and a fraction of 0.25. The cap covers an
// elapsed time beyond the limit, possible when the trace was slow to start.
void ReproductionRecorder::show_elapsed(seconds elapsed) const {
  const double fraction = static_cast<double>(elapsed.count()) / static_cast<double>(choices_.time_limit.count());
  controller_->view().update_status("Recording\u2026 reproduce the problem, then press Stop (" + clock_text(elapsed) +
                                        " of " + clock_text(choices_.time_limit) + ")",
                                    std::min(1.0, fraction));
}

// Reads the clock instead of counting calls, so late or skipped ticks do not add up. Part seconds
// are cut off: 299.9 seconds count as 299 and a 300 second recording goes on.
bool ReproductionRecorder::tick() {
  if (phase_ != Phase::recording) return false;
  const auto elapsed = std::chrono::duration_cast<seconds>(controller_->services().clock() - started_);
  if (elapsed >= choices_.time_limit) {
    stop(StopReason::time_limit);
    return false;
  }
  show_elapsed(elapsed);
  return true;
}

void ReproductionRecorder::stop_recording() { stop(StopReason::user); }

// The flag is cleared first, so a second call does nothing. previous_level_ is set whenever the
// flag is. If the write fails, restore_level stays in the saved marker and the next start tries
// again.
void ReproductionRecorder::put_level_back() {
  if (!level_raised_) return;
  level_raised_ = false;
  if (controller_->write_log_level(*previous_level_)) {
    marker_.restore_level.reset();
    level_note_ = "trace, put back to " + level_word(*previous_level_) + " at the end";
  } else {
    say("  The log level goes back to " + level_word(*previous_level_) + " at the tool's next start");
    level_note_ = "trace; putting back " + level_word(*previous_level_) + " failed (see the result lines)";
  }
  save_marker_quietly();
}

// Whichever of the user and the time limit comes first wins; the other finds the phase changed and
// returns.
void ReproductionRecorder::stop(StopReason reason) {
  if (phase_ != Phase::recording) return;
  collecting_ = true;
  set_phase(Phase::stopping);
  stop_reason_ = reason;
  ended_ = controller_->services().clock();
  const auto took = std::chrono::duration_cast<seconds>(ended_ - started_);
  say("Recording stopped at " + time_of_day(ended_) + " after " + clock_text(took) +
      (reason == StopReason::time_limit ? " (time limit of " + minutes_text(choices_.time_limit) + " reached)" : ""));
  // Must come before run_worker: both this and the worker change and save marker_, and the note
  // written there needs the final level_note_.
  put_level_back();
  params_.window_start = started_ - RECORDING_LEAD_TIME;
  controller_->prepare_collection(false);
  run_worker([self = shared_from_this()] { self->collect_in_worker(); });
}

// Blocks on the trace tool, so it runs on a worker. It changes marker_ only in memory; the caller
// saves it. trace_ is cleared even after a failure, so one recording makes one attempt.
void ReproductionRecorder::stop_trace() {
  if (!trace_) return;
  const ControllerServices& services = controller_->services();
  try {
    // A stop that fails stays noted, so that the next start tries once more.
    if (stop_network_trace(*services.host.commands, services.tools.system32, *trace_,
                           [this](const std::string& line) { say_from_worker(line); })) {
      marker_.trace.reset();
    }
  } catch (const std::exception& failure) {
    say_from_worker(std::string("  ERROR: ") + failure.what());
  }
  trace_.reset();
}

// Relies on ended_, stop_reason_ and level_note_, all settled before the worker starts.
void ReproductionRecorder::write_recording_note() const {
  const std::string window_start = date_time(started_ - RECORDING_LEAD_TIME);
  const std::string text =
      "Recorded reproduction\r\n"
      "Started: " +
      date_time(started_) + "\r\n" + "Ended: " + date_time(ended_) +
      (stop_reason_ == StopReason::time_limit ? " (time limit of " + minutes_text(choices_.time_limit) + " reached)"
                                              : " (stopped by the user)") +
      "\r\n"
      "Logs and event logs from: " +
      window_start + "\r\n" + "Product log level: " + level_note_ + "\r\n" + "Network trace: " + trace_note_ + "\r\n";
  platform::write_new_file(path_from_utf8(platform::join_path(run_folder_, RECORDING_NOTE_FILE)), text);
}

void ReproductionRecorder::collect_in_worker() {
  try {
    // The trace goes first because its file lies in the run folder the collection uses. A failure
    // in this block is logged and the collection still takes place.
    stop_trace();
    save_marker_quietly();
    say_from_worker("Recording from " + date_time(started_) + " to " + time_of_day(ended_) + "; logs collected from " +
                    time_of_day(started_ - RECORDING_LEAD_TIME));
    write_recording_note();
  } catch (const std::exception& failure) {
    say_from_worker(std::string("  ERROR: ") + failure.what());
  }
  const CollectionOutcome outcome = controller_->collect_diagnostics(params_);
  controller_->post([self = shared_from_this(), outcome] {
    // Stored before the phase turns idle, so the outcome is already there when the view hears of
    // it.
    self->last_outcome_ = outcome;
    self->set_phase(Phase::idle);
  });
}

// Ends a recording without collecting and deletes its run folder. During starting the request is
// kept and trace_started carries it out. In idle or stopping no recording is left to end, so done
// runs at once, without waiting for a worker.
void ReproductionRecorder::abandon_recording(std::function<void()> done) {
  if (phase_ == Phase::starting) {
    abandon_pending_ = true;
    abandon_done_ = std::move(done);
    return;
  }
  if (phase_ != Phase::recording) {
    if (done) done();
    return;
  }
  set_phase(Phase::stopping);
  ended_ = controller_->services().clock();
  say("Recording ended without a collection");
  put_level_back();
  run_worker([self = shared_from_this(), done = std::move(done)] {
    try {
      // Stopped before the folder is deleted, since the trace is written into it.
      self->stop_trace();
      self->save_marker_quietly();
      std::error_code ignored;
      fs::remove_all(path_from_utf8(self->run_folder_), ignored);  // the recording's own, nothing else's
    } catch (const std::exception& failure) {
      self->say_from_worker(std::string("  ERROR: ") + failure.what());
    }
    // Reached after a failure as well, so a caller waiting for done still gets its call.
    self->controller_->post([self, done] {
      self->set_phase(Phase::idle);
      if (done) done();
    });
  });
}

// True when a marker was found, even if putting things back failed; false when there was none to
// act on. Outside idle the file may belong to the recording in progress, so it is left alone.
bool ReproductionRecorder::restore_after_abnormal_end() {
  if (phase_ != Phase::idle) return false;
  const ControllerServices& services = controller_->services();
  marker_path_ = recording_marker_path(*services.host.facts);
  if (!marker_path_) return false;
  const std::optional<RecordingMarker> left = load_recording_marker(*marker_path_);
  if (!left) return false;
  controller_->view().show_results_area();
  say("A recording did not end" + (left->started.empty() ? std::string() : " (started " + left->started + ")") +
      ": putting back what it changed");
  if (left->empty()) say("  Nothing to put back");
  if (left->restore_level && !controller_->write_log_level(*left->restore_level)) {
    say("  Set the log level by hand: it was " + level_word(*left->restore_level) + " before the recording");
  }
  if (!left->run_folder.empty()) say("  Its unfinished files stay in: " + left->run_folder);
  // One attempt only: a marker that cannot be acted on must not greet every start.
  marker_ = {};
  // With only a level to restore, everything is done by now and saving the empty marker removes
  // the file.
  if (!left->trace) {
    save_marker();
    return true;
  }
  // stop_trace works on trace_, so the noted tool is handed over as if this run had started it.
  // The stopping phase keeps a new recording from starting meanwhile.
  trace_ = left->trace;
  set_phase(Phase::stopping);
  run_worker([self = shared_from_this()] {
    try {
      self->stop_trace();
    } catch (const std::exception& failure) {
      self->say_from_worker(std::string("  ERROR: ") + failure.what());
    }
    self->marker_ = {};
    // The file is removed only after the stop was tried: if the process ends during the attempt,
    // the next start still finds the marker.
    self->save_marker_quietly();
    self->controller_->post([self] { self->set_phase(Phase::idle); });
  });
  return true;
}

}  // namespace sorrel
