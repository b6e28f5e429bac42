/*
 * Selects the lines of an indexed log that pass the level, date and keyword settings. The work is
 * done per unit, which is one leading line or one whole log entry: cheap tests on the index mark
 * units first, and the text is searched only where those tests left candidates. KeywordSearch does
 * that search, with a plain scan for ASCII keywords and PCRE2 for others. A last pass turns the
 * passed units into line numbers in file order.
 */
#include "logs/log_filter.h"

// Must stand before the include: pcre2.h maps its generic names to the 8-bit functions by this
// value.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <memory>

#include "logs/text_scan.h"

namespace sorrel {
namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr std::size_t CANCEL_CHECK_EVERY = 1 << 16;

}  // namespace

KeywordSearch::KeywordSearch(std::string keyword) : keyword_(std::move(keyword)) {
  if (is_ascii(keyword_)) return;
  int error = 0;
  PCRE2_SIZE offset = 0;
  // PCRE2_LITERAL makes characters such as '.' or '*' stand for themselves. A keyword that is not
  // valid UTF-8 fails to compile and leaves pattern_ null, which find tells apart from the ASCII
  // case by looking at the keyword again.
  pattern_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(keyword_.data()), keyword_.size(),
                           PCRE2_LITERAL | PCRE2_CASELESS | PCRE2_UTF, &error, &offset, nullptr);
  // The result can be ignored: without JIT code pcre2_match falls back to its interpreter.
  if (pattern_ != nullptr) pcre2_jit_compile(static_cast<pcre2_code*>(pattern_), PCRE2_JIT_COMPLETE);
}

KeywordSearch::~KeywordSearch() { pcre2_code_free(static_cast<pcre2_code*>(pattern_)); }

const char* KeywordSearch::find(const char* begin, const char* end) const {
  if (keyword_.find_first_of("\r\n") != std::string::npos) return end;  // no line holds a line break
  if (pattern_ == nullptr) {
    if (!is_ascii(keyword_)) return end;  // not valid UTF-8: never found in decoded text
    return find_ascii_caseless(begin, end, keyword_);
  }
  auto* code = static_cast<pcre2_code*>(pattern_);
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(code, nullptr), &pcre2_match_data_free);
  // The UTF check is skipped, as it would run over the remaining text again on every call. The
  // range must therefore be valid UTF-8 and begin at a character boundary.
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(begin), static_cast<PCRE2_SIZE>(end - begin), 0,
                             PCRE2_NO_UTF_CHECK, data.get(), nullptr);
  // Negative codes cover both no match and a matching error, so an error counts as not found.
  if (rc < 0) return end;
  return begin + pcre2_get_ovector_pointer(data.get())[0];
}

std::optional<LogSelection> filter_log(const LogIndex& index, const LogFilterSettings& settings,
                                       const std::atomic<bool>* cancel) {
  return filter_log_from(index, settings, 0, cancel);
}

std::size_t first_line_of_unit_at(const LogIndex& index, std::size_t line) {
  const std::size_t leading = index.leading_line_count();
  if (line < leading || index.entry_count() == 0) return line;
  std::size_t low = 0, high = index.entry_count();
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    (index.entry_first_line(middle) <= line ? low : high) = middle;
  }
  return index.entry_first_line(low);
}

