#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrel {

// A compiled PCRE2 pattern (UTF + UCP, so \d, \w and \s are Unicode classes). Shareable across
// threads: every match uses its own match data.
class PcrePattern {
 public:
  // `dot_all`: "." also matches line breaks. Throws std::invalid_argument when the pattern does
  // not compile.
  explicit PcrePattern(std::string_view pattern, bool dot_all = false);
  ~PcrePattern();
  PcrePattern(const PcrePattern&) = delete;
  PcrePattern& operator=(const PcrePattern&) = delete;

  // Groups of a match anchored at the start of `subject` (group 0 first; an unset group is
  // nullopt), or nullopt when it does not match there. Invalid UTF-8 never matches unless
  // `subject_is_valid_utf8` promises there is none.
  std::optional<std::vector<std::optional<std::string_view>>> match_at_start(std::string_view subject,
                                                                             bool subject_is_valid_utf8 = false) const;

  // True when `subject` does not match at its start but more text after it could make it match.
  bool could_match_when_extended(std::string_view subject, bool subject_is_valid_utf8 = false) const;

  // The same when the caller needs no groups.
  bool matches_at_start(std::string_view subject, bool subject_is_valid_utf8 = false) const;

 private:
  void* code_;  // pcre2_code_8, kept opaque so the header stays free of PCRE2
  std::uint32_t group_count_ = 0;
  mutable std::atomic<void*> spare_match_data_{nullptr};  // pcre2_match_data_8 kept for the next match
};

// `text` without the white space at its ends that the patterns' \s stands for (Unicode white space,
// such as a no-break space or U+3000); invalid UTF-8 loses ASCII white space only.
std::string trim_pattern_white_space(std::string_view text);

}  // namespace sorrel
