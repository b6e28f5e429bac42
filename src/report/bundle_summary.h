#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/records.h"
#include "report/bundle.h"

namespace sorrel::report {

// What the Summary shows for a value that a bundle does not hold; never a value of the computer
// the tool runs on.
inline constexpr std::string_view NOT_IN_BUNDLE = "not in this bundle";

// The Summary's record read back from a bundle's "SorrelSupport.log" and detail reports. `record`
// has the sections of a collection's record, each field the Summary shows either as read or as
// NOT_IN_BUNDLE; the rest stand in for what the live Summary asks the computer while drawing.
struct BundleSummary {
  std::string bundle_name;   // the bundle's file name, as it may be shown
  std::string computer;      // its "Hostname", or NOT_IN_BUNDLE
  std::string collected_at;  // the report's first time, "12/16/2026 09:08:37 PM", or NOT_IN_BUNDLE
  bool redacted = false;     // names replaced by tokens ("host-1", ...)
  Value record = Value::object();
  std::string debug_status;
  std::string gpo_status;
  std::string last_logon_was_sorrel;
  // The GPO key's values as a registry section, or the text NOT_IN_BUNDLE.
  Value gpo_registry = Value::object();
  // "User Account Control" as the live card shows it: `user`, `admin`, `enabled`.
  Value uac = Value::object();
  // Reports missing or cut at their budget, one sentence each.
  std::vector<std::string> notes;
};

// Whether `value` is the NOT_IN_BUNDLE text.
bool is_not_in_bundle(const Value& value);

// Reads the summary of `bundle`, named `bundle_name`. Every read is bounded by bytes inflated; a
// report that is missing or damaged leaves its values NOT_IN_BUNDLE and is named in the notes.
BundleSummary read_bundle_summary(const Bundle& bundle, std::string_view bundle_name);

// The same from the reports' texts (empty when the bundle lacks one).
struct BundleReports {
  std::string_view support_log;
  std::string_view credprov;
  std::string_view network;
  std::string_view policy;
  std::string_view tls;
  bool has_credprov = false;
  bool has_network = false;
  bool has_policy = false;
  bool has_tls = false;
};
BundleSummary summary_from_reports(const BundleReports& reports);

}  // namespace sorrel::report
