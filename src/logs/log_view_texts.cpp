/*
 * Formats the viewer's line counts and level summary, with with_thousands grouping the digits in
 * both.
 */
#include "logs/log_view_texts.h"

namespace sorrel {

std::string with_thousands(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right so that earlier commas do not shift later positions: 1204567 gets them at
  // 4, then 1. The position is signed because it can fall below zero, and stopping at 0 avoids a
  // leading comma.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::string line_count_text(std::uint64_t shown, std::uint64_t total) {
  if (total == 0) return "No log loaded";
  if (shown == total) return with_thousands(total) + " lines";
  return with_thousands(shown) + " of " + with_thousands(total) + " lines";
}

std::string level_summary_text(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts) {
  static constexpr LogLevel ORDER[] = {LogLevel::error, LogLevel::warning, LogLevel::info,
                                       LogLevel::debug, LogLevel::trace,   LogLevel::other};
  std::string text;
  for (const LogLevel level : ORDER) {
    const std::uint64_t count = counts[static_cast<std::size_t>(level)];
    if (count == 0) continue;
    std::string name(log_level_name(level));
    // This arithmetic needs a name that starts with a lower-case ASCII letter.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    if (!text.empty()) text += "  |  ";
    text += name + ": " + with_thousands(count);
  }
  return text;
}

}  // namespace sorrel
