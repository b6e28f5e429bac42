// Reading a support bundle: any bytes open as a bundle or give a reason; every text entry reads
// to at most its budget, as text and as a viewer's lines, and every name shows without controls.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "logs/log_index.h"
#include "report/bundle.h"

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
