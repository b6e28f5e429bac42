/*
 * Answers navigation questions from the index's line levels, entry starts and entry times. A row
 * leads to its line number, entry_of_line finds the entry by binary search, and row_time reads
 * that entry's time or a dated one before it. first_row_at_or_after repeats this chain for each
 * probe of its own binary search, whereas find_problem scans the levels row by row.
 */
#include "logs/log_navigation.h"

#include <algorithm>
#include <cstdio>

namespace sorrel {
namespace {

bool is_problem(LogLevel level, bool include_warnings) {
  return level == LogLevel::error || (include_warnings && level == LogLevel::warning);
}

// Entries without a readable date-time take the time of the nearest dated entry before them;
// a long run of undated ones counts as earlier than anything.
constexpr std::size_t UNDATED_LOOK_BACK = 256;

std::int64_t row_time(const ShownLogLines& lines, std::size_t row) {
  const LogIndex& index = *lines.index;
  const auto entry = entry_of_line(index, lines.line_number(row));
  if (!entry) return LogIndex::NO_TIME;
  // The line's own entry is the first of the 256 examined, so at most 255 earlier ones are tried.
  for (std::size_t e = *entry, steps = 0; steps < UNDATED_LOOK_BACK; --e, ++steps) {
    if (index.entry_time(e) != LogIndex::NO_TIME) return index.entry_time(e);
    // Leaves before --e would wrap the unsigned index below zero.
    if (e == 0) break;
  }
  return LogIndex::NO_TIME;
}

}  // namespace

std::optional<ProblemStep> find_problem(const ShownLogLines& lines, std::optional<std::size_t> current, bool forward,
                                        bool include_warnings) {
  const std::size_t rows = lines.size();
  // A missing selection also has size 0, so this return protects the dereferences below.
  if (rows == 0) return std::nullopt;
  const LogIndex& index = *lines.index;
  const std::uint32_t* shown = lines.selection->lines.data();
  const auto problem = [&](std::size_t row) { return is_problem(index.level(shown[row]), include_warnings); };
  if (forward) {
    // Clamping lets a current row beyond the end act like the last one. With 5 rows and current 4,
    // this scan is empty and the wrapped one covers rows 0 to 4, so the current row itself can be
    // found again, marked as wrapped.
    const std::size_t start = current ? std::min(*current + 1, rows) : 0;
    for (std::size_t row = start; row < rows; ++row)
      if (problem(row)) return ProblemStep{row, false};
    const std::size_t wrap_end = current ? std::min(*current + 1, rows) : 0;
    for (std::size_t row = 0; row < wrap_end; ++row)
      if (problem(row)) return ProblemStep{row, true};
  } else {
    // With 5 rows and current 2, rows 1 and 0 are tried first, then 4, 3 and 2 as wrapped. Without
    // a current row the first scan covers everything and the second is empty.
    const std::size_t start = current ? std::min(*current, rows) : rows;  // rows before it
    for (std::size_t row = start; row-- > 0;)
      if (problem(row)) return ProblemStep{row, false};
    for (std::size_t row = rows; row-- > start;)
      if (problem(row)) return ProblemStep{row, true};
  }
  return std::nullopt;
}

std::optional<std::size_t> entry_of_line(const LogIndex& index, std::size_t line) {
  // Ensures that entry 0 starts at or before the line, which the search needs for its lower bound.
  if (index.entry_count() == 0 || line < index.entry_first_line(0)) return std::nullopt;
  std::size_t low = 0, high = index.entry_count();  // the answer lies in [low, high)
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    if (index.entry_first_line(middle) <= line) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

std::optional<std::size_t> first_row_at_or_after(const ShownLogLines& lines, std::int64_t time) {
  // Rows below low are earlier than the time, rows from high on are not. For times 10, 20, 20, 30
  // and a target of 20 this ends at row 1, the first of the equal ones.
  std::size_t low = 0, high = lines.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (row_time(lines, middle) < time) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == lines.size()) return std::nullopt;
  return low;
}

std::string header_form(std::int64_t seconds) {
  // Days to a civil date (Howard Hinnant's algorithm).
  const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  // Days were rounded down, so this is never negative: -1 second gives day -1 and 86399, shown as
  // 12/31/69 23:59:59.
  const std::int64_t in_day = seconds - days * 86400;
  // Counts days from 1 March of year 0, so that a leap day falls at the end of a year; an era is
  // 400 years, or 146097 days.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. Day 0 of the epoch gives doy 306 and mp 10, hence January 1.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a March-based year, so they belong to the next civil year.
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[40];
  // The second remainder keeps the two-digit year from going negative for years before 0.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", static_cast<int>(month), static_cast<int>(day),
                static_cast<int>(((year % 100) + 100) % 100), static_cast<int>(in_day / 3600),
                static_cast<int>(in_day / 60 % 60), static_cast<int>(in_day % 60));
  return text;
}

}  // namespace sorrel
