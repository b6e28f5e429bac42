#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostics_collector_interface.h"
#include "diagnostics/records.h"
#include "report/report_writer_interface.h"

namespace sorrel {

// One step of a collection run. The run, its outcome's steps, the JSON step names and the progress
// total all come from the one list `collection_steps`, so a new probe or report is one entry there.
struct CollectionStep {
  enum class Kind { run_folder, probe, product_logs, event_logs, reports, redaction, archive };
  const char* name;  // the step's stable name in the outcome ("connectivity")
  Kind kind;
  const char* status = "";  // the status text while it runs
  // Its part of the step total. The archive's two stand for packing and completing, which show
  // the fixed fractions 0.95 and 1.0, so the counted steps never reach the total.
  int progress_share = 0;
  // Null: part of every run. Else a run whose options leave it out plans it as skipped.
  bool (*chosen)(const CollectionParams&) = nullptr;
  // Advances even when left out (the product logs' step says they were skipped).
  bool advances_unchosen = false;
  // How long its commands take one after another on a slow computer, in seconds (each export for
  // the event logs' step): side by side the longest chains start first, so the run ends with them.
  int weight = 0;

  // Probe steps: the section's key in `collected_data`, the probe that makes it, where the report
  // record holds it (null: nowhere) and the result line shown of it.
  const char* section = nullptr;
  DiagnosticsCollectorInterface::Probe probe = nullptr;
  Value ReportData::*report = nullptr;
  std::string (*result_line)(const Value& section) = nullptr;
  // A detail report of the section in the archive, written in this order by the reports step.
  const char* detail_file = nullptr;
  ReportWriterInterface::DetailReport detail_report = nullptr;

  bool is_chosen(const CollectionParams& params) const { return chosen == nullptr || chosen(params); }
  bool advances(const CollectionParams& params) const {
    return progress_share > 0 && (advances_unchosen || is_chosen(params));
  }
};

// Every step in the run's order.
const std::vector<CollectionStep>& collection_steps();

// The step total of a run with these options: the shares of the steps that advance.
int collection_step_total(const CollectionParams& params);

// The probe step whose section is `section`; throws std::logic_error for a key no step makes.
const CollectionStep& probe_step(std::string_view section);

// Probes one section the way a collection does, for the repairs that look again.
Value probe_section(const DiagnosticsCollectorInterface& probes, std::string_view section);

}  // namespace sorrel
