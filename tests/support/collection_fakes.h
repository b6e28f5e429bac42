#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/diagnostics_collector_interface.h"
#include "report/report_writer_interface.h"

namespace sorrel::testing {

// Probes that answer by section: the answer given in `answers`, else an empty section. They never
// run the collector, so a new probe needs nothing here.
class FakeProbes : public DiagnosticsCollectorInterface {
 public:
  std::map<std::string, Value> answers;
  // The probe of this section throws "<section> broke<failure_suffix>".
  std::string failing;
  std::string failure_suffix;
  // Called with each section as its probe starts (from the thread that probes it).
  std::function<void(const std::string&)> on_probe;

  Value run_probe(const std::string& section, Probe probe) const override;

 protected:
  // The answer once `on_probe` and `failing` are through; by default from `answers`.
  virtual Value answer(const std::string& section, Probe probe) const;
};

// A writer that writes nothing: it records what it was asked, by file ("SorrelSupport.log",
// "credprov.txt", ..., and "create_zip"), and can fail at one of them with "disk full while
// writing <run folder>". The archive it names is "SorrelSupport.zip" in the folder asked for.
class FakeWriter : public ReportWriterInterface {
 public:
  std::string failing;
  mutable std::mutex mutex;
  mutable std::vector<std::string> calls;
  mutable std::set<std::thread::id> threads;
  mutable ReportData report;  // what the support log was given

  void write_sorrel_support_log(const std::string& run_dir, const ReportData& data) const override;
  void write_detail_report(const std::string& run_dir, const std::string& file, DetailReport write,
                           const Value& section) const override;
  std::string create_zip(const std::string& run_dir, const std::string& parent_dir) const override;

 protected:
  void record(const std::string& name, const std::string& run_dir) const;
};

}  // namespace sorrel::testing
