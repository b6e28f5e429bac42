#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logs/line_numbers.h"
#include "logs/log_index.h"

namespace sorrel {

// The filter settings as the controller reads them from the viewer's controls.
struct LogFilterSettings {
  std::array<bool, LOG_LEVEL_COUNT> levels{true, true, true, true, true, true};
  std::optional<std::int64_t> from;  // local seconds (see local_seconds)
  std::optional<std::int64_t> to;
  std::string keyword;  // trimmed and in lower case; empty: no keyword test

  bool level_enabled(LogLevel level) const { return levels[static_cast<std::size_t>(level)]; }
  bool date_filter() const { return from.has_value() || to.has_value(); }
};

// The lines that passed, as line numbers of the index in file order.
struct LogSelection {
  LineNumbers lines;
  std::size_t max_line_length = 0;  // bytes, for the width of the display
};

// Leading lines are tested one by one (level other, keyword; never dates); a log entry passes or
// fails whole on its header's level, its header's date-time and the keyword in any of its lines.
// nullopt when `cancel` was set on the way.
std::optional<LogSelection> filter_log(const LogIndex& index, const LogFilterSettings& settings,
                                       const std::atomic<bool>* cancel = nullptr);

// The same for the units from the one holding `from_line` on: what a followed log's new lines
// add (the last entry read before may have gained lines, so it is decided again).
std::optional<LogSelection> filter_log_from(const LogIndex& index, const LogFilterSettings& settings,
                                            std::size_t from_line, const std::atomic<bool>* cancel = nullptr);

// The first line of the leading line or log entry that holds `line`.
std::size_t first_line_of_unit_at(const LogIndex& index, std::size_t line);

// Finds a lower-case keyword in text, ignoring letter case (Unicode letters included).
class KeywordSearch {
 public:
  explicit KeywordSearch(std::string keyword);
  ~KeywordSearch();
  KeywordSearch(const KeywordSearch&) = delete;
  KeywordSearch& operator=(const KeywordSearch&) = delete;

  // Start of the first occurrence in [begin, end), or end.
  const char* find(const char* begin, const char* end) const;
  const std::string& keyword() const { return keyword_; }

 private:
  std::string keyword_;
  void* pattern_ = nullptr;  // PCRE2 code for a keyword beyond ASCII
};

}  // namespace sorrel
