/*
 * Ranks computer rows by their problems and reduces several runs of one computer to the latest.
 * One array of six flags drives both the list of problems and the sort, so the two agree on which
 * problem comes first. The functions share no state; latest_per_computer leaves each computer at
 * the place where it was first seen, and the sort is a separate step.
 */
#include "triage/computer_row.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

namespace sorrel::triage {
namespace {

// One flag per kind of problem, in the order of their weight.
std::array<bool, 6> problem_flags(const ComputerRow& row) {
  // Unknown is not a problem: an empty status or an optional without a value leaves its flag
  // false.
  const bool connectivity_failed = !row.connectivity_status.empty() && row.connectivity_status != "Connected";
  const bool clock_skew = row.time_sync_status == "Not Synchronized";
  const bool bluetooth_below = row.bluetooth_meets_requirement.has_value() && !*row.bluetooth_meets_requirement;
  const bool product_missing = row.product_installed.has_value() && !*row.product_installed;
  return {row.run_failed, connectivity_failed, clock_skew, !row.conflicts.empty(), bluetooth_below, product_missing};
}

std::string skew_text(const ComputerRow& row) {
  if (!row.clock_skew_seconds) return "clock skew";
  std::ostringstream text;
  text << "clock skew " << std::llround(*row.clock_skew_seconds) << " s";
  return text.str();
}

}  // namespace

std::vector<std::string> row_problems(const ComputerRow& row) {
  const std::array<bool, 6> flags = problem_flags(row);
  std::vector<std::string> problems;
  if (flags[0]) problems.push_back("collection failed" + (row.run_error.empty() ? "" : ": " + row.run_error));
  if (flags[1]) {
    problems.push_back("connectivity " + row.connectivity_status +
                       (row.connectivity_code ? " (" + std::to_string(*row.connectivity_code) + ")" : ""));
  }
  if (flags[2]) problems.push_back(skew_text(row));
  if (flags[3]) {
    std::string names;
    for (const std::string& name : row.conflicts) names += (names.empty() ? "" : ", ") + name;
    problems.push_back("conflicts: " + names);
  }
  if (flags[4]) problems.push_back("Bluetooth below requirement");
  if (flags[5]) problems.push_back("product missing");
  return problems;
}

void sort_worst_first(std::vector<ComputerRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const ComputerRow& a, const ComputerRow& b) {
    const std::array<bool, 6> fa = problem_flags(a);
    const std::array<bool, 6> fb = problem_flags(b);
    // For example {0,1,0,0,0,0} goes ahead of {0,0,1,1,1,1}: one failed connection outweighs four
    // lesser problems.
    if (fa != fb) return fa > fb;  // lexicographic: a worse first problem wins
    if (a.computer != b.computer) return a.computer < b.computer;
    return a.source < b.source;
  });
}

std::vector<ComputerRow> latest_per_computer(std::vector<ComputerRow> rows) {
  std::vector<ComputerRow> kept;
  std::map<std::string, std::size_t> by_name;  // upper-case name -> index in `kept`
  const auto newer = [](const ComputerRow& a, const ComputerRow& b) {
    // An empty `run_time` compares below any known one, so a run with a time wins over a run
    // without.
    return std::tie(a.run_time, a.source) > std::tie(b.run_time, b.source);
  };
  for (ComputerRow& row : rows) {
    if (row.redacted || row.computer.empty()) {
      kept.push_back(std::move(row));
      continue;
    }
    std::string key = row.computer;
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // `kept.size()` is the index the row gets if the key is new, so the push has to follow before
    // anything else is added. An index stays valid when the vector grows; a pointer would not.
    const auto [found, inserted] = by_name.try_emplace(key, kept.size());
    if (inserted) {
      kept.push_back(std::move(row));
      continue;
    }
    ComputerRow& current = kept[found->second];
    // Added up before the move below overwrites `current`. A third run meeting a row that already
    // left one out gives 1 + 0 + 1 = 2, whichever is newer.
    const int older = current.older_runs + row.older_runs + 1;
    if (newer(row, current)) current = std::move(row);
    current.older_runs = older;
  }
  return kept;
}

}  // namespace sorrel::triage
