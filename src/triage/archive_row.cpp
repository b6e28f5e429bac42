/*
 * Turns one support archive, given as a path or as bytes, into a ComputerRow. Both entry points
 * open a report::Bundle and share one helper, which reads three reports within their byte budgets
 * and passes their texts to row_from_reports. Only the path variant has a file name to record; a
 * row made from bytes keeps `archive_name` empty.
 */
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "report/bundle.h"
#include "triage/row_readers.h"

namespace sorrel::triage {
namespace {

ComputerRow row_from_bundle(const report::Bundle& bundle) {
  std::vector<std::string> notes;
  const auto read = [&](std::string_view name, std::size_t budget) -> std::optional<report::Bundle::Text> {
    std::optional<report::Bundle::Text> entry = bundle.read(name, budget);
    if (entry && entry->cut) notes.push_back(report::cut_note(name, budget));
    return entry;
  };
  const std::optional<report::Bundle::Text> support_log = read("SorrelSupport.log", SUPPORT_LOG_BUDGET);
  const std::optional<report::Bundle::Text> credprov = read("credprov.txt", OUTCOME_BUDGET);
  const std::optional<report::Bundle::Text> tls = read("TLSSettings.txt", OUTCOME_BUDGET);
  // An absent entry is passed as empty text, so the fields it would fill keep their defaults.
  ComputerRow row = row_from_reports(support_log ? support_log->text : std::string(),
                                     credprov ? credprov->text : std::string(), tls ? tls->text : std::string());
  // Inserted in front, so that the notes row_from_reports made itself are kept after these.
  row.notes.insert(row.notes.begin(), notes.begin(), notes.end());
  return row;
}

}  // namespace

ComputerRow row_from_archive(const std::string& archive_path) {
  ComputerRow row = row_from_bundle(report::Bundle::open(archive_path));
  row.archive_name = platform::last_path_component(archive_path);
  return row;
}

ComputerRow row_from_archive_bytes(std::string_view bytes) {
  return row_from_bundle(report::Bundle::from_bytes(std::string(bytes)));
}

}  // namespace sorrel::triage
