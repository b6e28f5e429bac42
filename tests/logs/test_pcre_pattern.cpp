#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "logs/pcre_pattern.h"

namespace sorrel {
namespace {

// One pattern shared by threads that match at once and end while others still match (the
// collector's and the log viewer's workers): each match must see its own groups, and a thread's
// end must not take the match data of another.
TEST(PcrePattern, ThreadsSharingOnePatternEachGetTheirOwnGroups) {
  const PcrePattern pattern(R"((\d+)-(\w+)(?:-(x))?)");
  constexpr int threads = 8;
  constexpr int rounds = 2000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&pattern, &wrong, t] {
      for (int i = 0; i < t * rounds / threads + rounds / 4; ++i) {
        const std::string number = std::to_string(t * 100000 + i);
        const std::string word = "w" + std::to_string(t);
        const bool with_x = i % 2 == 0;
        const std::string subject = number + "-" + word + (with_x ? "-x" : "") + " rest";
        const auto groups = pattern.match_at_start(subject, true);
        if (!groups || (*groups)[1] != number || (*groups)[2] != word || (*groups)[3].has_value() != with_x ||
            pattern.matches_at_start("-" + subject) || !pattern.could_match_when_extended(number)) {
          ++wrong;
        }
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(PcrePattern, MatchesAgainAfterAThreadThatMatchedHasEnded) {
  const PcrePattern pattern(R"((a+)(b)?)");
  std::thread([&pattern] { EXPECT_TRUE(pattern.matches_at_start("aab")); }).join();
  const auto groups = pattern.match_at_start("aaac");
  ASSERT_TRUE(groups);
  EXPECT_EQ((*groups)[1], "aaa");
  EXPECT_FALSE((*groups)[2]);
}

}  // namespace
}  // namespace sorrel

namespace sorrel {
namespace {

TEST(TrimPatternWhiteSpace, TakesUnicodeWhiteSpaceOffBothEnds) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const std::vector<Case> cases = {
      {"  keyword\t\r\n", "keyword"},
      {"\u00A0keyword\u3000", "keyword"},
      {"\u2028\u2029\u1680 two words \u202F\u205F", "two words"},
      {"inner\u00A0space stays", "inner\u00A0space stays"},
      {"\u3000\u00A0 ", ""},
      {"", ""},
      {"\xFF bad utf-8 ", "\xFF bad utf-8"},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_pattern_white_space(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace sorrel
