#include "logs/pcre_pattern.h"

#include "common/text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <atomic>
#include <stdexcept>

namespace sorrel {
namespace {

pcre2_code* as_code(void* code) { return static_cast<pcre2_code*>(code); }

// Room for the groups of every pattern of this program.
constexpr std::uint32_t max_groups = 16;

// The match data for one match: the pattern's spare one when no other thread holds it, else a new
// one; given back as the spare afterwards, so that matching in a loop allocates none. Not kept per
// thread: mingw-w64's emulated thread-local storage may free a thread_local before its destructor
// runs at thread exit, which crashed the collector's worker threads on Windows.
class MatchData {
 public:
  explicit MatchData(std::atomic<void*>& spare)
      : spare_(spare), data_(static_cast<pcre2_match_data*>(spare.exchange(nullptr))) {
    if (data_ == nullptr) data_ = pcre2_match_data_create(max_groups + 1, nullptr);
    if (data_ == nullptr) throw std::bad_alloc();
  }
  ~MatchData() { pcre2_match_data_free(static_cast<pcre2_match_data*>(spare_.exchange(data_))); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* get() const { return data_; }

 private:
  std::atomic<void*>& spare_;
  pcre2_match_data* data_;
};

}  // namespace

PcrePattern::PcrePattern(std::string_view pattern, bool dot_all) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP | (dot_all ? PCRE2_DOTALL : 0U), &error, &offset, nullptr);
  if (code == nullptr) {
    std::array<PCRE2_UCHAR, 256> message{};
    pcre2_get_error_message(error, message.data(), message.size());
    throw std::invalid_argument("bad pattern at " + std::to_string(offset) + ": " +
                                reinterpret_cast<const char*>(message.data()));
  }
  // Without JIT support PCRE2 falls back to its interpreter by itself.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_SOFT);
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &group_count_);
  if (group_count_ > max_groups) {
    pcre2_code_free(code);
    throw std::invalid_argument("pattern has more than " + std::to_string(max_groups) + " groups");
  }
  code_ = code;
}

PcrePattern::~PcrePattern() {
  pcre2_match_data_free(static_cast<pcre2_match_data*>(spare_match_data_.load()));
  pcre2_code_free(as_code(code_));
}

std::optional<std::vector<std::optional<std::string_view>>> PcrePattern::match_at_start(
    std::string_view subject, bool subject_is_valid_utf8) const {
  const MatchData data(spare_match_data_);
  const std::uint32_t options = PCRE2_ANCHORED | (subject_is_valid_utf8 ? PCRE2_NO_UTF_CHECK : 0U);
  const int count = pcre2_match(as_code(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                                options, data.get(), nullptr);
  if (count <= 0) return std::nullopt;
  const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
  std::vector<std::optional<std::string_view>> groups(group_count_ + 1);
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    const PCRE2_SIZE begin = offsets[2 * i];
    if (begin == PCRE2_UNSET) continue;
    groups[i] = subject.substr(begin, offsets[2 * i + 1] - begin);
  }
  return groups;
}

bool PcrePattern::could_match_when_extended(std::string_view subject, bool subject_is_valid_utf8) const {
  const std::uint32_t options = PCRE2_ANCHORED | PCRE2_PARTIAL_SOFT | (subject_is_valid_utf8 ? PCRE2_NO_UTF_CHECK : 0U);
  const MatchData data(spare_match_data_);
  return pcre2_match(as_code(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, options,
                     data.get(), nullptr) == PCRE2_ERROR_PARTIAL;
}

bool PcrePattern::matches_at_start(std::string_view subject, bool subject_is_valid_utf8) const {
  return match_at_start(subject, subject_is_valid_utf8).has_value();
}

std::string trim_pattern_white_space(std::string_view text) {
  static const PcrePattern pattern(R"(\s*+((?:.*\S)?)\s*\z)", true);
  if (const auto groups = pattern.match_at_start(text)) return std::string(*(*groups)[1]);
  return trim(text);
}

}  // namespace sorrel
