/*
 * Reads six logon and elevation policy values from the registry and puts three of them into words.
 * get_policy_info stores each value together with its type, or a "Not configured" marker that has
 * no type. get_uac_status works on such a record and does not touch the registry itself, so the
 * shape written by the first is what the second relies on.
 */
#include <array>
#include <exception>
#include <optional>
#include <string_view>

#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/display_form.h"
#include "diagnostics/registry_access.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

constexpr const char* POLICY_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr const char* NOT_CONFIGURED = "Not configured";

constexpr std::array<const char*, 6> POLICY_NAMES = {
    "HideFastUserSwitching",      "DontDisplayLastUserName",   "EnableLUA",
    "ConsentPromptBehaviorAdmin", "ConsentPromptBehaviorUser", "DisableCAD",
};

struct Description {
  std::uint64_t number;
  const char* text;
};

constexpr std::array<Description, 6> ADMIN_DESCRIPTIONS = {{
    {0, "Elevate without prompting"},
    {1, "Prompt for credentials on the secure desktop"},
    {2, "Prompt for consent on the secure desktop"},
    {3, "Prompt for credentials"},
    {4, "Prompt for consent"},
    {5, "Prompt for consent for non-Windows binaries (default)"},
}};
// Needs a row in the table above, because describe looks this number up when the setting is not
// configured.
constexpr std::uint64_t ADMIN_DEFAULT = 5;

// Rows are matched by number, not by position. There is no row for 2, so that value is reported as
// unknown.
constexpr std::array<Description, 3> USER_DESCRIPTIONS = {{
    {0, "Automatically deny elevation requests"},
    {1, "Prompt for credentials on the secure desktop (default)"},
    {3, "Prompt for credentials"},
}};
constexpr std::uint64_t USER_DEFAULT = 1;

// One policy value as the UAC descriptions see it: either the "not configured" marker (an entry
// without a type, or no entry at all) or the registry data. Registry text that merely reads
// "Not configured" is data, not the marker.
struct PolicySetting {
  bool not_configured = false;
  Value data;
};

// A missing entry, one that is not a mapping and one without "value" all count as not configured,
// so an empty policy record yields the default texts.
PolicySetting policy_setting(const Value& policy, const char* name) {
  const Value entry = value_or(policy, name, nullptr);
  if (!entry.is_object() || !entry.contains("value")) return {true, nullptr};
  const Value& data = entry["value"];
  if (!entry.contains("type") && data == NOT_CONFIGURED) return {true, nullptr};
  return {false, data};
}

// Text, bytes, lists and negative numbers give nullopt. JSON keeps signed and unsigned numbers
// apart, so a non-negative signed one is converted here.
std::optional<std::uint64_t> unsigned_number(const Value& data) {
  if (data.is_number_unsigned()) return data.get<std::uint64_t>();
  if (data.is_number_integer() && data.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(data.get<std::int64_t>());
  }
  return std::nullopt;
}

// Data 2 gives "Prompt for consent on the secure desktop" with the admin table, but matches
// nothing in the user table and becomes "Unknown (...)" around the data. Data that is not a whole
// number from zero up ends there too.
template <std::size_t N>
std::string describe(const PolicySetting& setting, const std::array<Description, N>& table, std::uint64_t fallback) {
  const std::optional<std::uint64_t> number = setting.not_configured ? fallback : unsigned_number(setting.data);
  if (number) {
    for (const Description& row : table) {
      if (row.number == *number) return row.text;
    }
  }
  return "Unknown (" + display_form(setting.data) + ")";
}

std::string describe_lua(const PolicySetting& setting) {
  if (setting.not_configured) return "Yes (default)";
  const auto number = unsigned_number(setting.data);
  // An empty optional equals neither 1 nor 0, so text or bytes fall through and are shown as they
  // are.
  if (number == 1U) return "Yes";
  if (number == 0U) return "No (security risk)";
  return display_form(setting.data);
}

}  // namespace

Value DiagnosticsCollector::get_policy_info() const {
  Value policy = Value::object();
  try {
    const auto key = open_local_machine(host_, POLICY_KEY);
    for (const char* name : POLICY_NAMES) {
      // Only a missing value gets the marker. Any other read failure leaves the loop, and the
      // names not yet reached then have no entry at all.
      const auto value = query_if_present(*key, name);
      if (value) {
        policy[name] = make_registry_value_entry(decode_registry_data(value->type, value->data), value->type);
      } else {
        Value marker = Value::object();
        marker["value"] = NOT_CONFIGURED;
        policy[name] = std::move(marker);
      }
    }
  } catch (const std::exception&) {
    // What was read before the failure stands.
  }
  return policy;
}

Value DiagnosticsCollector::get_uac_status(const Value& policy) const {
  Value status = Value::object();
  status["enabled"] = describe_lua(policy_setting(policy, "EnableLUA"));
  status["admin"] = describe(policy_setting(policy, "ConsentPromptBehaviorAdmin"), ADMIN_DESCRIPTIONS, ADMIN_DEFAULT);
  status["user"] = describe(policy_setting(policy, "ConsentPromptBehaviorUser"), USER_DESCRIPTIONS, USER_DEFAULT);
  return status;
}

}  // namespace sorrel
