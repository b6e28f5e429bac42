#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logs/log_view_texts.h"

namespace sorrel {

// Moving through the shown lines of a loaded log by the index alone, never by its text.

// The lines a problem step stops at: Error header lines, and Warning ones when asked.
struct ProblemStep {
  std::size_t row = 0;   // a row of the shown lines
  bool wrapped = false;  // the search ran past the end (or the start) and came round
};

// The next problem after `current` (forward) or before it (backward), coming round once at the
// end. Without a current row, forward starts at the first row and backward at the last.
std::optional<ProblemStep> find_problem(const ShownLogLines& lines, std::optional<std::size_t> current, bool forward,
                                        bool include_warnings);

// The log entry holding `line`; nullopt for a leading line.
std::optional<std::size_t> entry_of_line(const LogIndex& index, std::size_t line);

// The first shown row whose log entry is dated at or after `time` (local seconds). Rows are taken
// to be in time order, as a log is written; leading lines and entries without a readable date-time
// go with the dated entry before them. nullopt when every shown dated row is earlier.
std::optional<std::size_t> first_row_at_or_after(const ShownLogLines& lines, std::int64_t time);

// Local seconds (see local_seconds) as "MM/DD/YY HH:MM:SS", the header's own form.
std::string header_form(std::int64_t seconds);

}  // namespace sorrel
