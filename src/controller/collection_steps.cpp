/*
 * Holds the ordered table of what a collection run can do and answers from it: the steps, the
 * progress total for given options, and the probe behind a section key. Each row is data plus
 * function pointers, so small adapters turn collector and writer methods into free functions that
 * a row can name. Predicates over the run's options decide which rows a run includes. The table is
 * constant and handed out by reference, so a step found in it stays valid until the program ends.
 */
#include "controller/collection_steps.h"

#include <stdexcept>

#include "diagnostics/bluetooth_versions.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/display_form.h"
#include "report/report_writer.h"

namespace sorrel {
namespace {

using Kind = CollectionStep::Kind;

// Makes a free function from a collector method. The method is a template argument, so each
// instantiation is a function of its own with nothing captured, and its address fits the `probe`
// field. Const methods without parameters that return a Value match; anything else fails to
// compile.
template <Value (DiagnosticsCollector::*operation)() const>
Value probe(const DiagnosticsCollector& collector) {
  return (collector.*operation)();
}

// The same adapter for the writer's detail reports. The run folder comes before the section here
// and in the writer's method, and both are handed on as they are.
template <void (ReportWriter::*operation)(const std::string&, const Value&) const>
void detail(const ReportWriter& writer, const std::string& run_dir, const Value& section) {
  (writer.*operation)(run_dir, section);
}

// These predicates are stored in `chosen`, which is a bare function pointer, so each reads what it
// needs from the options it is given.
bool export_tls(const CollectionParams& params) { return params.export_tls; }
bool copy_logs(const CollectionParams& params) { return params.collect_sorrel_logs; }
// One step covers both kinds of event log, so either option is enough to choose it and to count
// its share.
bool export_events(const CollectionParams& params) { return params.export_app_logs || params.export_sec_logs; }
bool redact(const CollectionParams& params) { return params.redact; }

// The designated initializers must keep the order in which CollectionStep declares its fields. A
// field left out keeps its default: without `chosen` the row is part of every run, and without
// `progress_share` it adds nothing to the total. Row order matters too: the reports row follows
// the probes, and redaction stands after the reports and before the archive.
const std::vector<CollectionStep> STEPS = {
    {.name = "run_folder", .kind = Kind::run_folder},
    {.name = "product",
     .kind = Kind::probe,
     .status = "Checking Sorrel installation...",
     .progress_share = 1,
     .section = "sorrel_info",
     .probe = probe<&DiagnosticsCollector::get_sorrel_info>,
     .report = &ReportData::sorrel_info,
     .result_line = [](const Value& s) { return "Sorrel Version: " + display_or(s, "version", "Not found"); }},
    {.name = "system",
     .kind = Kind::probe,
     .status = "Collecting system information...",
     .progress_share = 1,
     .weight = 2,
     .section = "system_info",
     .probe = probe<&DiagnosticsCollector::get_system_info>,
     .report = &ReportData::system_info,
     .result_line = [](const Value& s) { return "OS: " + display_or(s, "os", "Unknown"); }},
    {.name = "time_sync",
     .kind = Kind::probe,
     .status = "Checking time synchronization...",
     .progress_share = 1,
     .weight = 3,
     .section = "time_sync",
     .probe = probe<&DiagnosticsCollector::get_time_sync_info>,
     .report = &ReportData::time_sync,
     .result_line = [](const Value& s) { return "Time sync: " + display_or(s, "sync_status", "Unknown"); }},
    {.name = "security",
     .kind = Kind::probe,
     .status = "Collecting security information...",
     .progress_share = 1,
     .weight = 6,
     .section = "security_info",
     .probe = probe<&DiagnosticsCollector::get_security_info>,
     .report = &ReportData::security_info,
     .result_line = [](const Value& s) { return "BitLocker: " + display_or(s, "bitlocker", "Unknown"); }},
    {.name = "bluetooth",
     .kind = Kind::probe,
     .status = "Checking Bluetooth adapter...",
     .progress_share = 1,
     .weight = 3,
     .section = "bluetooth_info",
     .probe = probe<&DiagnosticsCollector::get_bluetooth_info>,
     .report = &ReportData::bluetooth_info,
     .result_line =
         [](const Value& s) {
           // This line needs the whole section rather than one key: the status comes from
           // `status`, the part in parentheses from whatever version data the section holds.
           return "Bluetooth: " + display_or(s, "status", "Unknown") + " (" + bluetooth_version_display(s) + ")";
         }},
    {.name = "registry",
     .kind = Kind::probe,
     .status = "Reading registry settings...",
     .progress_share = 1,
     .section = "registry_info",
     .probe = probe<&DiagnosticsCollector::get_registry_info>,
     .report = &ReportData::registry_info,
     .result_line = [](const Value& s) { return "Registry keys collected: " + std::to_string(s.size()) + " values"; }},
    {.name = "credential_providers",
     .kind = Kind::probe,
     .status = "Analyzing credential providers...",
     .progress_share = 1,
     .section = "cred_providers",
     .probe = probe<&DiagnosticsCollector::analyze_credential_providers>,
     .report = &ReportData::cred_providers,
     .result_line = [](const Value& s) { return "Credential providers: " + display_or(s, "total", "0") + " found"; },
     .detail_file = "credprov.txt",
     .detail_report = detail<&ReportWriter::write_credprov_file>},
    {.name = "network",
     .kind = Kind::probe,
     .status = "Collecting network settings...",
     .progress_share = 1,
     .weight = 8,
     .section = "network_info",
     .probe = probe<&DiagnosticsCollector::get_network_info>,
     .report = &ReportData::network_info,
     .result_line = [](const Value&) { return std::string("Network settings collected"); },
     .detail_file = "NetworkSettings.txt",
     .detail_report = detail<&ReportWriter::write_network_file>},
    {.name = "connectivity",
     .kind = Kind::probe,
     .status = "Testing Sorrel connectivity...",
     .progress_share = 1,
     .weight = 2,
     .section = "connectivity",
     .probe = probe<&DiagnosticsCollector::check_sorrel_connectivity>,
     .report = &ReportData::connectivity,
     .result_line = [](const Value& s) { return "Sorrel connectivity: " + display_or(s, "status", "Unknown"); }},
    {.name = "policies",
     .kind = Kind::probe,
     .status = "Analyzing policy settings...",
     .progress_share = 1,
     .section = "policy_info",
     .probe = probe<&DiagnosticsCollector::get_policy_info>,
     .report = &ReportData::policy_info,
     .result_line = [](const Value&) { return std::string("Policy settings analyzed"); },
     .detail_file = "SorrelPolicyAnalysis.txt",
     .detail_report = detail<&ReportWriter::write_policy_file>},
    {.name = "tls",
     .kind = Kind::probe,
     .status = "Collecting TLS settings...",
     .progress_share = 1,
     .chosen = export_tls,
     .section = "tls_info",
     .probe = probe<&DiagnosticsCollector::get_tls_info>,
     .report = &ReportData::tls_info,
     .result_line = [](const Value&) { return std::string("TLS settings collected"); },
     .detail_file = "TLSSettings.txt",
     .detail_report = detail<&ReportWriter::write_tls_file>},
    {.name = "product_logs",
     .kind = Kind::product_logs,
     .status = "Copying Sorrel logs...",
     .progress_share = 1,
     .chosen = copy_logs,
     .advances_unchosen = true},
    {.name = "event_logs",
     .kind = Kind::event_logs,
     .status = "Exporting event logs...",
     .progress_share = 1,
     .chosen = export_events,
     .weight = 6},
    {.name = "reports", .kind = Kind::reports, .status = "Generating reports...", .progress_share = 1},
    {.name = "redaction", .kind = Kind::redaction, .status = "Redacting personal data...", .chosen = redact},
    {.name = "archive", .kind = Kind::archive, .status = "Creating ZIP archive...", .progress_share = 2},
};

}  // namespace

// The table is filled during static initialization, so initializers of static objects in other
// source files must not rely on it.
const std::vector<CollectionStep>& collection_steps() { return STEPS; }

int collection_step_total(const CollectionParams& params) {
  // With TLS, product logs and event logs all chosen the total is 16: eleven probes, the two log
  // steps and the reports at 1 each, and the archive at 2. With none of them chosen it is 14,
  // because the product logs' step still counts.
  int total = 0;
  for (const CollectionStep& step : STEPS) {
    // Asks `advances`, not `is_chosen`, so that the total agrees with the steps that really move
    // the progress. Redaction has no share and leaves the total alone even when chosen.
    if (step.advances(params)) total += step.progress_share;
  }
  return total;
}

const CollectionStep& probe_step(std::string_view section) {
  for (const CollectionStep& step : STEPS) {
    // The kind is tested first because the other rows have a null `section`, and comparing a
    // string_view with a null pointer is undefined. Every probe row must therefore set its
    // section.
    if (step.kind == Kind::probe && section == step.section) return step;
  }
  // Section keys are written in the code, so an unknown one is a programming mistake and not a
  // state of the computer; hence logic_error.
  throw std::logic_error("no collection step probes " + std::string(section));
}

// Looks up the row first, so an unknown key throws before anything is probed. The probe then runs
// through the interface, which lets a replaced collector answer in place of the real one.
Value probe_section(const DiagnosticsCollectorInterface& probes, std::string_view section) {
  const CollectionStep& step = probe_step(section);
  return probes.run_probe(step.section, step.probe);
}

}  // namespace sorrel
