#pragma once

// The line reading shared by the readers of a bundle's SorrelSupport.log and detail reports: the
// bundle's Summary (bundle_summary.cpp, bundle_detail_reports.cpp) and triage's rows.
#include <cstddef>
#include <string>
#include <string_view>

#include "diagnostics/records.h"

namespace sorrel::report::bundle_lines {

// More rows than any computer's reports hold; a longer list is cut there. Mappings (registry
// values, wireless settings) look their keys up one by one, so they stop sooner.
inline constexpr std::size_t MAX_ROWS = 10000;
inline constexpr std::size_t MAX_KEYS = 500;
// The most of one value kept: far more than any real one, little enough for a label to draw.
inline constexpr std::size_t MAX_VALUE = 2000;

// `text` up to MAX_VALUE bytes, cut before a UTF-8 sequence, with "…" when cut.
inline std::string bounded(std::string_view text) {
  if (text.size() <= MAX_VALUE) return std::string(text);
  std::size_t end = MAX_VALUE;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "\u2026";
}

// Calls `handle` with each line of `text`, without its line end.
template <typename Handler>
inline void for_each_line(std::string_view text, Handler handle) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    handle(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

inline bool take(std::string_view line, std::string_view prefix, std::string& into) {
  if (!line.starts_with(prefix)) return false;
  into = bounded(line.substr(prefix.size()));
  return true;
}

inline std::string_view trim_left(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

inline bool is_separator(std::string_view line) {
  return line.size() >= 20 && line.find_first_not_of('=') == std::string_view::npos;
}

// NetworkSettings.txt into `network`, whose parts hold their fields already (as "not in this bundle").
void read_network(std::string_view text, Value& network);
void read_credprov(std::string_view text, Value& providers);
// SorrelPolicyAnalysis.txt into the policy entries, and the UAC card's "enabled" from it.
void read_policy(std::string_view text, Value& policy, Value& uac);
void read_tls(std::string_view text, Value& tls);

}  // namespace sorrel::report::bundle_lines