std::optional<LogSelection> filter_log_from(const LogIndex& index, const LogFilterSettings& settings,
                                            std::size_t from_line, const std::atomic<bool>* cancel) {
  // Units in file order: each leading line alone, then each log entry with its continuations.
  const std::size_t leading = index.leading_line_count();
  const std::size_t units = leading + index.entry_count();
  const auto unit_first = [&](std::size_t u) { return u < leading ? u : index.entry_first_line(u - leading); };
  const auto unit_end = [&](std::size_t u) { return u < leading ? u + 1 : index.entry_end_line(u - leading); };
  // Reads the flag only at multiples of the interval, to keep the loops cheap.
  const auto cancelled = [&](std::size_t step) {
    return cancel != nullptr && step % CANCEL_CHECK_EVERY == 0 && cancel->load(std::memory_order_relaxed);
  };
  // The unit holding `from_line`: a leading line, or the entry whose lines include it.
  std::size_t base = units;
  // A `from_line` past the last line leaves base at units, so nothing is tested and the selection
  // is empty.
  if (from_line < index.line_count()) {
    base = from_line;
    if (from_line >= leading) {
      std::size_t low = 0, high = index.entry_count();
      while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        (index.entry_first_line(middle) <= from_line ? low : high) = middle;
      }
      base = leading + low;
    }
  }
  const std::size_t first_entry = base > leading ? base - leading : 0;

  enum : std::uint8_t { REJECTED, CANDIDATE, PASSED };
  // Holds units from base on only, so every access goes through `at`, which subtracts base.
  std::vector<std::uint8_t> verdict(units - base, REJECTED);
  const auto at = [&](std::size_t u) -> std::uint8_t& { return verdict[u - base]; };
  const bool date_filter = settings.date_filter();
  const bool keyword = !settings.keyword.empty();
  // Without a keyword the tests below are final; with one, they only admit a unit to the text
  // search.
  const std::uint8_t accepted = keyword ? CANDIDATE : PASSED;
  if (settings.level_enabled(LogLevel::other))
    for (std::size_t u = base; u < leading; ++u) at(u) = accepted;
  for (std::size_t entry = first_entry; entry < index.entry_count(); ++entry) {
    if (cancelled(entry)) return std::nullopt;
    if (!settings.level_enabled(index.level(index.entry_first_line(entry)))) continue;
    if (date_filter) {
      const std::int64_t time = index.entry_time(entry);
      // An entry without a readable time fails once either bound is set. Both bounds are
      // inclusive.
      if (time == LogIndex::NO_TIME) continue;
      if (settings.from && time < *settings.from) continue;
      if (settings.to && time > *settings.to) continue;
    }
    at(leading + entry) = accepted;
  }

  if (keyword) {
    // One search over each stretch of consecutive candidates; after a hit the search goes on at
    // the next unit, since one hit decides a whole unit.
    const KeywordSearch search(settings.keyword);
    const char* text = index.text().data();
    const std::size_t length = settings.keyword.size();
    std::size_t hits = 0;
    for (std::size_t u = base; u < units;) {
      if (at(u) != CANDIDATE) {
        ++u;
        continue;
      }
      // A stretch ends before the next rejected unit, so text that the other settings ruled out is
      // not searched.
      std::size_t stretch_end = u;
      while (stretch_end < units && at(stretch_end) == CANDIDATE) ++stretch_end;
      const std::size_t last_line = unit_end(stretch_end - 1) - 1;
      const char* end = text + index.line_end(last_line);
      std::size_t unit = u;
      std::size_t line = unit_first(u);
      const char* from = text + index.line_begin(line);
      while (from < end) {
        if (cancelled(++hits)) return std::nullopt;
        const char* hit = search.find(from, end);
        // The units not hit stay CANDIDATE, which the last pass drops just like REJECTED.
        if (hit == end) break;
        const auto offset = static_cast<std::uint64_t>(hit - text);
        while (index.line_end(line) < offset + length) ++line;  // stops at last_line at the latest
        if (index.line_begin(line) > offset) {
          from = text + index.line_begin(line);  // the hit lay across a skipped blank line
          continue;
        }
        while (unit_end(unit) <= line) ++unit;
        // If units 3 to 9 are candidates and the first hit lies in 6, then 3 to 5 stay candidates,
        // 6 passes and the search resumes at the first line of 7.
        at(unit) = PASSED;
        if (++unit == stretch_end) break;
        line = unit_first(unit);
        from = text + index.line_begin(line);
      }
      u = stretch_end;
    }
  }

  LogSelection selection;
  // Walking the units in order yields ascending line numbers, and a passed entry brings in all its
  // lines, not just the one that was hit.
  for (std::size_t u = base; u < units; ++u) {
    if (at(u) != PASSED) continue;
    for (std::size_t line = unit_first(u); line < unit_end(u); ++line) {
      selection.lines.push_back(static_cast<std::uint32_t>(line));
      selection.max_line_length = std::max<std::size_t>(selection.max_line_length, index.raw(line).size());
    }
  }
  return selection;
}

}  // namespace sorrel
