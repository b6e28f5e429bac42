#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "logs/log_filter.h"
#include "logs/log_index.h"

namespace sorrel {

// The lines the viewer shows: the loaded index and the line numbers that passed the filters.
struct ShownLogLines {
  std::shared_ptr<const LogIndex> index;
  std::shared_ptr<const LogSelection> selection;

  std::size_t size() const { return selection ? selection->lines.size() : 0; }
  std::size_t line_number(std::size_t row) const { return selection->lines[row]; }
  std::string_view raw(std::size_t row) const { return index->raw(line_number(row)); }
  LogLevel level(std::size_t row) const { return index->level(line_number(row)); }
};

// 1204 -> "1,204".
std::string with_thousands(std::uint64_t number);

// "No log loaded", "<total> lines" or "<shown> of <total> lines".
std::string line_count_text(std::uint64_t shown, std::uint64_t total);

// "Error: 3  |  Info: 1,204  |  Other: 7": levels in a fixed order, only those present.
std::string level_summary_text(const std::array<std::uint64_t, LOG_LEVEL_COUNT>& counts);

}  // namespace sorrel
