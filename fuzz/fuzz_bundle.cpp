// Reading a support bundle: any bytes open as a bundle or give a reason; every text entry reads
// to at most its budget, as text and as a viewer's lines, and every name shows without controls.
// The Summary read from the bundle keeps every section, and every text in it stays bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "logs/log_index.h"
#include "report/bundle.h"
#include "report/bundle_report_lines.h"
#include "report/bundle_summary.h"

namespace {

constexpr std::size_t kBudget = std::size_t{1} << 20;

void check_shown(std::string_view name) {
  const std::string shown = sorrel::report::shown_entry_name(name);
  const auto* p = reinterpret_cast<const unsigned char*>(shown.data());
  const auto* end = p + shown.size();
  while (p < end) {
    bool truncated = false;
    const std::size_t length = sorrel::utf8_sequence_length(p, end, truncated);
    if (length == 0 || (length == 1 && (*p < 0x20 || *p == 0x7F))) std::abort();
    p += length;
  }
  if (shown.size() > 124) std::abort();
}

// A bounded value may end in "…" after its MAX_VALUE bytes.
constexpr std::size_t kLongestValue = sorrel::report::bundle_lines::MAX_VALUE + 3;

void check_bounded(const sorrel::Value& value) {
  if (value.is_string() && value.get_ref<const std::string&>().size() > kLongestValue) std::abort();
  if (value.is_object()) {
    if (value.size() > sorrel::report::bundle_lines::MAX_ROWS) std::abort();
    for (const auto& [key, inner] : value.items()) {
      if (key.size() > kLongestValue) std::abort();
      check_bounded(inner);
    }
  } else if (value.is_array()) {
    if (value.size() > sorrel::report::bundle_lines::MAX_ROWS) std::abort();
    for (const sorrel::Value& inner : value) check_bounded(inner);
  }
}

void check_summary(const sorrel::report::Bundle& bundle) {
  const sorrel::report::BundleSummary summary = sorrel::report::read_bundle_summary(bundle, "b\x01.zip");
  for (const char* section :
       {"sorrel_info", "connectivity", "system_info", "time_sync", "security_info", "bluetooth_info", "registry_info",
        "network_info", "cred_providers", "policy_info", "tls_info"}) {
    if (!summary.record.contains(section)) std::abort();
  }
  check_bounded(summary.record);
  check_bounded(summary.gpo_registry);
  check_bounded(summary.uac);
  for (const std::string* text : {&summary.computer, &summary.collected_at, &summary.debug_status, &summary.gpo_status,
                                  &summary.last_logon_was_sorrel}) {
    if (text->size() > kLongestValue) std::abort();
  }
  check_shown(summary.bundle_name);
  for (const std::string& note : summary.notes) {
    if (note.empty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using sorrel::report::Bundle;
  std::optional<Bundle> bundle;
  try {
    bundle.emplace(Bundle::from_bytes(std::string(reinterpret_cast<const char*>(data), size)));
  } catch (const sorrel::report::BundleError& failure) {
    if (std::string_view(failure.what()).empty()) std::abort();
    return 0;
  }
  for (const Bundle::Entry& entry : bundle->entries()) check_shown(entry.name);
  check_summary(*bundle);
  // A few entries tell what many would; each input stays quick.
  std::size_t left = 16;
  for (const Bundle::Entry& entry : bundle->text_entries()) {
    if (left-- == 0) break;
    try {
      const Bundle::Text text = bundle->read(entry, kBudget);
      if (text.text.size() > kBudget || (text.cut && text.text.size() != kBudget)) std::abort();
    } catch (const sorrel::report::BundleError&) {
    }
    try {
      Bundle::Stream stream = bundle->stream(entry);
      sorrel::LogIndex::LoadOptions options;
      options.block_size = 4096;
      const auto lines = sorrel::LogIndex::load_stream(
          "entry", [&](char* into, std::size_t wanted) { return stream.read(into, wanted); },
          bundle->declared_size(entry), kBudget, options);
      if (!lines || lines->text().size() > kBudget + 200) std::abort();
    } catch (const sorrel::report::BundleError&) {
    }
  }
  return 0;
}
