#include <exception>
#include <filesystem>
#include <thread>

#include "common/utf8_path.h"
#include "controller/sorrel_support_tool_controller.h"
#include "platform/paths.h"

namespace sorrel {
namespace {

std::string text_or(const Value& section, const std::string& key, const std::string& fallback) {
  const Value found = value_or(section, key, fallback);
  return found.is_string() ? found.get<std::string>() : found.dump();
}

std::string bluetooth_version_display(const std::string& version) {
  if (version == "N/A" || version == "Unable to determine") return version;
  return "v" + version;
}

// Thrown between steps once the user stops the run.
struct CollectionStopped {};

}  // namespace

CollectionParams SorrelSupportToolController::prepare_collection() {
  view_->set_collect_button_enabled(false);
  view_->hide_view_summary_button();
  view_->show_results_area();
  view_->clear_results();
  collected_data.reset();
  collection_stop_ = false;
  return view_->collection_options();
}

void SorrelSupportToolController::start_collection() {
  const CollectionParams params = prepare_collection();
  std::thread([self = shared_from_this(), params] { self->collect_diagnostics(params); }).detach();
}

void SorrelSupportToolController::run_collection() { collect_diagnostics(prepare_collection()); }

void SorrelSupportToolController::collect_diagnostics(const CollectionParams& params) {
  const DiagnosticsProbes& probes = *services_.probes;
  int step = 0;
  const int total = 14 + (params.export_tls ? 1 : 0) + (params.export_app_logs || params.export_sec_logs ? 1 : 0);
  const auto advance = [&](const std::string& text) {
    if (collection_stop_) throw CollectionStopped();
    ++step;
    _status(text, static_cast<double>(step) / static_cast<double>(total));
  };
  const auto keep = [&](const std::string& key, Value section) {
    collected_data.store(key, section);
    return section;
  };

  std::string run_folder;
  try {
    const std::string folder_name = "SorrelSupport_" + format_local_time(services_.clock(), "%Y-%m-%d-%H-%M-%S");
    run_folder = platform::join_path(params.output_path, folder_name);
    std::filesystem::create_directories(path_from_utf8(run_folder));

    ReportData report;
    advance("Checking Sorrel installation...");
    _log("Starting diagnostic collection...");
    report.sorrel_info = keep("sorrel_info", probes.get_sorrel_info());
    _log("Sorrel Version: " + text_or(report.sorrel_info, "version", "Not found"));

    advance("Collecting system information...");
    report.system_info = keep("system_info", probes.get_system_info());
    _log("OS: " + text_or(report.system_info, "os", "Unknown"));

    advance("Checking time synchronization...");
    report.time_sync = keep("time_sync", probes.get_time_sync_info());
    _log("Time sync: " + text_or(report.time_sync, "sync_status", "Unknown"));

    advance("Collecting security information...");
    report.security_info = keep("security_info", probes.get_security_info());
    _log("BitLocker: " + text_or(report.security_info, "bitlocker", "Unknown"));

    advance("Checking Bluetooth adapter...");
    report.bluetooth_info = keep("bluetooth_info", probes.get_bluetooth_info());
    _log("Bluetooth: " + text_or(report.bluetooth_info, "status", "Unknown") + " (" +
         bluetooth_version_display(text_or(report.bluetooth_info, "version", "N/A")) + ")");

    advance("Reading registry settings...");
    report.registry_info = keep("registry_info", probes.get_registry_info());
    _log("Registry keys collected: " + std::to_string(report.registry_info.size()) + " values");

    advance("Analyzing credential providers...");
    report.cred_providers = keep("cred_providers", probes.analyze_credential_providers());
    _log("Credential providers: " + text_or(report.cred_providers, "total", "0") + " found");

    advance("Collecting network settings...");
    report.network_info = keep("network_info", probes.get_network_info());
    _log("Network settings collected");

    advance("Testing Sorrel connectivity...");
    report.connectivity = keep("connectivity", probes.check_sorrel_connectivity());
    _log("Sorrel connectivity: " + text_or(report.connectivity, "status", "Unknown"));

    advance("Analyzing policy settings...");
    report.policy_info = keep("policy_info", probes.get_policy_info());
    _log("Policy settings analyzed");

    if (params.export_tls) {
      advance("Collecting TLS settings...");
      report.tls_info = keep("tls_info", probes.get_tls_info());
      _log("TLS settings collected");
    }

    const LineSink log = [this](const std::string& line) { _log(line); };
    if (params.collect_sorrel_logs) {
      advance("Copying Sorrel logs...");
      report.sorrel_log_copied = services_.gatherer->copy_sorrel_logs(run_folder, params, log);
    } else {
      advance("Skipping Sorrel logs (not selected)...");
      _log("Sorrel logs skipped (not selected)");
    }

    if (params.export_app_logs || params.export_sec_logs) {
      advance("Exporting event logs...");
      const auto [app_exported, sec_exported] = services_.gatherer->export_event_logs(run_folder, params, log);
      report.app_log_exported = app_exported;
      report.sec_log_exported = sec_exported;
      _log(app_exported || sec_exported ? "Event logs exported"
                                        : "Event logs export completed with errors (see above)");
    }
    report.export_app_logs = params.export_app_logs;
    report.export_sec_logs = params.export_sec_logs;

    advance("Generating reports...");
    const ReportOutput& writer = *services_.writer;
    writer.write_sorrel_support_log(run_folder, report);
    writer.write_credprov_file(run_folder, report.cred_providers);
    writer.write_network_file(run_folder, report.network_info);
    writer.write_policy_file(run_folder, report.policy_info);
    if (params.export_tls) writer.write_tls_file(run_folder, report.tls_info);

    if (collection_stop_) throw CollectionStopped();
    _status("Creating ZIP archive...", 0.95);
    const std::string archive = writer.create_zip(run_folder, params.output_path);

    _status("Complete!", 1.0);
    _log("\n✓ Diagnostics saved to: " + archive);
    _log("Please send this file to Sorrel Support.");
    view_->post([view = view_] { view->show_view_summary_button(); });
    view_->post([view = view_, archive] { view->show_archive_path(archive); });
  } catch (const CollectionStopped&) {
    // The user closed the window: leave nothing half-made behind.
    std::error_code ignored;
    if (!run_folder.empty()) std::filesystem::remove_all(path_from_utf8(run_folder), ignored);
    _log("Collection stopped");
    _status("Stopped", 0.0);
  } catch (const std::exception& failure) {
    _log(std::string("ERROR: ") + failure.what());
    _status(std::string("Error: ") + failure.what(), 0.0);
  } catch (...) {
    _log("ERROR: unknown failure");
    _status("Error: unknown failure", 0.0);
  }
  view_->post([view = view_] { view->set_collect_button_enabled(true); });
}

}  // namespace sorrel
