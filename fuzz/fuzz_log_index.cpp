// The viewer's index and filter against the straightforward line reader on the same bytes: the
// same lines, levels and header flags for any read block size, headers and their times as the
// compiled pattern and the date reader find them, and the same filter result as the rule applied
// line by line. Input: six bytes of settings, then the file.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "logs/log_filter.h"
#include "logs/log_header.h"
#include "logs/log_index.h"
#include "logs/log_line.h"

namespace {

constexpr std::size_t BLOCK_SIZES[] = {1, 2, 3, 7, 64, 4096, std::size_t{4} << 20};
constexpr std::string_view KEYWORDS[] = {"", "a", "info", "ß", "é", "\xC4\xB1", "03/14", "0", "error", "\xE2\x82\xAC"};

// The filter as the viewer describes it, over the reader's records: each line before the first
// header alone (level other, keyword, never dates); each entry whole on its header's level and
// date-time and the keyword in any of its lines.
std::vector<std::uint32_t> filter_by_rule(const std::vector<sorrel::LogLine>& lines,
                                          const sorrel::LogFilterSettings& settings) {
  const sorrel::KeywordSearch search(settings.keyword);
  const auto has_keyword = [&](const std::string& raw) {
    return settings.keyword.empty() || search.find(raw.data(), raw.data() + raw.size()) != raw.data() + raw.size();
  };
  const auto level_of = [](const std::string& name) {
    for (std::size_t i = 0; i < sorrel::LOG_LEVEL_COUNT; ++i) {
      if (sorrel::LOG_LEVEL_NAMES[i] == name) return static_cast<sorrel::LogLevel>(i);
    }
    __builtin_trap();
  };
  std::vector<std::uint32_t> passed;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].datetime.empty()) {
    if (settings.level_enabled(sorrel::LogLevel::other) && has_keyword(lines[i].raw)) {
      passed.push_back(static_cast<std::uint32_t>(i));
    }
    ++i;
  }
  while (i < lines.size()) {
    std::size_t end = i + 1;
    while (end < lines.size() && lines[end].datetime.empty()) ++end;
    bool pass = settings.level_enabled(level_of(lines[i].level));
    if (pass && settings.date_filter()) {
      const auto time = sorrel::header_datetime_by_user_format(lines[i].datetime);
      pass = time && (!settings.from || *time >= *settings.from) && (!settings.to || *time <= *settings.to);
    }
    if (pass && !settings.keyword.empty()) {
      pass = false;
      for (std::size_t k = i; k < end && !pass; ++k) pass = has_keyword(lines[k].raw);
    }
    for (std::size_t k = i; pass && k < end; ++k) passed.push_back(static_cast<std::uint32_t>(k));
    i = end;
  }
  return passed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::string path =
      sorrel::fuzz::write_scratch_file("index", {reinterpret_cast<const char*>(data + 6), size - 6}).string();
  const auto index = sorrel::LogIndex::load(path, {BLOCK_SIZES[data[0] % std::size(BLOCK_SIZES)], {}});
  const auto lines = sorrel::_parse_log_file(path, BLOCK_SIZES[data[0] / 8 % std::size(BLOCK_SIZES)]);
  if (!index || index->line_count() != lines.size()) __builtin_trap();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (index->raw(i) != lines[i].raw) __builtin_trap();
    if (sorrel::log_level_name(index->level(i)) != lines[i].level) __builtin_trap();
    if (index->is_header(i) != !lines[i].datetime.empty()) __builtin_trap();
  }
  // Headers, levels and times as the compiled pattern finds them and the date reader reads them.
  for (std::size_t i = 0, entry = 0; i < index->line_count(); ++i) {
    const auto header = sorrel::match_header_line_with_pattern(index->raw(i));
    if (index->is_header(i) != header.has_value()) __builtin_trap();
    if (!header) continue;
    if (index->level(i) != header->level || index->entry_first_line(entry) != i) __builtin_trap();
    const auto time = sorrel::header_datetime_seconds(header->datetime);
    if (index->entry_time(entry++) != time.value_or(sorrel::LogIndex::NO_TIME)) __builtin_trap();
  }

  sorrel::LogFilterSettings settings;
  for (std::size_t level = 0; level < sorrel::LOG_LEVEL_COUNT; ++level)
    settings.levels[level] = (data[1] >> level & 1) == 0;
  // Around the dates of the seeds: 2024-03-14 09:00:00, moved by up to about a day.
  const std::int64_t base = sorrel::local_seconds(2024, 3, 14, 9, 0, 0);
  if ((data[2] & 1) != 0) settings.from = base + static_cast<std::int8_t>(data[3]) * 600;
  if ((data[2] & 2) != 0) settings.to = base + static_cast<std::int8_t>(data[4]) * 600;
  settings.keyword = std::string(KEYWORDS[data[5] % std::size(KEYWORDS)]);
  const auto selection = sorrel::filter_log(*index, settings);
  if (!selection || selection->lines != filter_by_rule(lines, settings)) __builtin_trap();
  return 0;
}
