/*
 * Reads a JSON outcome into a ComputerRow and throws std::runtime_error when a checked field does
 * not fit. Text goes through a nesting check, the parser, the checks of the outer document and
 * last the fields under `findings`. The helpers for text and flags share one rule: absent or null
 * means unknown, another type is refused. As refusal is by exception, a caller gets a finished row
 * or none.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/paths.h"
#include "triage/row_readers.h"

namespace sorrel::triage {
namespace {

using nlohmann::json;

// Longer than any name Windows gives a computer (DNS names end at 255).
constexpr std::size_t kMaxComputerName = 255;
// Longer than any text of an outcome; a field past it was not written by the collector.
constexpr std::size_t kMaxText = 64 * 1024;
// More than the nesting of any outcome (a few levels).
constexpr int kMaxDepth = 32;
// About 317 years: past that a clock skew is no measurement.
constexpr double kMaxSkewSeconds = 1e10;

[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error(why); }

// The text at `key`; empty when absent or null; throws when of another type or too long.
std::string text(const json& object, const char* key, std::size_t max = kMaxText) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  if (!found->is_string()) refuse(std::string("\"") + key + "\" is not text");
  const std::string& value = found->get_ref<const std::string&>();
  if (value.size() > max) refuse(std::string("\"") + key + "\" is longer than " + std::to_string(max) + " bytes");
  return value;
}

// Keeps unknown apart from false, because problem_flags counts a false answer as a problem and an
// unset one as none.
std::optional<bool> flag(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_boolean()) refuse(std::string("\"") + key + "\" is not true or false");
  return found->get<bool>();
}

// "2025-03-07T14:05:31Z" as the sortable "2025-03-07T14:05:31".
std::string utc_time(const std::string& value) {
  static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
  // The size is compared first, so the loop can index `value` by the length of the shape.
  bool fits = value.size() == shape.size();
  for (std::size_t i = 0; fits && i < shape.size(); ++i) {
    fits = shape[i] == 'd' ? value[i] >= '0' && value[i] <= '9' : value[i] == shape[i];
  }
  if (!fits) refuse("\"started\" is not a UTC time YYYY-MM-DDTHH:MM:SSZ");
  // Without the Z the text has the same form as a time read from a report, and latest_per_computer
  // can compare the two as strings.
  return value.substr(0, value.size() - 1);
}

void read_findings(const json& findings, ComputerRow& row) {
  row.product_installed = flag(findings, "product_installed");
  row.product_version = text(findings, "product_version");
  row.connectivity_status = text(findings, "connectivity_status");
  if (const auto code = findings.find("connectivity_code"); code != findings.end() && !code->is_null()) {
    if (!code->is_number_integer()) refuse("\"connectivity_code\" is not a whole number");
    // The parser holds non-negative integers as unsigned 64-bit, so 9223372036854775808 would
    // arrive whole and not fit a long long. Negative ones are held as signed and need no such
    // test.
    if (code->is_number_unsigned() && code->get<std::uint64_t>() > std::numeric_limits<long long>::max()) {
      refuse("\"connectivity_code\" is out of range");
    }
    row.connectivity_code = code->get<long long>();
  }
  row.time_sync_status = text(findings, "time_sync_status");
  if (const auto skew = findings.find("clock_skew_seconds"); skew != findings.end() && !skew->is_null()) {
    if (!skew->is_number()) refuse("\"clock_skew_seconds\" is not a number");
    const double seconds = skew->get<double>();
    // The bound also keeps std::llround within range where the skew is shown. The absolute value
    // is tested, since a clock may be ahead or behind.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxSkewSeconds)
      refuse("\"clock_skew_seconds\" is out of range");
    row.clock_skew_seconds = seconds;
  }
  row.bluetooth_status = text(findings, "bluetooth_status");
  row.bluetooth_meets_requirement = flag(findings, "bluetooth_meets_requirement");
  if (const auto conflicts = findings.find("credential_provider_conflicts");
      conflicts != findings.end() && !conflicts->is_null()) {
    if (!conflicts->is_array()) refuse("\"credential_provider_conflicts\" is not a list");
    if (conflicts->size() > MAX_CONFLICTS) refuse("\"credential_provider_conflicts\" has more than 1000 entries");
    for (const json& conflict : *conflicts) {
      if (!conflict.is_object()) refuse("an entry of \"credential_provider_conflicts\" is not an object");
      // An entry without a name adds an empty string, so it still counts as a conflict.
      row.conflicts.push_back(text(conflict, "name"));
    }
  }
  row.tls12_state = text(findings, "tls12_state");
}

// The deepest nesting of arrays and objects in JSON text, counted outside strings; stops counting
// past `limit`. Linear, and without recursion.
int nesting_depth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  // For {"a":[1,"]"]} the depth goes to 1 and 2, the quoted bracket is passed over, and the result
  // is 2. Once `deepest` exceeds the limit the scan ends, so the result is then limit + 1 and not
  // the full depth.
  for (std::size_t i = 0; i < text.size() && deepest <= limit; ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A surplus closing bracket is left for the parser to reject; a negative depth would hide
      // nesting that follows.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

ComputerRow row_from_outcome(const json& outcome) {
  if (!outcome.is_object() || !outcome.contains("status") || !outcome.contains("computer") ||
      !outcome.contains("steps")) {
    throw std::runtime_error("not an outcome of SorrelSupportCollect");
  }
  // An outcome without `schema` is accepted, but one that has it must match exactly, so null is
  // refused.
  if (const auto schema = outcome.find("schema"); schema != outcome.end()) {
    if (!schema->is_string() || *schema != "sorrel-support-collect-outcome/1") {
      refuse("\"schema\" is not sorrel-support-collect-outcome/1");
    }
  }
  ComputerRow row;
  row.computer = text(outcome, "computer", kMaxComputerName);
  const std::string status = text(outcome, "status");
  if (status != "complete" && status != "error") refuse("\"status\" is neither complete nor error");
  if (!outcome.at("steps").is_array()) refuse("\"steps\" is not a list");
  row.run_failed = status != "complete";
  row.run_error = text(outcome, "error");
  row.archive_name = platform::last_path_component(text(outcome, "archive_path"));
  row.redacted = flag(outcome, "redacted").value_or(false);
  // An absent `started` leaves the time unknown; a null one reads as empty text, which utc_time
  // refuses.
  if (outcome.contains("started")) row.run_time = utc_time(text(outcome, "started"));
  const auto found = outcome.find("findings");
  // Without findings the row still carries the computer, status, error and time; the rest stays
  // unknown.
  if (found == outcome.end() || found->is_null()) return row;
  if (!found->is_object()) refuse("\"findings\" is not an object");
  read_findings(*found, row);
  return row;
}

ComputerRow row_from_outcome_text(std::string_view text) {
  // The parser itself does not recurse, but a deeply nested document would be torn down by recursion.
  if (nesting_depth(text, kMaxDepth) > kMaxDepth) refuse("nested deeper than an outcome");
  // The `false` turns parse exceptions off: bad text gives a discarded value, which is tested
  // next.
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) refuse("not JSON");
  return row_from_outcome(document);
}

}  // namespace sorrel::triage
