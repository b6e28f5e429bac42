/*
 * Lists the registered credential providers and filters and picks out the product's own
 * registrations and known conflicts. Each registry listing is walked by subkey name, and every
 * name gets a display name, an entry in its list and, unless it is the product's own, a conflict
 * test. Both walks fill one Analysis, providers first, so that the filter walk can tell which
 * GUIDs were already counted. The totals and lists are then gathered into one record.
 */
#include <algorithm>
#include <array>
#include <exception>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "diagnostics/diagnostics_collector.h"
#include "diagnostics/product_guids.h"
#include "diagnostics/registry_access.h"
#include "diagnostics/registry_values.h"

namespace sorrel {
namespace {

// The GUID is compared without regard to letter case; the name is what the conflict entry shows in
// place of the registered display name.
struct KnownConflict {
  std::string_view guid;
  std::string_view name;
};

constexpr std::array<KnownConflict, 1> CONFLICTING_GUIDS = {{
    {"{B80B099C-62EA-43cd-9540-3DD26AF3B2B0}", "ADSelfService Plus Credential Provider"},
}};

// Matched, in this order, as part of the display name without regard to letter case.
constexpr std::array<std::string_view, 4> CONFLICTING_NAMES = {"anixis", "netwrix", "windows hello", "citrix"};

// Shared by both walks. sorrel_guids and conflicts span providers and filters, while the other
// lists belong to one walk each.
struct Analysis {
  std::vector<std::string> provider_guids;
  std::vector<std::string> filter_guids;
  std::vector<std::string> sorrel_guids;
  Value conflicts = Value::array();
  Value providers = Value::array();
  Value filters = Value::array();

  // Compares letter case exactly, so it finds a GUID only as the earlier walk spelled it.
  bool has_sorrel_guid(const std::string& guid) const {
    return std::ranges::find(sorrel_guids, guid) != sorrel_guids.end();
  }
  bool has_conflict(const std::string& guid) const {
    return std::ranges::any_of(conflicts, [&](const Value& entry) { return entry["guid"] == guid; });
  }
};

// A conflict by GUID wins over one by name; one registration gives at most one conflict.
void test_for_conflict(const std::string& guid, const std::string& display_name, Analysis& analysis) {
  for (const KnownConflict& known : CONFLICTING_GUIDS) {
    if (iequals_ascii(guid, known.guid)) {
      analysis.conflicts.push_back(make_conflict_entry(guid, std::string(known.name), "Known conflicting GUID"));
      return;
    }
  }
  // The list holds lower-case names, so the display name is lowered first: "Windows Hello PIN"
  // becomes "windows hello pin" and matches "windows hello".
  const std::string lowered = to_lower_ascii(display_name);
  for (std::string_view name : CONFLICTING_NAMES) {
    if (lowered.find(name) != std::string::npos) {
      analysis.conflicts.push_back(make_conflict_entry(guid, display_name, "Known conflicting provider name"));
      return;
    }
  }
}

// Calls `visit` for each subkey name of `path`; stops silently at the first failure.
template <typename Visit>
void walk_registrations(const platform::Host& host, const std::string& path, Visit visit) {
  // The try block surrounds the visits too, so an exception from one ends the walk. What was
  // visited before a failure stays in the analysis.
  try {
    const auto key = open_local_machine(host, path);
    const std::uint32_t count = key->subkey_count();
    // The count is taken once; if a subkey is gone by the time its index is read, the empty result
    // ends the walk.
    for (std::uint32_t index = 0; index < count; ++index) {
      const auto guid = key->enum_subkey(index);
      if (!guid) return;
      visit(*guid);
    }
  } catch (const std::exception&) {
  }
}

}  // namespace

std::string DiagnosticsCollector::get_credential_provider_name(const std::string& base_path,
                                                               const std::string& guid) const {
  try {
    const auto key = open_local_machine(host_, base_path + "\\" + guid);
    const Value name = read_reg_value(*key, "");
    // Only text names a registration; other data would not be a name anyone recognises.
    if (name.is_string() && !name.get_ref<const std::string&>().empty()) return name.get<std::string>();
  } catch (const std::exception&) {
  }
  // Reached when the key cannot be read or holds no usable text, so callers get a name to show in
  // either case.
  return guid;
}

Value DiagnosticsCollector::analyze_credential_providers() const {
  Analysis analysis;
  walk_registrations(host_, cred_prov_, [&](const std::string& guid) {
    analysis.provider_guids.push_back(guid);
    const std::string name = get_credential_provider_name(cred_prov_, guid);
    const bool is_sorrel = is_sorrel_guid(guid);
    analysis.providers.push_back(make_provider_entry(guid, name, is_sorrel));
    if (is_sorrel) {
      analysis.sorrel_guids.push_back(guid);
    } else {
      // Only foreign registrations are tested, so the product is not reported as conflicting with
      // itself.
      test_for_conflict(guid, name, analysis);
    }
  });
  walk_registrations(host_, cred_filter_, [&](const std::string& guid) {
    analysis.filter_guids.push_back(guid);
    const std::string name = get_credential_provider_name(cred_filter_, guid);
    const bool is_sorrel = is_sorrel_guid(guid);
    analysis.filters.push_back(make_provider_entry(guid, name, is_sorrel));
    if (is_sorrel) {
      // A product GUID registered as both provider and filter counts once: total 1, filters 1,
      // sorrel_found 1.
      if (!analysis.has_sorrel_guid(guid)) analysis.sorrel_guids.push_back(guid);
    } else if (!analysis.has_conflict(guid)) {
      test_for_conflict(guid, name, analysis);
    }
  });

  // total and filters count registrations, while sorrel_found leaves out a filter GUID already
  // seen.
  Value result = Value::object();
  result["total"] = analysis.provider_guids.size();
  result["filters"] = analysis.filter_guids.size();
  result["sorrel_found"] = analysis.sorrel_guids.size();
  result["conflicts"] = std::move(analysis.conflicts);
  result["all_providers"] = std::move(analysis.providers);
  result["all_filters"] = std::move(analysis.filters);
  return result;
}

}  // namespace sorrel
