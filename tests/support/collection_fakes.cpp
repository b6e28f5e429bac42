/*
 * Stands in for the probes and the report writer in collection tests. A probe announces its
 * section, then fails if told to, and only then looks up its answer. Writer calls pass through
 * record, which notes them under a mutex so that they may come from several threads.
 */
#include "support/collection_fakes.h"

#include <filesystem>
#include <stdexcept>

namespace sorrel::testing {

Value FakeProbes::run_probe(const std::string& section, Probe probe) const {
  if (on_probe) on_probe(section);
  if (section == failing) throw std::runtime_error(section + " broke" + failure_suffix);
  return answer(section, probe);
}

Value FakeProbes::answer(const std::string& section, Probe) const {
  const auto found = answers.find(section);
  return found == answers.end() ? Value::object() : found->second;
}

void FakeWriter::record(const std::string& name, const std::string& run_dir) const {
  std::lock_guard lock(mutex);
  calls.push_back(name);
  threads.insert(std::this_thread::get_id());
  // Thrown after the call is noted, so a failed write still appears in calls.
  if (name == failing) throw std::runtime_error("disk full while writing " + run_dir);
}

void FakeWriter::write_sorrel_support_log(const std::string& run_dir, const ReportData& data) const {
  record("SorrelSupport.log", run_dir);
  // record has already released the mutex, which cannot be locked twice by one thread.
  std::lock_guard lock(mutex);
  report = data;
}

void FakeWriter::write_detail_report(const std::string& run_dir, const std::string& file, DetailReport,
                                     const Value&) const {
  record(file, run_dir);
}

std::string FakeWriter::create_zip(const std::string& run_dir, const std::string& parent_dir) const {
  record("create_zip", run_dir);
  return (std::filesystem::path(parent_dir) / "SorrelSupport.zip").string();
}

}  // namespace sorrel::testing
